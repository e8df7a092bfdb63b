-- TEMPORARY, until the main menu's own main loop replaces this file: the game
-- opens straight into the first demo location.
return function()
  -- The game registers its script functions once this script has started.
  Pause(10)
  SetNextLocName("garden")
  DoMainWindow("scripts/maingame.lua")
end
