-- Functions, closures, upvalues, varargs through arg, recursion, tail calls.
local function counter()
  local n = 0
  return function() n = n + 1; return n end
end
local c1, c2 = counter(), counter()
print(c1(), c1(), c2(), c1())
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
print(fib(20))
local function sum(...)
  local s = 0
  for i = 1, arg.n do s = s + arg[i] end
  return s, arg.n
end
print(sum(1, 2, 3, 4), sum())
local function multi() return 1, 2, 3 end
print(multi(), (multi()))
local t = {multi(), multi()}
print(table.getn(t))
local function loop(n) if n == 0 then return "done" end return loop(n - 1) end
print(loop(100000))
local adders = {}
for i = 1, 3 do
  local j = i
  adders[i] = function(x) return x + j end
end
print(adders[1](10), adders[2](10), adders[3](10))
local shared
do
  local v = 1
  local function get() return v end
  local function set(x) v = x end
  set(5)
  shared = get
end
print(shared())
local obj = {value = 3}
function obj:double() return self.value * 2 end
function obj.static(x) return x end
print(obj:double(), obj.static(9), obj.double({value = 21}))
local s = string.format
print(s("%d-%d", 1, 2))
print(loadstring(string.dump(function(x) return (x or 2) * 21 end))(), pcall(string.dump, print))
