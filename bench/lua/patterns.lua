local lines = {}
for i = 1, 20000 do lines[i] = string.format("key%d = %5.2f ; %s", i, i / 7, string.rep("w", math.mod(i, 10))) end
local text = table.concat(lines, "\n")
local n = 0
for k, v in string.gfind(text, "(%w+) = +([%d%.]+)") do n = n + 1 end
local replaced, count = string.gsub(text, "%d+", "#")
local found = 0
for i = 1, 20000 do if string.find(lines[i], "^key%d+ = +%d+%.5") then found = found + 1 end end
local f = 0
for i = 1, 100000 do f = f + string.len(string.format("%d:%s:%g", i, "v", i * 0.25)) end
print(n, count, found, f)
