# Generated pictures and sounds of the first set of mini-games.

# Hedge maze: four quarters of sandy paths between hedges, the dark of the
# night over them, a walker, a key and the gate.
foreach(q 0 1 2 3)
  math(EXPR qc "${q} % 2")
  math(EXPR qr "${q} / 2")
  qx_demo_asset(MG01/back${qr}${qc}.png mazegen @OUT@ ${q})
endforeach()
qx_demo_asset(backgrounds/sh1.png imagegen @OUT@ 16x16 --kind rgba --pattern solid:000018FF)
qx_demo_asset(mg01/man.png artgen @OUT@ 34x48 glyph --char U+265F --color 3050A0 --outline F0F0FF)
qx_demo_asset(mg01/key.png artgen @OUT@ 40x40 glyph --char U+26B7 --color E8C040 --outline 3A2A10)
qx_demo_asset(mg01/gate.png artgen @OUT@ 50x40 glyph --char U+265C --color B0A890 --outline 2A2418)
qx_demo_asset(audio/sfx/mg01/aim.ogg ogggen --kind tone --freq 880 --seconds 0.4 --amplitude 0.3 @OUT@)

# Letters: a paper background, faded letters to fill and letters to put.
qx_demo_asset(mg02/back.jpg artgen @OUT@ 834x768 scene --seed 21 --palette paper)
foreach(letter L I G H T S O R E)
  qx_demo_asset(mg02/dest_${letter}.png artgen @OUT@ 90x110 text --text ${letter} --size 96 --color C9B89A)
endforeach()
foreach(letter L I G H T S O R E A)
  qx_demo_asset(mg02/${letter}.png artgen @OUT@ 80x100 text --text ${letter} --size 84 --color 6A3A14
    --outline F4E2B8)
endforeach()
qx_demo_asset(audio/sfx/mg02/letter1.ogg ogggen --kind tone --freq 660 --seconds 0.3 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/mg02/letterErr.ogg ogggen --kind tone --freq 140 --seconds 0.3 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/mg02/letterget.ogg ogggen --kind tone --freq 520 --seconds 0.08 --amplitude 0.25 @OUT@)

# Mosaic: a lead frame of six panes and six glass tiles, each with its own
# sign; a laid tile glows golden.
qx_demo_asset(mg09/frame.png artgen @OUT@ 435x320 panel --color 3A3A44 --border 1A1A20 --radius 10)
set(mg09_signs U+2600 U+2601 U+2602 U+2605 U+2665 U+2663)
set(mg09_colors 3A7AD0 60A040 C04040 8050B0 D07020 2090A0)
foreach(i 1 2 3 4 5 6)
  math(EXPR k "${i} - 1")
  list(GET mg09_signs ${k} sign)
  list(GET mg09_colors ${k} color)
  qx_demo_asset(mg09/piece${i}.png artgen @OUT@ 130x140 glyph --char ${sign} --color ${color} --outline F0F0F0)
  qx_demo_asset(mg09/set${i}.png artgen @OUT@ 130x140 glyph --char ${sign} --color E8C040 --outline 5A3A10)
  qx_demo_asset(mg09/preview${i}.png artgen @OUT@ 70x76 glyph --char ${sign} --color ${color} --outline F0F0F0)
endforeach()
qx_demo_asset(audio/sfx/mg09/place1.ogg ogggen --kind tone --freq 600 --seconds 0.08 --amplitude 0.25 @OUT@)
qx_demo_asset(audio/sfx/mg09/place2.ogg ogggen --kind tone --freq 990 --seconds 0.35 --amplitude 0.3 @OUT@)

# Notes: four coloured note buttons, dim and lit, three lamps, a tick and a cross.
set(simon_colors 4070C0 40A050 C0A030 C04050)
set(simon_lit 90C0FF 90FFA0 FFE070 FF90A0)
set(simon_freq 523 659 784 1047)
foreach(i 1 2 3 4)
  math(EXPR k "${i} - 1")
  list(GET simon_colors ${k} color)
  list(GET simon_lit ${k} lit)
  list(GET simon_freq ${k} freq)
  qx_demo_asset(simon/buttons/button_${i}.png artgen @OUT@ 180x180 glyph --char U+266A --color ${color} --outline 202020)
  qx_demo_asset(simon/buttons/button_${i}_.png artgen @OUT@ 180x180 glyph --char U+266A --color ${lit} --outline FFFFFF)
  qx_demo_asset(audio/sfx/simon/bell${i}.ogg ogggen --kind tone --freq ${freq} --seconds 0.4 --amplitude 0.3 @OUT@)
endforeach()
qx_demo_asset(simon/lamp.png artgen @OUT@ 60x60 glyph --char U+2605 --color F2C14E --outline 5A3A10)
qx_demo_asset(simon/no.png artgen @OUT@ 90x90 glyph --char U+2717 --color D03030 --outline 401010)
qx_demo_asset(simon/yes.png artgen @OUT@ 90x90 glyph --char U+2713 --color 30B040 --outline 104010)
qx_demo_asset(audio/sfx/simon/error.ogg ogggen --kind tone --freq 120 --seconds 0.4 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/simon/right.ogg ogggen --kind tone --freq 880 --seconds 0.5 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/simon/final.ogg ogggen --kind tone --freq 1320 --seconds 1.2 --amplitude 0.3 @OUT@)
