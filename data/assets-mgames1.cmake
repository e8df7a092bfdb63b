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

# Letters: a paper background per level with a card at each place of the
# word; the word's letters are painted on the cards, as a put letter looks,
# and each faded letter is a card of the same colour that hides its letter
# until it fades. The places follow assets/minigame2_N.xml (90 x 110 from
# x 172, one every 100 pixels, at y 90, above the win message); a painted
# letter sits where a put one (80 x 100) lies centred on its card.
set(mg02_card F6EAD0)
set(mg02_ink 6A3A14)
set(mg02_rim F4E2B8)
foreach(level "1;L;I;G;H;T" "2;S;H;O;R;E")
  list(POP_FRONT level n)
  set(x 172)
  set(cards)
  foreach(letter ${level})
    math(EXPR ix "${x} + 5")
    string(APPEND cards "card:${x},90,90,110,${mg02_card}/ink:${ix},95,80,100,84,${mg02_ink},${mg02_rim},${letter}/")
    math(EXPR x "${x} + 100")
  endforeach()
  qx_demo_asset(mg02/back${n}.jpg artgen @OUT@ 834x768 board --scene paper --seed 21 --items ${cards})
endforeach()
foreach(letter L I G H T S O R E)
  qx_demo_asset(mg02/dest_${letter}.png artgen @OUT@ 90x110 text --text ${letter} --size 96 --color C9B89A
    --outline B8A684 --ground ${mg02_card})
endforeach()
foreach(letter L I G H T S O R E A)
  qx_demo_asset(mg02/${letter}.png artgen @OUT@ 80x100 text --text ${letter} --size 84 --color ${mg02_ink}
    --outline ${mg02_rim})
endforeach()
qx_demo_asset(audio/sfx/mg02/letter1.ogg ogggen --kind tone --freq 660 --seconds 0.3 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/mg02/letterErr.ogg ogggen --kind tone --freq 140 --seconds 0.3 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/mg02/letterget.ogg ogggen --kind tone --freq 520 --seconds 0.08 --amplitude 0.25 @OUT@)

# Mosaic: a painted picture cut into tiles. The field shows the frame with
# every tile's outline over a faint grey copy of its part, and the tray's
# shelf; a loose tile has a bevelled edge, a laid one joins the picture
# seamlessly, and the tray holds small copies. Level 1: the lighthouse in
# 3 x 2 tiles; level 2: the harbour in 4 x 3 tiles, more than the tray shows
# at once. The places in assets/minigame9_N.xml follow --at and the tile size.
foreach(level "1;lighthouse;420x280;3x2;207,110;40,560,760,100;70x70;6"
              "2;harbour;480x300;4x3;177,100;40,560,760,100;72x60;12")
  list(GET level 0 n)
  list(GET level 1 palette)
  list(GET level 2 picture)
  list(GET level 3 grid)
  list(GET level 4 at)
  list(GET level 5 tray)
  list(GET level 6 preview)
  list(GET level 7 tiles)
  set(cut --picture ${picture} --grid ${grid} --palette ${palette} --seed 9${n})
  qx_demo_asset(mg09/back${n}.jpg artgen @OUT@ 834x768 mosaic ${cut} --part back --at ${at} --tray ${tray})
  string(REPLACE "x" ";" picture_wh ${picture})
  string(REPLACE "x" ";" grid_cr ${grid})
  list(GET picture_wh 0 pw)
  list(GET picture_wh 1 ph)
  list(GET grid_cr 0 columns)
  list(GET grid_cr 1 rows)
  math(EXPR tw "${pw} / ${columns}")
  math(EXPR th "${ph} / ${rows}")
  foreach(i RANGE 1 ${tiles})
    qx_demo_asset(mg09/l${n}_piece${i}.png artgen @OUT@ ${tw}x${th} mosaic ${cut} --part piece --index ${i})
    qx_demo_asset(mg09/l${n}_set${i}.png artgen @OUT@ ${tw}x${th} mosaic ${cut} --part set --index ${i})
    qx_demo_asset(mg09/l${n}_preview${i}.png artgen @OUT@ ${preview} mosaic ${cut} --part preview --index ${i})
  endforeach()
endforeach()
qx_demo_asset(audio/sfx/mg09/place1.ogg ogggen --kind tone --freq 600 --seconds 0.08 --amplitude 0.25 @OUT@)
qx_demo_asset(audio/sfx/mg09/place2.ogg ogggen --kind tone --freq 990 --seconds 0.35 --amplitude 0.3 @OUT@)

# Notes: a music room with a pad under each note and three empty lamp
# sockets, four coloured note buttons, dim and lit (bright, in a halo), the
# lamps, a tick and a cross.
qx_demo_asset(simon/room.jpg artgen @OUT@ 834x768 board --scene library --seed 45 --dim 0.6
  --items pad:300,330,196/pad:520,330,196/pad:300,550,196/pad:520,550,196/socket:330,120,56/socket:410,120,56/socket:490,120,56)
set(simon_colors 4070C0 40A050 C0A030 C04050)
set(simon_lit 90C0FF 90FFA0 FFE070 FF90A0)
set(simon_freq 523 659 784 1047)
foreach(i 1 2 3 4)
  math(EXPR k "${i} - 1")
  list(GET simon_colors ${k} color)
  list(GET simon_lit ${k} lit)
  list(GET simon_freq ${k} freq)
  qx_demo_asset(simon/buttons/button_${i}.png artgen @OUT@ 180x180 glyph --char U+266A --color ${color} --outline 202020)
  qx_demo_asset(simon/buttons/button_${i}_.png artgen @OUT@ 180x180 glyph --char U+266A --color ${lit} --outline FFFFFF
    --glow FFF2B0)
  qx_demo_asset(audio/sfx/simon/bell${i}.ogg ogggen --kind tone --freq ${freq} --seconds 0.4 --amplitude 0.3 @OUT@)
endforeach()
qx_demo_asset(simon/lamp.png artgen @OUT@ 60x60 glyph --char U+2605 --color F2C14E --outline 5A3A10)
qx_demo_asset(simon/no.png artgen @OUT@ 90x90 glyph --char U+2717 --color D03030 --outline 401010)
qx_demo_asset(simon/yes.png artgen @OUT@ 90x90 glyph --char U+2713 --color 30B040 --outline 104010)
qx_demo_asset(audio/sfx/simon/error.ogg ogggen --kind tone --freq 120 --seconds 0.4 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/simon/right.ogg ogggen --kind tone --freq 880 --seconds 0.5 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/simon/final.ogg ogggen --kind tone --freq 1320 --seconds 1.2 --amplitude 0.3 @OUT@)

# Shooting gallery: a night fair behind the booth, a striped awning and red
# curtains, wooden horses and skulls carrying red targets with a white centre,
# two sea waves, the rifle, the sight and the crown. The awning is drawn
# twice, the second mirrored beside the first, and the two make the booth as
# wide as the field left of the side pane (834): each half is 417 wide. Its
# score box lies at the inner end, so that the two halves join it in the
# middle, round the score the game writes there (right-aligned, ending at 480).
qx_demo_asset(shooter/backdrop.jpg artgen @OUT@ 1024x768 scene --seed 43 --palette night)
qx_demo_asset(shooter/front.png artgen @OUT@ 417x70 board --color C83A30 --border F4E8CC --radius 8
  --items recess:327,4,90,36)
qx_demo_asset(shooter/blind.png artgen @OUT@ 512x768 panel --color 8A1020 --border 4A0810 --radius 4)
qx_demo_asset(shooter/teddy.png artgen @OUT@ 220x220 glyph --char U+2655 --color F2C14E --outline 5A3A10)
qx_demo_asset(shooter/duck.png artgen @OUT@ 110x120 glyph --char U+265E --color C89050 --outline 3A2410)
qx_demo_asset(shooter/duck1.png artgen @OUT@ 110x120 glyph --char U+265E --color E0B070 --outline 3A2410)
qx_demo_asset(shooter/other.png artgen @OUT@ 110x120 glyph --char U+2620 --color EEEEEE --outline 202020)
qx_demo_asset(shooter/duck_dead.png artgen @OUT@ 110x120 glyph --char U+265E --color 605850 --outline 202020)
qx_demo_asset(shooter/duck_dead1.png artgen @OUT@ 110x120 glyph --char U+265E --color 706858 --outline 202020)
qx_demo_asset(shooter/other_dead.png artgen @OUT@ 110x120 glyph --char U+2620 --color 707070 --outline 202020)
qx_demo_asset(shooter/targetlarge.png artgen @OUT@ 56x56 panel --color C8282A --border F4F0E8 --radius 28)
qx_demo_asset(shooter/targetsmall.png artgen @OUT@ 18x18 glyph --char U+25CF --color F4F0E8 --outline 601010)
qx_demo_asset(shooter/anim/sea000.png artgen @OUT@ 1024x110 panel --color 2A5A9A --border 1A3A6A --radius 6)
qx_demo_asset(shooter/anim/sea001.png artgen @OUT@ 1024x80 panel --color 3A7AC0 --border 2A5A9A --radius 6)
qx_demo_asset(shooter/cursor/sight.png artgen @OUT@ 72x72 glyph --char U+2295 --color F0F0F0 --outline 202020)
foreach(frame RANGE 0 48 3)
  string(LENGTH "${frame}" digits)
  if(digits EQUAL 1)
    set(name "rifle000${frame}")
  else()
    set(name "rifle00${frame}")
  endif()
  qx_demo_asset(shooter/gun/${name}.png artgen @OUT@ 60x140 glyph --char U+21E7 --color 7A5030 --outline 2A1A10)
endforeach()
qx_demo_asset(audio/sfx/shooter/select.ogg ogggen --kind tone --freq 440 --seconds 0.2 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/shooter/stage.ogg ogggen --kind tone --freq 784 --seconds 0.6 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/shooter/shoot.ogg ogggen --kind noise --seconds 0.12 --amplitude 0.35 --seed 5 @OUT@)
qx_demo_asset(audio/sfx/shooter/lost.ogg ogggen --kind tone --freq 180 --seconds 0.6 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/shooter/after.ogg ogggen --kind noise --seconds 0.05 --amplitude 0.15 --seed 6 @OUT@)
qx_demo_asset(audio/sfx/shooter/prize.ogg ogggen --kind tone --freq 1047 --seconds 1.2 --amplitude 0.3 @OUT@)
qx_demo_asset(shooter/anim/shot.png artgen @OUT@ 60x60 glyph --char U+2739 --color FFD040 --outline A03010 --frames 4)
qx_demo_asset(mg01/walk.png artgen @OUT@ 34x48 glyph --char U+265F --color 3050A0 --outline F0F0FF --frames 4)
qx_demo_asset(simon/final.png artgen @OUT@ 160x160 glyph --char U+2739 --color F2C14E --outline 8A5A10 --frames 4)
# The finale's star, in the binary animation form (simon/finale.anm.xml).
qx_demo_anm(simon/finale.anm)

# Every score's star effect is the same program; the gallery asks for it by score.
foreach(score _20 10 20 30 40 50 60)
  set(spin_out ${QX_DEMO_DIR}/shooter/fx/spin${score}.lua)
  add_custom_command(OUTPUT ${spin_out}
    COMMAND install -D -m 644 ${CMAKE_CURRENT_LIST_DIR}/shooter/fx/spin.lua ${spin_out}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/shooter/fx/spin.lua
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QX_DEMO_ASSETS ${spin_out})
endforeach()

# The mini-games' music.
# Slow, quiet chord progressions for the mini-games; one is drawn per game.
qx_demo_asset(audio/music/minigame_calm.ogg ogggen --kind chords --seconds 16 --amplitude 0.16 --loop
  --chords 220,262,330/175,220,262/196,262,330/196,247,294 @OUT@)
qx_demo_asset(audio/music/minigame_dusk.ogg ogggen --kind chords --seconds 20 --amplitude 0.15 --loop
  --chords 147,185,220/123,147,185/196,247,294/165,208,247/147,185,220 @OUT@)
# The hedge maze's own tune: minor chords, a little uneasy (scripts/minigame.xml, MG01Window).
qx_demo_asset(audio/music/minigame_maze.ogg ogggen --kind chords --seconds 16 --amplitude 0.15 --loop
  --chords 147,175,220/131,165,196/117,147,175/139,165,208 @OUT@)
