-- The string library outside patterns.
local s = "Hello, World"
print(string.len(s), string.upper(s), string.lower(s), s:len(), s:upper())
print(string.sub(s, 1, 5), string.sub(s, -5), string.sub(s, 8), string.sub(s, 0), string.sub(s, 5, 2), string.sub(s, -100, 3))
print(string.byte("A"), string.byte("abc", 2), string.byte("abc", -1), string.byte("abc", 10))
print(string.char(72, 105), string.char(), string.rep("ab", 3), string.rep("x", 0), string.rep("x", -1))
print(string.format("%d %5d %-5d| %05d %+d", 42, 42, 42, 42, 42))
print(string.format("%f %.2f %10.3f %e %g %g %g", 3.14159, 3.14159, 3.14159, 12345.678, 0.0001, 1e20, 100))
print(string.format("%x %X %o %c%c", 255, 255, 8, 65, 66))
print(string.format("%s|%10s|%-10s|%.2s", "abc", "abc", "abc", "abc"))
print(string.format("%q", 'he said "hi"\n\\ok'))
print(string.format("%5.1f%%", 99.44), string.format("no args"))
print(("x"):rep(3), ("abc"):sub(2), ("%d"):format(7))
local parts = {}
for i = 1, 10 do parts[i] = string.char(64 + i) end
print(table.concat(parts), table.concat(parts, ","), table.concat(parts, "-", 3, 5))
print(string.format("%s", 1.5), string.format("%d", "10"), "a" .. 1 .. 2.5)
