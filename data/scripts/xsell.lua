ReadFile( "scripts/menustyle.lua" )
-- "More games": the studio's other games, each row a picture and a text
-- from xsell/xsell.xml; the picture and the text's link open the game's page.
SetWindowName( "XSell" )

-- Row n of the screen, its top at y. The picture button is placed by its
-- centre: the window moves each one so that its centre lies there.
local function GamePicture( n, picture, y )
  return Button{ name = "xsellbutton" .. n, x = 292, y = y + 50, w = 160, h = 100,
    graphics = { picture, picture, picture }, command = function() LaunchGameLink( n ) end }
end

local function GameText( n, y )
  return Text{ name = "descrip" .. n, x = 392, y = y, w = 420, h = 100, label = "",
    flags = kHAlignLeft + kVAlignCenter, font = { kMenuFont, 19, Color( 70, 44, 20 ) } }
end

Bitmap{ x = 162, y = 84, image = "menu/tallpanel.png" }()
XSellWindow{
  name = "XSell", x = 0, y = 0, w = 1024, h = 768, config = "xsell/xsell.xml",
  Text{ name = "centertext1", x = 192, y = 100, w = 640, h = 48, label = "",
    flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, 28, Color( 120, 60, 10 ) } },
  GamePicture( 1, "xsell/lantern_keeper.jp2", 156 ), GameText( 1, 156 ),
  GamePicture( 2, "xsell/tidewater_letters.jp2", 264 ), GameText( 2, 264 ),
  GamePicture( 3, "xsell/glasshouse_garden.jp2", 372 ), GameText( 3, 372 ),
  -- A fourth row for a longer list; the window hides what the file leaves empty.
  GamePicture( 4, "xsell/lantern_keeper.jp2", 480 ), GameText( 4, 480 ),
  Text{ name = "centertext2", x = 192, y = 584, w = 640, h = 30, label = "",
    flags = kHAlignCenter + kVAlignCenter, font = { kMenuFont, 18, Color( 110, 80, 50 ) } },
  -- Placed by its centre, like the pictures.
  Button{ name = "gamesite", x = 392, y = 642, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" },
    command = function() LaunchGameLink( 0 ) end, LabelText( "xsell_site", 0, 0, 160, 44, 20 ) },
  Button{ name = "back", x = 552, y = 620, w = 160, h = 44,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" },
    cancel = true,
    command = function() PopModal( "XSell" ) end, LabelText( "xsell_back", 0, 0, 160, 44, 20 ) },
}()
SetupXSell()
