-- The hidden-object screen: one window of type "MainGame" over the whole
-- screen; the location it plays was named by SetNextLocName beforehand.
-- Named so that the screen that follows can close it.
SetWindowName( "MainGame" )
MainGame{ name = "MainGame", x = 0, y = 0, w = 1024, h = 768 }()
