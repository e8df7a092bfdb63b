ReadFile( "scripts/menustyle.lua" )
-- The developer's way into any location (the main menu's key, with main.xml's
-- cheat setting on): the chosen location is played on its own and leads back
-- to the main menu. Named so that its buttons can close it.
SetWindowName( "EnterLevel" )

local function Enter( location )
  PopModal( "EnterLevel" )
  SetNextLocName( location )
  CSWithSh( "MainMenu", "scripts/maingame.lua", false, "" )
  if StartSoundFade then StartSoundFade() end
  DoModal( "scripts/shadow.lua" )
end

DialogDimmer()()
Bitmap{ x = 162, y = 84, image = "menu/tallpanel.png" }()
Window{ name = "EnterLevel", x = 0, y = 0, w = 1024, h = 768,
  LabelText( "enterlevel_title", 212, 104, 600, 50, 32 ),
  Button{ name = "garden", x = 392, y = 180, w = 240, h = 56,
    graphics = { "menu/button.png", "menu/button_pressed.png", "menu/button_hover.png" },
    command = function() Enter( "garden" ) end, LabelText( "locname_garden", 0, 0, 240, 56, 24 ) },
  Button{ name = "library", x = 392, y = 250, w = 240, h = 56,
    graphics = { "menu/button.png", "menu/button_pressed.png", "menu/button_hover.png" },
    command = function() Enter( "library" ) end, LabelText( "locname_library", 0, 0, 240, 56, 24 ) },
  Button{ name = "attic", x = 392, y = 320, w = 240, h = 56,
    graphics = { "menu/button.png", "menu/button_pressed.png", "menu/button_hover.png" },
    command = function() Enter( "attic" ) end, LabelText( "locname_attic", 0, 0, 240, 56, 24 ) },
  Button{ name = "harbour", x = 392, y = 390, w = 240, h = 56,
    graphics = { "menu/button.png", "menu/button_pressed.png", "menu/button_hover.png" },
    command = function() Enter( "harbour" ) end, LabelText( "locname_harbour", 0, 0, 240, 56, 24 ) },
  Button{ name = "lighthouse", x = 392, y = 460, w = 240, h = 56,
    graphics = { "menu/button.png", "menu/button_pressed.png", "menu/button_hover.png" },
    command = function() Enter( "lighthouse" ) end, LabelText( "locname_lighthouse", 0, 0, 240, 56, 24 ) },
  Button{ name = "back", x = 432, y = 600, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" },
    command = function() PopModal( "EnterLevel" ) end, LabelText( "map_back", 0, 0, 160, 44, 20 ) },
}()
