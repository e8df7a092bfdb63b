local Point = {}
Point.__index = Point
function Point.new(x, y) return setmetatable({x = x, y = y}, Point) end
function Point:add(o) return Point.new(self.x + o.x, self.y + o.y) end
function Point:len2() return self.x * self.x + self.y * self.y end
local Base = {kind = function(self) return 1 end}
Base.__index = Base
local Derived = setmetatable({}, Base)
Derived.__index = Derived
local d = setmetatable({}, Derived)
local p = Point.new(0, 0)
local one = Point.new(1, 1)
local s = 0
for i = 1, 500000 do p = p:add(one); s = s + p:len2() + d:kind() end
print(p.x, s)
