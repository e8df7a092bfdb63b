-- Metatables on tables: arithmetic, comparison, index chains, call, tostring.
local V = {}
V.__index = V
local function vec(x, y) return setmetatable({x = x, y = y}, V) end
V.__add = function(a, b) return vec(a.x + b.x, a.y + b.y) end
V.__sub = function(a, b) return vec(a.x - b.x, a.y - b.y) end
V.__mul = function(a, k) return vec(a.x * k, a.y * k) end
V.__unm = function(a) return vec(-a.x, -a.y) end
V.__eq = function(a, b) return a.x == b.x and a.y == b.y end
V.__lt = function(a, b) return a.x < b.x end
V.__le = function(a, b) return a.x <= b.x end
V.__concat = function(a, b) return tostring(a) .. "&" .. tostring(b) end
V.__tostring = function(a) return "(" .. a.x .. "," .. a.y .. ")" end
V.__call = function(self, k) return self.x * k end
function V:len2() return self.x * self.x + self.y * self.y end
local a, b = vec(1, 2), vec(3, 4)
print(tostring(a + b), tostring(a - b), tostring(a * 3), tostring(-a))
print(a == vec(1, 2), a ~= b, a < b, b <= a, a > b)
print(a .. b, a(10), a:len2())
local Base = {greet = function(self) return "hi " .. self.name end}
local Mid = setmetatable({kind = "mid"}, {__index = Base})
local obj = setmetatable({name = "obj"}, {__index = Mid})
print(obj:greet(), obj.kind, obj.missing)
local log = {}
local proxy = setmetatable({}, {
  __index = function(t, k) table.insert(log, "get " .. k); return k .. "!" end,
  __newindex = function(t, k, v) table.insert(log, "set " .. k); rawset(t, k, v) end,
})
print(proxy.a, proxy.b)
proxy.c = 1
proxy.c = 2
print(proxy.c, table.concat(log, ","))
local protected = setmetatable({}, {__metatable = "locked"})
print(getmetatable(protected), pcall(setmetatable, protected, {}))
local weak = setmetatable({}, {__mode = "k"})
print(getmetatable(weak).__mode)
print(rawget(obj, "kind"), rawequal(obj, obj))
