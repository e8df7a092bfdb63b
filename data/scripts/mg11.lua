-- The card machine game, over the whole screen; the modal window carries the game's
-- name, which is what the game's way out pops.
SetWindowName('MG11Window')
MG11Window{ name = 'MG11Window', x = 0, y = 0, w = 1024, h = 768 }()
