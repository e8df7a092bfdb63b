-- The game's window script: the main menu opens first; every later screen
-- opens from the one before it.
return function()
  DoModal( "scripts/mainmenu.lua" )
  while true do WaitForMessage() end
end
