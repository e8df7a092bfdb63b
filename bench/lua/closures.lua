local function make(k) return function(x) return x + k end end
local s = 0
for i = 1, 300000 do local f = make(i); s = s + f(1) end
local function compose(f, g) return function(x) return f(g(x)) end end
local inc = make(1)
local h = compose(inc, compose(inc, inc))
for i = 1, 1000000 do s = s + h(i) end
print(s)
