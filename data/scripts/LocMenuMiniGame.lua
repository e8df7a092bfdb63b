ReadFile( "scripts/menustyle.lua" )
-- The menu over a running mini-game: back to the game, the options, or the
-- main menu after a question, on the dialog panel as the location's menu.
-- The board keeps its name for the way back.
SetWindowName( "LocMenuMiniGame" )
DialogPanel()()
LocMenuMiniGame{
  name = "LocMenuMiniGame", x = 0, y = 0, w = 1024, h = 768,
  returnbutt = MenuButton( "b_return", 392, 292 ),
  optionsbutt = MenuButton( "b_options", 392, 364 ),
  mainmenubutt = MenuButton( "b_mainmenu", 392, 436 ),
  LabelText( "pauseTitle", 262, 224, 500, 56, 32 ),
}()
