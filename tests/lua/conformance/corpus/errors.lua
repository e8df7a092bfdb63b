-- pcall, error with levels and values, xpcall.
print(pcall(error, "plain"))
print(pcall(error, "nolevel", 0))
print(pcall(error))
local function thrower(level) error("boom", level) end
print(pcall(thrower, 1))
print(pcall(thrower, 2))
print(pcall(function() return 1 + {} end))
print(pcall(function() return "a" < 1 end))
print(pcall(function() undefined_function() end))
print(xpcall(function() error("inner") end, function(m) return "handled: " .. m end))
print(xpcall(function() return "fine", 2 end, print))
local ok, e = pcall(error, setmetatable({}, {__tostring = function() return "custom" end}))
print(ok, tostring(e))
local function nested() local ok, m = pcall(error, "in") error("out: " .. m, 0) end
print(pcall(nested))
print(assert(1, "unused"), pcall(assert, false, "assert message"), pcall(assert, nil))
print(type(print), type(nil), type({}), type("x"), type(2), type(true), type(coroutine.create(function() end)))
