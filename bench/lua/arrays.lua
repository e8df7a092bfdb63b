local t = {}
for i = 1, 1000000 do t[i] = i * 2 end
local s = 0
for r = 1, 5 do for i = 1, 1000000 do s = s + t[i] end end
local m = {}
for i = 1, 300 do m[i] = {} for j = 1, 300 do m[i][j] = i + j end end
for i = 1, 300 do for j = 1, 300 do s = s + m[j][i] end end
print(s)
