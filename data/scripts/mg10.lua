-- The traffic junction game, over the whole screen; the modal window carries the game's
-- name, which is what the game's way out pops.
SetWindowName('MG10Window')
MG10Window{ name = 'MG10Window', x = 0, y = 0, w = 1024, h = 768 }()
