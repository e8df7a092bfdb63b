# The harbour: a quay with a dry flower pot, a gap in the pier, a locked
# lighthouse door and a letter drifting in the water; the tools that solve
# them (a watering can, a plank, a boat hook, a key) and the tools pane.
set(qx_harbour_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
qx_demo_asset(scenes/harbour/back.jpg artgen @OUT@ 1024x620 scene --seed 41 --palette harbour)
# Things to find that need no tool.
foreach(item "anchor;2693;1F4E79" "flag;2691;C0392B" "wheel;2638;7B4A1E" "shell;2617;B9770E")
  list(GET item 0 name)
  list(GET item 1 code)
  list(GET item 2 colour)
  qx_demo_asset(items/harbour/${name}.png artgen @OUT@ 64x64 glyph --char U+${code} --color ${colour} --outline FFF8E7
    --font ${qx_harbour_font})
  qx_demo_asset(items/harbour/${name}_s.png artgen @OUT@ 64x64 glyph --char U+${code} --color 3A3026
    --font ${qx_harbour_font})
endforeach()
# The tools as found in the scene, on their buttons (normal and hover) and as the held cursor.
foreach(tool "can;26B1;3E8E5E" "hook;2320;6D4C41" "key;26B7;D4AC0D")
  list(GET tool 0 name)
  list(GET tool 1 code)
  list(GET tool 2 colour)
  qx_demo_asset(items/harbour/${name}.png artgen @OUT@ 64x64 glyph --char U+${code} --color ${colour} --outline FFF8E7
    --font ${qx_harbour_font})
  qx_demo_asset(items/harbour/${name}_s.png artgen @OUT@ 64x64 glyph --char U+${code} --color 3A3026
    --font ${qx_harbour_font})
  qx_demo_asset(ui/tools/${name}_h.png artgen @OUT@ 64x64 glyph --char U+${code} --color ${colour} --outline FFE066
    --font ${qx_harbour_font})
  qx_demo_asset(cursor/tool_${name}.png artgen @OUT@ 48x48 glyph --char U+${code} --color ${colour} --outline 202020
    --font ${qx_harbour_font})
endforeach()
qx_demo_asset(items/harbour/plank.png artgen @OUT@ 64x64 panel --color 9C6B3C --border 5D3A1A --radius 6)
qx_demo_asset(ui/tools/plank_h.png artgen @OUT@ 64x64 panel --color B98555 --border FFE066 --radius 6)
qx_demo_asset(cursor/tool_plank.png artgen @OUT@ 48x48 panel --color 9C6B3C --border 202020 --radius 6)
# What the tools change: a dry plant that flowers, a plank across the gap, the door.
qx_demo_asset(scenes/harbour/plant_dry.png artgen @OUT@ 64x80 glyph --char U+2698 --color 8D6E3F --outline 4E3B1F
  --font ${qx_harbour_font})
qx_demo_asset(items/harbour/flower.png artgen @OUT@ 64x80 glyph --char U+2740 --color D35490 --outline 2E7D32
  --font ${qx_harbour_font})
qx_demo_asset(items/harbour/flower_s.png artgen @OUT@ 64x64 glyph --char U+2740 --color 3A3026
  --font ${qx_harbour_font})
qx_demo_asset(scenes/harbour/gap.png artgen @OUT@ 180x30 panel --color 1B4F72 --border 154360 --radius 4 --alpha 200)
qx_demo_asset(scenes/harbour/bridge.png artgen @OUT@ 180x30 panel --color 9C6B3C --border 5D3A1A --radius 4)
qx_demo_asset(scenes/harbour/door_locked.png artgen @OUT@ 90x150 panel --color 6D4C41 --border 3E2723 --radius 10)
qx_demo_asset(scenes/harbour/door_open.png artgen @OUT@ 90x150 panel --color 1C2833 --border 3E2723 --radius 10)
qx_demo_asset(scenes/harbour/door_glow.png artgen @OUT@ 90x150 panel --color F7DC6F --border 3E2723 --radius 10)
qx_demo_asset(items/harbour/letter.png artgen @OUT@ 64x64 glyph --char U+2709 --color F4ECD8 --outline 5D4037
  --font ${qx_harbour_font})
qx_demo_asset(items/harbour/letter_s.png artgen @OUT@ 64x64 glyph --char U+2709 --color 3A3026
  --font ${qx_harbour_font})
# The tools pane along the right edge.
qx_demo_asset(ui/tools_pane.png artgen @OUT@ 72x580 panel --color D7C4A0 --border 7A5230 --radius 12)
# A wooden knock for a tool taken up, a splash of water, a key turning, a creaking door.
qx_demo_asset(audio/sfx/harbour/water.ogg ogggen --kind noise --seconds 0.6 --amplitude 0.2 --seed 5 @OUT@)
qx_demo_asset(audio/sfx/harbour/key.ogg ogggen --kind tone --freq 1568 --seconds 0.12 --amplitude 0.25 @OUT@)
qx_demo_asset(audio/sfx/harbour/plank.ogg ogggen --kind tone --freq 196 --seconds 0.25 --amplitude 0.35 @OUT@)
qx_demo_asset(audio/sfx/harbour/door.ogg ogggen --kind tone --freq 98 --seconds 0.8 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/music/harbour.ogg ogggen --kind tone --freq 196 --seconds 8 --amplitude 0.1 --loop @OUT@)
qx_demo_asset(audio/ambient/harbour.ogg ogggen --kind noise --seconds 6 --amplitude 0.04 --seed 17 --loop @OUT@)
