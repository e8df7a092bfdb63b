-- The per-state generator is deterministic.
math.randomseed(1)
print(math.random(10), math.random(10), math.random(10), math.random(10), math.random(10))
math.randomseed(1)
print(math.random(10))
local r = math.random()
print(r >= 0 and r < 1, math.random(5, 5), pcall(math.random, 3, 1) == false)
