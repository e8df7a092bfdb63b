ReadFile( "scripts/menustyle.lua" )
SetWindowName( "Unplayable" )
-- A location whose files cannot be read: the player is told, and OK leads
-- back to the main menu.
DialogPanel()()
Window{ x = 0, y = 0, w = 1024, h = 768,
  LabelText( "unplayableLocation", 262, 244, 500, 170, 22 ),
  Button{ name = "ok", x = 432, y = 439, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" }, command = function()
      PopModal( "Unplayable" )
      if LeaveUnplayableLocation then LeaveUnplayableLocation() end
    end,
    LabelText( "ok", 0, 0, 160, 44, 20 ) },
}()
