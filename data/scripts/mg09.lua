-- The mosaic, over the whole screen; the modal window carries the game's
-- name, which is what the game's way out pops.
SetWindowName('MG09Window')
-- The ground under the game: its own pictures leave part of the field bare.
Bitmap{ x = 0, y = 0, image = 'mg09/backdrop.jpg' }()
MG09Window{ name = 'MG09Window', x = 0, y = 0, w = 1024, h = 768 }()
