# The attic: a dusty room with a locked chest and a dark corner, each with a
# round close-up; the flash light and the key; things to find among lumber;
# the close-ups' frame and sounds.
set(qx_attic_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# Dusty light under the roof: everything found here is tinted by it.
set(qx_attic_light D8B89070)
string(JOIN " " qx_attic_props U+1F578@900,0,124,124 U+1F578@200,0,90,90 U+1FA9C@860,170,150,300
  U+1FA9E@700,330,90,130 U+1FA91@250,340,120,170)
# Shelves on the wall and a peg for the things found up there.
string(JOIN " " qx_attic_fixtures shelf:260,256,400 shelf:600,188,290 shelf:96,372,150 peg:54,374
  shadow:420,484,64 shadow:560,508,170 shadow:820,502,64)
qx_demo_asset(scenes/attic/back.jpg artgen @OUT@ 1024x620 scene --seed 31 --palette attic --light ${qx_attic_light}
  --fixtures ${qx_attic_fixtures} --props ${qx_attic_props}
  --scatter "U+1FAB5,U+1F4E6,U+1F9FA,U+1F4F0@0,470,1024,620,16,30,56 U+1F578@0,0,1024,140,5,40,70")
# The chest, locked (a padlock at its lock) and open (its treasure glinting).
qx_demo_asset(scenes/attic/chest.png artgen @OUT@ 170x110 object --shape chest --seed 31)
qx_demo_asset(scenes/attic/chest_open.png artgen @OUT@ 170x110 object --shape chest_open --seed 31)
# A deep shadow under the eaves; something glints in it.
qx_demo_asset(scenes/attic/corner.png artgen @OUT@ 190x150 object --shape corner --seed 31)
# The close-ups: the chest's inside and the corner's dusty floor, the dark
# that covers the corner until the flash light shines, and the frame of both.
qx_demo_asset(closeups/chest_inside.png artgen @OUT@ 500x500 scene --palette chest --seed 31)
# The key and the moon hang on nails in the corner's wall; the mouse and the sock lie on its floor.
qx_demo_asset(closeups/corner_inside.png artgen @OUT@ 500x500 scene --palette eaves --seed 33
  --fixtures "peg:206,276 peg:326,146 shadow:342,356,52 shadow:156,440,56")
qx_demo_asset(closeups/dark.png imagegen @OUT@ 16x16 --kind rgba --pattern solid:000000FF)
qx_demo_asset(closeups/frame.png artgen @OUT@ 500x500 object --shape frame --seed 35)
# Hidden things (with their silhouettes for the list): the flash light, the
# key and the moon in the dark corner, the gem and the ring in the chest.
foreach(item "scales;2696;0" "crown;1F451;-10" "hammer;1F528;35" "flag;1F3F3;0" "flashlight;1F526;-20"
        "moon;1F319;0" "key;1F5DD;-30" "gem;1F48E;0" "ring;1F48D;10")
  list(GET item 0 name)
  list(GET item 1 code)
  list(GET item 2 turn)
  qx_emoji_item(items/${name} 56x56 ${code} ${qx_attic_light} --margin 4 --turn ${turn})
endforeach()
qx_emoji_list(decoys/attic ${qx_attic_light}
  box:64x64:1F4E6 suitcase:64x64:1F9F3 trap:48x48:1FAA4:-15 mouse:44x44:1F401 lantern:52x52:1F3EE
  broom:72x72:1F9F9:-35 boot:52x52:1F97E yarn:40x40:1F9F6 doll:52x52:1FA86 radio:60x60:1F4FB die:32x32:1F3B2:25
  yoyo:40x40:1FA80 thread:40x40:1F9F5 sock:48x48:1F9E6:20 drum:60x60:1F6E2)
# The box in front of the hammer.
qx_emoji(scenes/attic/box 84x84 1F4E6 ${qx_attic_light} --turn 8)
# Decoys in the two close-ups.
qx_emoji_list(decoys/attic ${qx_attic_light} scroll:72x72:1F4DC:-20 beads:64x64:1F4FF oyster:64x64:1F9AA
  web:96x96:1F578 mouse2:56x56:1F401:-10 sock2:64x64:1F9E6:-30)
# The tool pane at the right edge, the tools' buttons (normal, pressed, hover) and cursors.
foreach(tool "key;1F5DD" "flashlight;1F526")
  list(GET tool 0 name)
  list(GET tool 1 code)
  qx_demo_asset(ui/tool_${name}_n.png artgen @OUT@ 64x64 panel --color 8A6A40 --border 3E2410 --radius 10
    --emoji U+${code})
  qx_demo_asset(ui/tool_${name}_p.png artgen @OUT@ 64x64 panel --color 5E4628 --border 3E2410 --radius 10
    --emoji U+${code})
  qx_demo_asset(ui/tool_${name}_h.png artgen @OUT@ 64x64 panel --color A88450 --border 3E2410 --radius 10
    --emoji U+${code})
  qx_demo_asset(cursor/${name}.png artgen @OUT@ 48x48 emoji --char U+${code} --margin 2)
endforeach()
# The magnifying glass over a close-up.
qx_demo_asset(cursor/lens.png artgen @OUT@ 48x48 emoji --char U+1F50D --margin 2)
# The close-up's close button (normal, pressed, hover).
qx_demo_asset(ui/close_n.png artgen @OUT@ 48x48 glyph --char U+2716 --color E8D8B0 --outline 2A1608 --font ${qx_attic_font})
qx_demo_asset(ui/close_p.png artgen @OUT@ 48x48 glyph --char U+2716 --color B8A880 --outline 2A1608 --font ${qx_attic_font})
qx_demo_asset(ui/close_h.png artgen @OUT@ 48x48 glyph --char U+2716 --color FFF4D0 --outline 2A1608 --font ${qx_attic_font})
# Sounds: the attic's air, the creaking chest, the hum of the dark corner, the key in the lock.
qx_demo_asset(audio/ambient/attic.ogg ogggen --kind noise --seconds 6 --amplitude 0.03 --seed 13 --loop @OUT@)
qx_demo_asset(audio/ambient/chest.ogg ogggen --kind noise --seconds 4 --amplitude 0.05 --seed 17 --loop @OUT@)
qx_demo_asset(audio/ambient/dark.ogg ogggen --kind tone --freq 82 --seconds 4 --amplitude 0.08 --loop @OUT@)
qx_demo_asset(audio/sfx/key_turn.ogg ogggen --kind tone --freq 660 --seconds 0.18 --amplitude 0.3 @OUT@)
