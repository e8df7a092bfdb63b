-- Numbers: operators, precedence, coercions and their printed forms.
print(1 + 2 * 3, (1 + 2) * 3, 7 / 2, -7 / 2, 2 - -3)
print(1e15, 1e16, 123456789012345, 0.1 + 0.2, 1 / 3, -0.5)
print(10 / 0, -10 / 0, 3 == 3.0, 1 < 2, "a" < "b", "Z" < "a")
print("10" + 5, "3" * "4", " 2 " + 1, 10 .. 20, 1.5 .. "")
print(2 ^ 10, 2 ^ 0.5, 2 ^ -1)
print(not nil, not 0, nil and 1, false or "x", 1 and 2, nil or false)
print(math.floor(-3.5), math.ceil(-3.5), math.abs(-4), math.max(3, 9, 1), math.min(3, 9, 1))
print(math.mod(7, 3), math.mod(-7, 3), math.sqrt(16), math.floor(math.pi * 1000))
print(math.frexp(8), math.ldexp(0.5, 4), math.floor(math.log10(1000) + 0.5))
print(tonumber("12"), tonumber(" 12 "), tonumber("1e2"), tonumber("abc"), tonumber(""))
print(tonumber("ff", 16), tonumber("777", 8), tonumber("zz", 36), tonumber("102", 2), tonumber(15))
print(tostring(12), tostring(-0.25), tostring(1e100), tostring(true), tostring(nil))
local big = 1
for i = 1, 60 do big = big * 2 end
print(big, big + 1 == big, 2 ^ 53 + 1)
local x = 0
for i = 10, 1, -3 do x = x + i end
print(x)
for i = 1, 3 do
  for j = i, 3 do io_dummy = (io_dummy or 0) + i * j end
end
print(io_dummy)
local n = 0
while n < 100 do n = n + 7 end
repeat n = n - 1 until n < 50
print(n)
