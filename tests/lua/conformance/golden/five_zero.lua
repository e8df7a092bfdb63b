-- Behaviour of the 5.0 libraries where 5.1 differs.
print(type(string.gfind), type(string.gmatch), type(string.match), type(string.reverse))
print(type(math.mod), type(math.fmod), type(table.setn), type(select))
local t = {1, 2, 3}
table.setn(t, 10)
print(table.getn(t))
local u = {n = 2, 1, 2, 3}
print(table.getn(u), unpack(u))
table.insert(u, "x")
print(u.n, u[3], table.getn(u))
print(table.remove(u), u.n)
print(string.gsub("abc", "b", function() return nil end))
print(string.gsub("abc", "b", function() return false end))
local ok, msg = pcall(string.gsub, "hello", "l", {})
print(ok, string.find(msg, "string or function expected", 1, true) ~= nil)
for k, v in {10, 20} do print(k, v) end
print([[a[[b]]c]])
local function va(...) return arg.n, arg[1], arg[3] end
print(va("x", nil, "z"))
local ok2, msg2 = pcall(table.concat, {1, {}, 3})
print(ok2, string.find(msg2, "table contains non-strings", 1, true) ~= nil)
local r = {}
local co1
local co2 = coroutine.create(function() table.insert(r, coroutine.status(co1)) end)
co1 = coroutine.create(function() coroutine.resume(co2) end)
coroutine.resume(co1)
print(r[1], coroutine.status(co1), coroutine.status(co2))
print(string.gsub("abc", "%w", "%0%0"))
-- A negated literal zero keeps its sign even after a plain 0 constant.
local zero = 0
print(zero, -0, 1 / -0, 1 / zero)
-- Concatenation with __concat on the right operand only.
local cat = setmetatable({}, {__concat = function(a, b) return type(a) .. "+" .. type(b) end})
print("z" .. cat, 1 .. cat, cat .. 2)
