-- The hidden-object screen: one window of type "MainGame" over the whole
-- screen; the location it plays was named by SetNextLocName beforehand.
-- Named so that the screen that follows can close it. Its shadow dims the
-- scene while it is paused or a dialog is open, as a mini-game's does
-- (scripts/minigame.xml).
SetWindowName( "MainGame" )
MainGame{ name = "MainGame", x = 0, y = 0, w = 1024, h = 768, shadow = "ui/shadow;0,0,1024,768;0.3;0.6" }()
