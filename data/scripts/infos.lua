ReadFile( "scripts/menustyle.lua" )
SetWindowName( "Infos" )
-- The info named before this script ran, on the dialog panel.
DialogPanel()()
Infos{ name = "Infos", x = 0, y = 0, w = 1024, h = 768, b_ok = DialogButton( "b_ok", 432, 479 ) }()
