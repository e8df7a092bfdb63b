-- The sequence-repeating game, over the whole screen; the modal window
-- carries the game's name, which is what the game's way out pops.
SetWindowName('SimonEngine')
-- The ground under the game: its own pictures leave part of the field bare.
Bitmap{ x = 0, y = 0, image = 'simon/backdrop.jpg' }()
SimonEngine{ name = 'SimonEngine', x = 0, y = 0, w = 1024, h = 768,
  XML_location = 'assets/simon/simon.xml' }()
