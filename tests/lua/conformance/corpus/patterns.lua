-- Pattern matching: find, gsub, gfind.
print(string.find("hello world", "wor"), string.find("hello world", "o", 6), string.find("hello", "xyz"))
print(string.find("a.b.c", ".", 1, true), string.find("a.b.c", "%."), string.find("abc", "b", -1))
print(string.find("key = value", "(%w+)%s*=%s*(%w+)"))
print(string.find("  trim  ", "^%s*(.-)%s*$"))
print(string.find("f(a(b)c)d", "%b()"), string.find("THE (quick) fox", "%((%a+)%)"))
print(string.find("hello", "()ll()"), string.find("abc", ""), string.find("abc", "", 10))
print(string.find("aaa", "a-b"), string.find("aaab", "a-b"), string.find("xyz", "[x-y]+"))
print(string.find("a]b", "[]]"), string.find("a-b", "[%-]"), string.find("A1b2", "[^%a]"))
print(string.find("hello", "l+"), string.find("hello", "l*"), string.find("colour", "colou?r"))
print(string.find("abcabc", "(abc)%1"), string.find("x = 1", "^x"), string.find("yx", "^x"))
print(string.gsub("hello world", "o", "0"))
print(string.gsub("hello world", "(%w+)", "<%1>"))
print(string.gsub("hello world", "%w+", "%0 %0", 1))
print(string.gsub("abc", "", "-"))
print(string.gsub("$name is $age", "%$(%w+)", function(k) return k == "name" and "Bob" or "42" end))
print(string.gsub("one two three", "(%w+) (%w+)", "%2 %1"))
print(string.gsub("  x  ", "^%s+", ""))
local words = {}
for w in string.gfind("one two  three", "%a+") do table.insert(words, w) end
print(table.getn(words), table.concat(words, "|"))
for k, v in string.gfind("a=1, b=2, c=3", "(%w+)=(%w+)") do print(k, v) end
for p in string.gfind("abc", "()") do io_count = (io_count or 0) + p end
print(io_count)
print(pcall(string.find, "abc", "%"))
print(pcall(string.find, "abc", "[a"))
print(pcall(string.gsub, "abc", "(", "x"))
print(pcall(string.find, "abc", "%1"))
