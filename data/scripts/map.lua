ReadFile( "scripts/menustyle.lua" )
-- The screen hand-over pops this screen by this name.
SetWindowName( "Map" )

local function Leave( script )
  CSWithSh( "Map", script, false, "" )
  if StartSoundFade then StartSoundFade() end
  DoModal( "scripts/shadow.lua" )
end

-- A framework button with a caption; the menu's choice is read when pressed.
-- The way back also takes Escape.
local function MapButton( label, x, y, command, cancel )
  return Button{ x = x, y = y, w = 160, h = 44, cancel = cancel,
    graphics = { "menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png" },
    command = command, LabelText( label, 0, 0, 160, 44, 20 ) }
end

Window{ name = "Map", x = 0, y = 0, w = 1024, h = 768,
  Bitmap{ x = 0, y = 0, image = "menu/background.jpg" },
  Bitmap{ x = 162, y = 134, image = "menu/tallpanel.png" },
  LabelText( "mapTitle", 212, 160, 600, 50, 32 ),
  -- The puzzles; their buttons come from main.xml.
  MapMGMenu{ name = "mapmenu", x = 0, y = 0, w = 1024, h = 768 },
  MapButton( "map_go", 322, 640, function()
    local chosen = ProcessOkButt()
    if chosen == 1 then
      if StartSoundFade then StartSoundFade() end
      DoModal( "scripts/shadow.lua" )
    elseif chosen == 2 then
      -- The puzzle's script was refused: said, and the map stays.
      DoModal( "scripts/minigamedamaged.lua" )
    end
  end ),
  MapButton( "map_back", 542, 640, function() Leave( "scripts/mainmenu.lua" ) end, true ),
}()
