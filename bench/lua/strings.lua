local parts = {}
for i = 1, 100000 do parts[i] = "item" .. i end
local joined = table.concat(parts, ",")
local s = ""
for i = 1, 8000 do s = s .. "x" end
local up = 0
for i = 1, 50000 do up = up + string.len(string.upper("abc" .. i)) + string.len(string.sub(joined, i, i + 10)) end
print(string.len(joined), string.len(s), up)
