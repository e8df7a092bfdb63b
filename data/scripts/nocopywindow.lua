ReadFile( "scripts/menustyle.lua" )
SetWindowName( "NoCopy" )
-- A save wrote the players' file but not the copy kept beside it: play and
-- saving go on, without the copy that would mend a damaged file.
DialogPanel()()
Window{ x = 0, y = 0, w = 1024, h = 768,
  LabelText( "noCopy", 262, 244, 500, 170, 22 ),
  Button{ name = "ok", x = 432, y = 439, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" }, command = function() PopModal( "NoCopy" ) end,
    LabelText( "ok", 0, 0, 160, 44, 20 ) },
}()
