# The attic: a dusty room with a locked chest and a dark corner, each with a
# round close-up; the flash light and the key; the close-ups' frame and sounds.
set(qx_attic_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
qx_demo_asset(scenes/attic/back.jpg artgen @OUT@ 1024x620 scene --seed 31 --palette attic)
# The chest, locked (a key sign on its lid) and open (gold shining inside).
qx_demo_asset(scenes/attic/chest.png artgen @OUT@ 170x110 panel --color 7B4A22 --border 3E2410 --radius 12
  --char U+26B7 --ink C8A040 --outline 3A2A10)
qx_demo_asset(scenes/attic/chest_open.png artgen @OUT@ 170x110 panel --color 5A3418 --border 3E2410 --radius 12
  --char U+2605 --ink F4D03F --outline 7D6608)
# A deep shadow under the eaves; something glints in it.
qx_demo_asset(scenes/attic/corner.png artgen @OUT@ 190x150 panel --color 120E0BE0 --border 08060400 --radius 60
  --char U+2727 --ink 6A6050 --outline 120E0B)
# The close-ups: the chest's inside and the corner's dusty floor, the dark
# that covers the corner until the flash light shines, and the frame of both.
qx_demo_asset(closeups/chest_inside.png artgen @OUT@ 500x500 panel --color 6B3F1E --border 2A1608 --radius 0)
qx_demo_asset(closeups/corner_inside.png artgen @OUT@ 500x500 scene --seed 41 --palette attic)
qx_demo_asset(closeups/dark.png artgen @OUT@ 64x64 panel --color 000000 --border 000000 --radius 0)
qx_demo_asset(closeups/frame.png artgen @OUT@ 500x500 panel --color 7A4E2A --border 2A1608 --radius 3 --hole 238)
# Hidden items (with their silhouettes for the list).
foreach(item "scales;2696;8E6E3A" "crown;2654;D4A017" "hammer;2692;6E5A48" "flag;2691;B03A2E" "moon;263E;C9C2A0"
        "key;26B7;C8A040" "gem;2666;2E86C1" "locket;2764;C0392B")
  list(GET item 0 name)
  list(GET item 1 code)
  list(GET item 2 colour)
  qx_demo_asset(items/${name}.png artgen @OUT@ 64x64 glyph --char U+${code} --color ${colour} --outline FFF8E7
    --font ${qx_attic_font})
  qx_demo_asset(items/${name}_s.png artgen @OUT@ 64x64 glyph --char U+${code} --color 3A3026 --font ${qx_attic_font})
endforeach()
# The flash light: a metal torch with a lit lens.
qx_demo_asset(items/flashlight.png artgen @OUT@ 84x36 panel --color 9AA3AD --border 3C4248 --radius 10
  --char U+263C --ink FFE060 --outline 5A4A10)
qx_demo_asset(items/flashlight_s.png artgen @OUT@ 84x36 panel --color 3A3026 --border 3A3026 --radius 10)
# The tool pane at the right edge, the tools' buttons (normal, pressed, hover) and cursors.
foreach(tool "key;26B7;C8A040" "flashlight;263C;FFE060")
  list(GET tool 0 name)
  list(GET tool 1 code)
  list(GET tool 2 ink)
  qx_demo_asset(ui/tool_${name}_n.png artgen @OUT@ 64x64 panel --color 8A6A40 --border 3E2410 --radius 10
    --char U+${code} --ink ${ink} --outline 2A1A0A)
  qx_demo_asset(ui/tool_${name}_p.png artgen @OUT@ 64x64 panel --color 5E4628 --border 3E2410 --radius 10
    --char U+${code} --ink ${ink} --outline 2A1A0A)
  qx_demo_asset(ui/tool_${name}_h.png artgen @OUT@ 64x64 panel --color A88450 --border 3E2410 --radius 10
    --char U+${code} --ink ${ink} --outline 2A1A0A)
  qx_demo_asset(cursor/${name}.png artgen @OUT@ 48x48 glyph --char U+${code} --color ${ink} --outline 2A1A0A
    --font ${qx_attic_font})
endforeach()
qx_demo_asset(cursor/lens.png artgen @OUT@ 48x48 glyph --char U+2295 --color F4D03F --outline 2A1A0A
  --font ${qx_attic_font})
# The close-up's close button (normal, pressed, hover).
qx_demo_asset(ui/close_n.png artgen @OUT@ 48x48 glyph --char U+2716 --color E8D8B0 --outline 2A1608 --font ${qx_attic_font})
qx_demo_asset(ui/close_p.png artgen @OUT@ 48x48 glyph --char U+2716 --color B8A880 --outline 2A1608 --font ${qx_attic_font})
qx_demo_asset(ui/close_h.png artgen @OUT@ 48x48 glyph --char U+2716 --color FFF4D0 --outline 2A1608 --font ${qx_attic_font})
# Sounds: the attic's air, the creaking chest, the hum of the dark corner, the key in the lock.
qx_demo_asset(audio/ambient/attic.ogg ogggen --kind noise --seconds 6 --amplitude 0.03 --seed 13 --loop @OUT@)
qx_demo_asset(audio/ambient/chest.ogg ogggen --kind noise --seconds 4 --amplitude 0.05 --seed 17 --loop @OUT@)
qx_demo_asset(audio/ambient/dark.ogg ogggen --kind tone --freq 82 --seconds 4 --amplitude 0.08 --loop @OUT@)
qx_demo_asset(audio/sfx/key_turn.ogg ogggen --kind tone --freq 660 --seconds 0.18 --amplitude 0.3 @OUT@)
