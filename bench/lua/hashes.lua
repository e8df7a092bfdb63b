local h = {}
for i = 1, 100000 do h["k" .. i] = i end
local s = 0
for r = 1, 5 do for i = 1, 100000, 3 do s = s + h["k" .. i] end end
local count = 0
for k, v in pairs(h) do count = count + 1 end
local obj = {alpha = 1, beta = 2, gamma = 3, delta = 4}
for i = 1, 1000000 do s = s + obj.alpha + obj.gamma; obj.beta = i end
print(s, count)
