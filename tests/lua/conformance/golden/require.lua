-- require with LUA_PATH and _LOADED.
LUA_PATH = "?.lua;modules/?.lua"
local a = require("mod_a")
print(a.name, a.required_as, _REQUIREDNAME)
print(require("mod_a") == a, _LOADED.mod_a == a, a.loads)
print(require("mod_b"), _LOADED.mod_b)
local ok, msg = pcall(require, "nowhere")
print(ok, msg)
local ok2, msg2 = pcall(require, "mod_bad")
print(ok2, string.find(msg2, "error loading package `mod_bad'", 1, true) ~= nil)
