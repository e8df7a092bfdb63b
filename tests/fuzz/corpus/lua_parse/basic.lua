local t = {&4 &8; 1, 2, x = L"wide\x41", [0x10] = 'a\x42\65'}
for i = 1, 10 do if i & 1 == 0 then continue end while true do break 2 end end
local function f(a, ...) return a << 2 | arg.n >> 1, a .. [[long
string]] end
repeat local x = f(1, 2) until not x -- comment
--[[ long
comment ]]
return t.x, f(3), -1 ^ 2 .. "s" == 'q' and {} or nil
