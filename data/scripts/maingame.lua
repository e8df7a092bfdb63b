ReadFile( "scripts/menustyle.lua" )
-- The hidden-object screen: one window of type "MainGame" over the whole
-- screen; the location it plays was named by SetNextLocName beforehand.
-- Named so that the screen that follows can close it. Its shadow dims the
-- scene while it is paused, a dialog is open or the keeper's letter lies on
-- it, as every dialog's shade does (scripts/menustyle.lua).
SetWindowName( "MainGame" )
MainGame{ name = "MainGame", x = 0, y = 0, w = 1024, h = 768, shadow = kDimmer }()
