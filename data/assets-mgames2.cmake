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
qx_demo_asset(minigame/pane.png imagegen @OUT@ 190x768 --kind rgba --pattern solid:3B2A1EF0)
qx_demo_asset(minigame/button.png imagegen @OUT@ 150x44 --kind rgba --pattern solid:7A4E2CFF)
qx_demo_asset(minigame/button_hover.png imagegen @OUT@ 150x44 --kind rgba --pattern solid:9A6838FF)
qx_demo_asset(minigame/button_pressed.png imagegen @OUT@ 150x44 --kind rgba --pattern solid:5A3820FF)
qx_demo_asset(minigame/button_disabled.png imagegen @OUT@ 150x44 --kind rgba --pattern solid:5A5048A0)
qx_demo_asset(minigame/shadow.png imagegen @OUT@ 16x16 --kind rgba --pattern solid:000000FF)
