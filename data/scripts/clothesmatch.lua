-- The dress-matching game, over the whole screen; the modal window carries
-- the game's name, which is what the game's way out pops.
SetWindowName('ClothesMatch')
Bitmap{ x = 0, y = 0, image = 'clothesmatch/room.jpg' }()
ClothesMatch{ name = 'ClothesMatch', x = 0, y = 0, w = 1024, h = 768,
  XML_location = 'assets/clothesmatch/clothesmatch.xml' }()
