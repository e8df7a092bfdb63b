ReadFile( "scripts/menustyle.lua" )
SetWindowName( "DamagedSettings" )
-- The game's settings lack the players' key: the players' file was left
-- unread and nothing is saved. Shown over the name entry when it is there.
DialogPanel()()
Window{ x = 0, y = 0, w = 1024, h = 768,
  LabelText( "damagedSettings", 262, 244, 500, 170, 22 ),
  Button{ name = "ok", x = 432, y = 439, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" }, command = function()
      PopModal( "DamagedSettings" )
      if GetNumUsers() == 0 then SetFocus( "nameedit" ) end
    end,
    LabelText( "ok", 0, 0, 160, 44, 20 ) },
}()
