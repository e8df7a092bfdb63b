-- The ^ operator calls the global __pow, which only the math library sets.
print(2 ^ 10, type(__pow))
__pow = nil
print((pcall(function() return 2 ^ 2 end)))
__pow = function(a, b) return a * 100 + b end
print(2 ^ 3)
