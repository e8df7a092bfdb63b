ReadFile( "scripts/menustyle.lua" )
SetWindowName( "KeyItemWin" )
-- A key item the player just got: its info on the dialog panel.
DialogPanel()()
KeyItemWin{ name = "KeyItemWin", x = 0, y = 0, w = 1024, h = 768, b_ok = DialogButton( "ok", 432, 479 ) }()
