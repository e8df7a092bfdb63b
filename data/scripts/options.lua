ReadFile( "scripts/menustyle.lua" )
SetWindowName( "OptionsWindow" )

local function VolumeSlider( name, label, y )
  return function()
    LabelText( label, 212, y, 250, 32, 22 )()
    Slider{ name = name, x = 480, y = y, w = 300, h = 32, hslider = true,
      railtop = "menu/slider_rail.png", railmid = "menu/slider_rail.png", railbot = "menu/slider_rail.png",
      sliderimage = "menu/slider_thumb.png", sliderrollimage = "menu/slider_thumb.png" }()
  end
end

-- The switch flips itself after its command ran; "AdjustFSButton" sets the
-- full-screen switch so that the flip shows what the display did.
local function Switch( name, label, y, command )
  return function()
    LabelText( label, 212, y, 250, 36, 22 )()
    Button{ name = name, type = kToggle, x = 480, y = y,
      graphics = { "menu/check_off.png", "menu/check_on.png", "menu/check_off.png", "menu/check_on.png" },
      command = command }()
  end
end

DialogDimmer()()
Bitmap{ x = 162, y = 84, image = "menu/tallpanel.png" }()
OptionsWindow{
  name = "OptionsWindow", x = 0, y = 0, w = 1024, h = 768,
  TestSound = "audio/sfx/options_test.ogg", PlayTestSoundLength = "0.3", sliderBoderwidth = "24",
  AddCoefIncreaseVol = "0",
  butok = DialogButton( "ok", 432, 610 ),
  LabelText( "optionsTitle", 212, 104, 600, 50, 32 ),
  VolumeSlider( "sfxlevelslider", "sfxLabel", 190 ),
  VolumeSlider( "musiclevelslider", "musicLabel", 250 ),
  VolumeSlider( "ambientlevelslider", "ambientLabel", 310 ),
  Switch( "fullscreen", "fullscreenLabel", 390, function() ToggleFullScreen() AdjustFSButton() end ),
  Switch( "CustomCursor", "cursorLabel", 450, function() ToggleCustomCursor() end ),
  Switch( "mutebox", "muteLabel", 510, function() ToggleSoundMute() end ),
}()
