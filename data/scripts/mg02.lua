-- The letters game, over the whole screen; the modal window carries the game's
-- name, which is what the game's way out pops.
SetWindowName('MG02Window')
MG02Window{ name = 'MG02Window', x = 0, y = 0, w = 1024, h = 768 }()
