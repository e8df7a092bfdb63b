-- Run when the player closes the window: asks whether to leave; the answer
-- goes to the game state "quitverify" (1 leave, 2 stay). The program sets
-- gQuitVerifyInScript to "1" when a window script waits and runs this chunk
-- inside it; otherwise the question is returned to become the script.
local function Ask()
  SetState( "quitverify", "asking" )
  local answer = DoModal( "scripts/quitverifywin.lua" )
  if answer == 2 then
    SetState( "quitverify", "2" )
  else
    SetState( "quitverify", "1" )
  end
end

if gQuitVerifyInScript == "1" then
  Ask()
else
  return Ask
end
