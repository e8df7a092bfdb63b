# Generated pictures and sounds of the second set of mini-games.

# Traffic junction: two street maps, cars seen from above, the junction lights.
qx_demo_asset(mg10/map1.png streetgen @OUT@ 834x768 map --vroads 200,480,700 --hroads 180,420,640
  --finish 480,180 --seed 11)
qx_demo_asset(mg10/map2.png streetgen @OUT@ 834x768 map --vroads 200,480,700 --hroads 180,420,640
  --finish 700,420 --seed 23)
qx_demo_asset(mg10/carred.png streetgen @OUT@ 40x20 car --color D02020)
qx_demo_asset(mg10/carblack.png streetgen @OUT@ 40x20 car --color 2A2A30)
qx_demo_asset(mg10/carshadow.png streetgen @OUT@ 40x20 shadow)
qx_demo_asset(mg10/light_v.png streetgen @OUT@ 36x36 light --open vertical)
qx_demo_asset(mg10/light_v_over.png streetgen @OUT@ 36x36 light --open vertical --hover)
qx_demo_asset(mg10/light_h.png streetgen @OUT@ 36x36 light --open horizontal)
qx_demo_asset(mg10/light_h_over.png streetgen @OUT@ 36x36 light --open horizontal --hover)
# Engines hum in seamless loops; the horns are short bright tones.
qx_demo_asset(audio/sfx/motor1.ogg ogggen --kind tone --freq 92 --seconds 1 --amplitude 0.25 --loop @OUT@)
qx_demo_asset(audio/sfx/motor2.ogg ogggen --kind tone --freq 70 --seconds 1 --amplitude 0.2 --loop @OUT@)
qx_demo_asset(audio/sfx/klaxon1.ogg ogggen --kind tone --freq 420 --seconds 0.35 --amplitude 0.4 @OUT@)
qx_demo_asset(audio/sfx/klaxon2.ogg ogggen --kind tone --freq 510 --seconds 0.25 --amplitude 0.4 @OUT@)
qx_demo_asset(audio/sfx/klaxon3.ogg ogggen --kind tone --freq 350 --seconds 0.5 --amplitude 0.35 @OUT@)

# The common layer of every mini-game: the side pane, its buttons, the dialog shadow.
qx_demo_asset(minigame/pane.png imagegen @OUT@ 190x768 --kind rgba --pattern solid:3B2A1EFF)
qx_demo_asset(minigame/button.png imagegen @OUT@ 150x44 --kind rgba --pattern solid:7A4E2CFF)
qx_demo_asset(minigame/button_hover.png imagegen @OUT@ 150x44 --kind rgba --pattern solid:9A6838FF)
qx_demo_asset(minigame/button_pressed.png imagegen @OUT@ 150x44 --kind rgba --pattern solid:5A3820FF)
qx_demo_asset(minigame/button_disabled.png imagegen @OUT@ 150x44 --kind rgba --pattern solid:5A5048A0)
qx_demo_asset(minigame/shadow.png imagegen @OUT@ 16x16 --kind rgba --pattern solid:000000FF)
qx_demo_asset(minigame/hintcharge.png artgen @OUT@ 150x80 glyph --char U+2726 --color F2C14E --outline 5A3A10)

# Picture-cycling tables: painted paper, a sign with the model row, a frame
# per place and every alternative of every place as a picture of its own
# (a place's pictures are found by name).
qx_demo_asset(mg06/table_suits.jpg artgen @OUT@ 834x768 scene --seed 61 --palette paper)
# The weather table's shelves are dimmed so that its pale sign reads over the books.
qx_demo_asset(mg06/table_weather.jpg artgen @OUT@ 834x768 board --scene library --seed 62 --dim 0.6)
qx_demo_asset(mg06/frame.png artgen @OUT@ 150x150 panel --color F4E8CC --border 6B4A2A --radius 16)
qx_demo_asset(mg06/solved.png artgen @OUT@ 520x110 text --text "Solved!" --size 90 --color F2C14E --outline 5A3A10)
qx_demo_asset(mg06/sign_suits1.png artgen @OUT@ 700x80 text --text "Lay the suits out like the card: ♥ ♦ ♣ ♠"
  --size 40 --color 4A2E14)
qx_demo_asset(mg06/sign_suits2.png artgen @OUT@ 700x80 text --text "Lay the suits out like the card: ♠ ♣ ♦ ♥"
  --size 40 --color 4A2E14)
qx_demo_asset(mg06/sign_weather1.png artgen @OUT@ 700x80 text --text "The weather of the week: ☀ ☂ ❄"
  --size 40 --color F4E8CC --outline 2A1A0A)
qx_demo_asset(mg06/sign_weather2.png artgen @OUT@ 700x80 text --text "The weather of the week: ❄ ☀ ☂"
  --size 40 --color F4E8CC --outline 2A1A0A)
foreach(place 1 2 3 4)
  foreach(suit "heart;2665;C8102E" "diamond;2666;E0402A" "club;2663;1E1E1E" "spade;2660;1E1E1E")
    list(GET suit 0 name)
    list(GET suit 1 code)
    list(GET suit 2 colour)
    qx_demo_asset(mg06/suit${place}_${name}.png artgen @OUT@ 120x120 glyph --char U+${code} --color ${colour}
      --outline FFFFFF)
  endforeach()
endforeach()
foreach(place 1 2 3)
  foreach(sky "sun;2600;F5B000" "rain;2602;3A6FC4" "snow;2744;7FC8F0")
    list(GET sky 0 name)
    list(GET sky 1 code)
    list(GET sky 2 colour)
    qx_demo_asset(mg06/sky${place}_${name}.png artgen @OUT@ 120x120 glyph --char U+${code} --color ${colour}
      --outline FFFFFF)
  endforeach()
endforeach()
qx_demo_asset(audio/sfx/newtable.ogg ogggen --kind tone --freq 523 --seconds 0.6 --amplitude 0.3 @OUT@)

# Card machine: a metal front with the paper's tray (top left), the card's
# slot (top right), the bed of digit keys, the two lamps' empty sockets, the
# faint stars the right keys reveal and the handle's plate; the keys, lamps,
# the paper with the code, the card (and its edge left in the slot), the
# handle and the stars.
set(mg11_face "recess:60,60,300,160/label:60,226,300,30,PAPER/slot:500,30,200,160/label:500,196,200,30,CARD"
  "recess:130,400,500,130/socket:670,465,56/socket:740,465,56/plate:627,662,60,60")
string(JOIN "/" mg11_face ${mg11_face})
qx_demo_asset(mg11/machine1.png artgen @OUT@ 834x768 board --color 41594C --border 1C2822 --radius 48
  --items ${mg11_face}/mark:150,560,100,100,U+2605/mark:300,560,100,100,U+2605/mark:450,560,100,100,U+2605)
qx_demo_asset(mg11/machine2.png artgen @OUT@ 834x768 board --color 41594C --border 1C2822 --radius 48
  --items ${mg11_face}/mark:130,560,100,100,U+2605/mark:255,560,100,100,U+2605/mark:380,560,100,100,U+2605/mark:505,560,100,100,U+2605)
foreach(key 1 2 3 4)
  math(EXPR code "30 + ${key}")
  qx_demo_asset(mg11/key${key}.png artgen @OUT@ 90x90 glyph --char U+00${code} --color D8D2C0 --outline 202020)
  qx_demo_asset(mg11/key${key}_over.png artgen @OUT@ 90x90 glyph --char U+00${code} --color F2C14E --outline 202020)
  qx_demo_asset(mg11/key${key}_down.png artgen @OUT@ 90x90 glyph --char U+00${code} --color E05A2A --outline 202020)
endforeach()
qx_demo_asset(mg11/lamp_green.png artgen @OUT@ 60x60 glyph --char U+25CF --color 40E060 --outline 103010)
qx_demo_asset(mg11/lamp_red.png artgen @OUT@ 60x60 glyph --char U+25CF --color F03828 --outline 301010)
qx_demo_asset(mg11/paper.png artgen @OUT@ 240x120 board --color FFF4D8 --border 8A7A5A --radius 6
  --items label:16,32,208,56,CODE_3_1_4)
qx_demo_asset(mg11/paper2.png artgen @OUT@ 280x120 board --color FFF4D8 --border 8A7A5A --radius 6
  --items label:16,32,248,56,CODE_2_4_1_3)
qx_demo_asset(mg11/paper_icon.png artgen @OUT@ 120x70 panel --color FFF4D8 --border 8A7A5A --radius 6 --char U+2261
  --ink 6A5A3A --outline 6A5A3A)
qx_demo_asset(mg11/stamp.png artgen @OUT@ 60x60 glyph --char U+2714 --color 40E060 --outline 103010)
qx_demo_asset(mg11/card.png artgen @OUT@ 140x80 panel --color 2C5FA8 --border F2C14E --radius 10)
# The card's edge standing from the slot's slit once it went in, laid over the
# slit the face paints (slot 500,30,200,160: its slit from 512 to 688 on line 150).
qx_demo_asset(mg11/card_in.png artgen @OUT@ 176x40 board --color 00000000 --border 00000000
  --items cardin:0,26,176,13,140,26,2C5FA8,F2C14E)
qx_demo_asset(mg11/card_icon.png artgen @OUT@ 100x56 panel --color 2C5FA8 --border F2C14E --radius 8)
qx_demo_asset(mg11/handle.png artgen @OUT@ 34x190 panel --color A8A8B0 --border 303038 --radius 14)
qx_demo_asset(mg11/star.png artgen @OUT@ 100x100 glyph --char U+2605 --color F2C14E --outline 5A3A10)
qx_demo_asset(audio/sfx/mg11/push.ogg ogggen --kind tone --freq 660 --seconds 0.12 --amplitude 0.35 @OUT@)
qx_demo_asset(audio/sfx/mg11/disable.ogg ogggen --kind tone --freq 140 --seconds 0.35 --amplitude 0.35 @OUT@)
qx_demo_asset(audio/sfx/mg11/paper.ogg ogggen --kind noise --seconds 0.2 --amplitude 0.2 --seed 7 @OUT@)
qx_demo_asset(audio/sfx/mg11/card.ogg ogggen --kind noise --seconds 0.12 --amplitude 0.3 --seed 9 @OUT@)
qx_demo_asset(audio/sfx/mg11/turn.ogg ogggen --kind tone --freq 220 --seconds 0.9 --amplitude 0.3 @OUT@)

# Dress matching: the figure, the five photos (each a figure dressed in one
# colour) and every piece of every colour in the figure's frame, so the
# pieces line up on it; piece 0 is the plain grey default.
qx_demo_asset(clothesmatch/room.jpg artgen @OUT@ 1024x768 scene --seed 31 --palette attic)
qx_demo_asset(clothesmatch/figure.png figuregen @OUT@ 200x540 figure)
set(qx_dress_colours B0B0B0 C8102E 2C5FA8 2E8B57 E0B020 7A3E9D)
foreach(number 0 1 2 3 4 5)
  list(GET qx_dress_colours ${number} colour)
  foreach(piece "hat;hat" "top;top" "bottom;bottom" "footwear;shoes")
    list(GET piece 0 name)
    list(GET piece 1 kind)
    qx_demo_asset(clothesmatch/pieces/${name}_${number}.png figuregen @OUT@ 200x540 ${kind} --color ${colour})
  endforeach()
  if(number GREATER 0)
    qx_demo_asset(clothesmatch/vietnamese/foto${number}.png figuregen @OUT@ 200x540 photo --color ${colour})
  endif()
endforeach()
foreach(side "left;25C0" "right;25B6")
  list(GET side 0 name)
  list(GET side 1 code)
  qx_demo_asset(clothesmatch/buttons/b_${name}.png artgen @OUT@ 70x70 glyph --char U+${code} --color D8C8A8
    --outline 3A2A10)
  qx_demo_asset(clothesmatch/buttons/b_${name}_mouseover.png artgen @OUT@ 70x70 glyph --char U+${code} --color F2C14E
    --outline 3A2A10)
  qx_demo_asset(clothesmatch/buttons/b_${name}_pressed.png artgen @OUT@ 70x70 glyph --char U+${code} --color E05A2A
    --outline 3A2A10)
endforeach()
qx_demo_asset(audio/sfx/clothes/select.ogg ogggen --kind tone --freq 740 --seconds 0.1 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/clothes/happy.ogg ogggen --kind tone --freq 988 --seconds 0.8 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/clothes/nothappy.ogg ogggen --kind tone --freq 165 --seconds 0.7 --amplitude 0.35 @OUT@)
