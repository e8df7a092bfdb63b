-- Run when the player closes the window, inside the waiting window script:
-- the answer goes to the game state "quitverify" (1 leave, 2 stay).
SetState( "quitverify", "asking" )
local answer = DoModal( "scripts/quitverifywin.lua" )
if answer == 2 then
  SetState( "quitverify", "2" )
else
  SetState( "quitverify", "1" )
end
