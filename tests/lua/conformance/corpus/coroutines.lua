-- Coroutines: create, resume, yield, wrap, status, errors.
local co = coroutine.create(function(a, b)
  print("start", a, b)
  local c = coroutine.yield(a + b)
  print("got", c)
  local d, e = coroutine.yield(c * 2)
  print("got", d, e)
  return "end", d + e
end)
print(coroutine.status(co))
print(coroutine.resume(co, 1, 2))
print(coroutine.status(co))
print(coroutine.resume(co, 10))
print(coroutine.resume(co, 3, 4))
print(coroutine.status(co))
print(coroutine.resume(co))
local gen = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)
print(gen(), gen(), gen())
local function producer()
  return coroutine.wrap(function()
    for _, w in ipairs({"a", "b", "c"}) do coroutine.yield(w) end
    return nil
  end)
end
local out = {}
for w in producer() do table.insert(out, w) end
print(table.concat(out))
local bad = coroutine.create(function() error("inside") end)
print(coroutine.resume(bad))
print(coroutine.status(bad))
local bad2 = coroutine.create(function() error({}) end)
print((coroutine.resume(bad2)))
print(pcall(coroutine.wrap(function() error("wrapped") end)))
local function fibgen(n)
  return coroutine.wrap(function()
    local a, b = 0, 1
    for i = 1, n do coroutine.yield(a); a, b = b, a + b end
  end)
end
local fs = {}
for v in fibgen(15) do table.insert(fs, v) end
print(table.concat(fs, " "))
local depth = coroutine.wrap(function()
  local inner = coroutine.wrap(function() coroutine.yield("inner1"); coroutine.yield("inner2") end)
  coroutine.yield(inner())
  coroutine.yield(inner())
  coroutine.yield("outer")
end)
print(depth(), depth(), depth())
print(coroutine.resume(coroutine.create(function(...) return arg.n end), 1, 2, 3))
