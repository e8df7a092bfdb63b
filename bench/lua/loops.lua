local sum = 0
for i = 1, 5000000 do sum = sum + i * 0.5 - i / 3 end
local n, k = 0, 0
while n < 2000000 do n = n + 1; if n - math.floor(n / 7) * 7 == 0 then k = k + 1 end end
print(sum, k)
