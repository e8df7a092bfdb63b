-- Tables: constructors, the table library, sorting with strict orders.
local t = {10, 20, 30, x = 1, ["y z"] = 2, [5] = 50}
print(t[1], t[3], t.x, t["y z"], t[4], t[5])
local a = {}
for i = 1, 10 do table.insert(a, i * i) end
table.insert(a, 1, 0)
table.insert(a, 5, -1)
print(table.getn(a), table.concat(a, " "))
print(table.remove(a), table.remove(a, 1), table.remove(a, 4), table.getn(a))
print(table.concat(a, ","))
local names = {"pear", "apple", "fig", "banana", "cherry", "date"}
table.sort(names)
print(table.concat(names, " "))
table.sort(names, function(x, y) return string.len(x) < string.len(y) or (string.len(x) == string.len(y) and x < y) end)
print(table.concat(names, " "))
local nums = {}
local seed = 7
for i = 1, 200 do seed = math.mod(seed * 31 + 11, 1009); nums[i] = seed end
table.sort(nums)
local sorted = true
for i = 2, 200 do if nums[i - 1] > nums[i] then sorted = false end end
print(sorted, nums[1], nums[100], nums[200])
table.sort(nums, function(x, y) return x > y end)
print(nums[1], nums[200])
local sum = 0
table.foreachi({1, 2, 3}, function(i, v) sum = sum + i * v end)
print(sum, table.foreachi({5, 6, 7}, function(i, v) if v == 6 then return i end end))
local keys = {}
for k, v in pairs({a = 1, b = 2, c = 3}) do table.insert(keys, k .. v) end
table.sort(keys)
print(table.concat(keys, ","))
for i, v in ipairs({"x", "y", "z"}) do print(i, v) end
print(next({}), type(next({1})), rawget({5}, 1), rawequal(t, t), rawequal(t, {}))
local r = rawset({}, "k", "v")
print(r.k, unpack({1, 2, 3}))
local nested = {{1, 2}, {3, {4, 5}}}
print(nested[2][2][1], table.getn(nested[2]))
