ReadFile( "scripts/menustyle.lua" )
-- The screen hand-over pops this screen by this name.
SetWindowName( "MainMenu" )

function TestQuitFromGame()
  DisplayDialog{ "scripts/yesno.lua", body = "quitAsk", title = "" }
end

function QuitFromGame()
  PostMessage( CreateNamedMessage( kQuitNow, "quit" ) )
end

MainMenu{
  name = "MainMenu", x = 0, y = 0, w = 1024, h = 768,
  pane3 = "menu/background.jpg,0,0",
  -- Lamps, stars and dust that live on the menu's background.
  pictsFile = "menu/pictures.xml",
  music = "audio/music/menu.ogg",
  welcometext = TextDesc( 22, 312, 262, 400, 30, "250,236,200,255" ),
  usernamedef = TextDesc( 32, 312, 292, 400, 44, "255,214,120,255" ),
  playbutt = MenuButton( "play", 392, 360 ),
  profilebutt = MenuButton( "profile", 392, 424 ),
  optionbutt = MenuButton( "option", 392, 488 ),
  creditbutt = MenuButton( "credit", 392, 552 ),
  quitbutt = MenuButton( "quit", 392, 616 ),
  welcomebutt = "welcomeadd;732,292,200,44;" .. kMenuFont .. ";250,236,200,255;255,214,120,255;18",
  shadow = kDimmer,
  Bitmap{ x = 256, y = 71, image = "menu/title.png" },
  Window{ name = "mainmenuwww", x = 0, y = 0, w = 1, h = 1 },
  -- The studio's other games.
  Button{ name = "moregames", x = 40, y = 688, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" },
    command = function() DoModal( "scripts/xsell.lua" ) end,
    LabelText( "moregames", 0, 0, 160, 44, 20 ) },
  -- The map of the puzzles reached so far.
  Button{ name = "map", x = 824, y = 688, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" },
    command = function()
      CSWithSh( "MainMenu", "scripts/map.lua", false, "" )
      if StartSoundFade then StartSoundFade() end
      DoModal( "scripts/shadow.lua" )
    end,
    LabelText( "map", 0, 0, 160, 44, 20 ) },
}()
