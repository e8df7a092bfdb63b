-- Inconsistent order functions never lose elements or read outside the array.
math.randomseed(7)
for trial = 1, 300 do
  local n = math.random(0, 60)
  local t = {}
  for i = 1, n do t[i] = math.random(1, 5) end
  local mode = math.mod(trial, 4)
  local ok = pcall(table.sort, t, function(a, b)
    if mode == 0 then return true elseif mode == 1 then return false elseif mode == 2 then return math.random() < 0.5 else return a < b end
  end)
  if mode == 3 then
    for i = 2, n do assert(t[i - 1] <= t[i]) end
  end
  local count = 0
  for i = 1, n do if t[i] ~= nil then count = count + 1 end end
  assert(count == n, "lost elements")
end
print("sorted ok")
