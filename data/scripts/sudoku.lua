-- The rotating-quarters board, over the whole screen; the modal window
-- carries the game's name, which is what the game's way out pops.
SetWindowName('Sudoku')
Sudoku{ name = 'Sudoku', x = 0, y = 0, w = 1024, h = 768,
  XML_location = 'assets/sudoku/sudoku.xml' }()
