# The rotating-quarters board: a stone board in a carved frame on a painted
# wall, a raised panel per quarter, the numbered stones 1 to 4 and the open
# door that replaces the solved board.
qx_demo_asset(sudoku/back.jpg artgen @OUT@ 834x768 scene --seed 81 --palette attic)
# The frame is drawn over the stones: clear inside.
qx_demo_asset(sudoku/frame.png artgen @OUT@ 620x620 glyph --char U+25A1 --color 5A3A1C --outline 2A1A0A)
qx_demo_asset(sudoku/board.png artgen @OUT@ 420x420 panel --color CDBE9E --border 5A3A1C --radius 18)
# A quarter takes a click anywhere on its face (its picture is nowhere fully
# clear) and shows the stones through its pale glass.
qx_demo_asset(sudoku/quarter.png artgen @OUT@ 196x196 frame --color E8DCC030 --border 8A5E32 --width 10 --radius 12)
qx_demo_asset(sudoku/open.png artgen @OUT@ 420x420 scene --seed 82 --palette garden)
foreach(stone 1:278A:B0302A 2:278B:2A6AB0 3:278C:3A8A3A 4:278D:8A4AA0)
  string(REPLACE ":" ";" parts ${stone})
  list(GET parts 0 value)
  list(GET parts 1 code)
  list(GET parts 2 colour)
  qx_demo_asset(sudoku/figure${value}.png artgen @OUT@ 58x58 glyph --char U+${code} --color ${colour} --outline 2A1A0A)
endforeach()
qx_demo_asset(audio/sfx/sudoku/turn.ogg ogggen --kind tone --freq 520 --seconds 0.12 --amplitude 0.25 @OUT@)
qx_demo_asset(audio/sfx/sudoku/solved.ogg ogggen --kind tone --freq 990 --seconds 0.8 --amplitude 0.3 @OUT@)
