ReadFile( "scripts/menustyle.lua" )
SetWindowName( "LocMenu" )
-- The pause menu over a location; the main game acts on its answer.
DialogPanel()()
LocMenu{
  name = "LocMenu", x = 0, y = 0, w = 1024, h = 768,
  returnbutt = MenuButton( "b_return", 392, 292 ),
  optionsbutt = MenuButton( "b_options", 392, 364 ),
  mainmenubutt = MenuButton( "b_mainmenu", 392, 436 ),
  LabelText( "pauseTitle", 262, 224, 500, 56, 32 ),
}()
