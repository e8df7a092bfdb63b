-- The menu over a running mini-game: back to the game, the options, or the
-- main menu after a question. The board keeps its name for the way back.
SetWindowName('LocMenuMiniGame')
LocMenuMiniGame{ name = 'LocMenuMiniGame', x = 0, y = 0, w = 1024, h = 768,
  returnbutt = 'b_return;437,300,150,44;fonts/arialBold.mvec;255,255,255,255;255,226,150,255;22;minigame/button;minigame/button_pressed;minigame/button_hover;minigame/button_disabled',
  optionsbutt = 'b_options;437,360,150,44;fonts/arialBold.mvec;255,255,255,255;255,226,150,255;22;minigame/button;minigame/button_pressed;minigame/button_hover;minigame/button_disabled',
  mainmenubutt = 'b_mainmenu;437,420,150,44;fonts/arialBold.mvec;255,255,255,255;255,226,150,255;22;minigame/button;minigame/button_pressed;minigame/button_hover;minigame/button_disabled' }()
