ReadFile( "scripts/menustyle.lua" )
SetWindowName( "MiniGameDamaged" )
-- A puzzle whose files cannot be read or were refused: told in place of a
-- win (OK goes on as after one), or on the map, which stays.
DialogPanel()()
Window{ x = 0, y = 0, w = 1024, h = 768,
  LabelText( "minigameDamaged", 262, 244, 500, 170, 22 ),
  Button{ name = "ok", x = 432, y = 439, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" }, command = function()
      PopModal( "MiniGameDamaged" )
    end,
    LabelText( "ok", 0, 0, 160, 44, 20 ) },
}()
