# The harbour: a quay with a wilted rose, a gap in the pier, a locked
# boathouse door and a letter drifting in the water; the tools that solve
# them (a watering can, a plank, a boat hook, a key), things lying about
# that nobody asked for, and the tools pane.
set(qx_harbour_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# A cool light off the sea for everything on the quay.
set(qx_harbour_light D8E8FF58)
string(JOIN " " qx_harbour_props U+26F5@600,170,150,150 U+1F6E5@820,250,170,110 U+1F3E0@210,140,200,190
  U+1F54A@420,90,60,60,-15)
# The boathouse's stone wall at the left with the arch of its door (the way
# out to the lighthouse, which stands on its island beyond the harbour), a
# mooring post on the pier and the stone quay in front, which the things lie on.
string(JOIN " " qx_harbour_fixtures stone:0,0,176,472 arch:40,288,90,150 post:802,318,16,130 peg:809,330
  stone:0,560,1024,60 shadow:740,450,56 shadow:880,450,56 shadow:100,604,60 shadow:700,606,56)
qx_demo_asset(scenes/harbour/back.jpg artgen @OUT@ 1024x620 scene --seed 41 --palette harbour --light ${qx_harbour_light}
  --fixtures ${qx_harbour_fixtures} --props ${qx_harbour_props}
  --scatter "U+1FAA8,U+1FAB5,U+1FAA2@0,572,950,620,8,18,28")
# Things to find that need no tool, and a crate and a barrel in front of two of them.
foreach(item "anchor;2693;-10" "flag;1F6A9;0" "lifering;1F6DF;0" "shell;1F41A;20")
  list(GET item 0 name)
  list(GET item 1 code)
  list(GET item 2 turn)
  qx_emoji_item(items/harbour/${name} 56x56 ${code} ${qx_harbour_light} --margin 4 --turn ${turn})
endforeach()
qx_emoji_list(scenes/harbour ${qx_harbour_light} crate:80x80:1F4E6:-6 barrel:64x64:1F6E2)
qx_emoji_list(decoys/harbour ${qx_harbour_light}
  fish:48x48:1F41F:-15 crab:48x48:1F980 octopus:56x56:1F419 jellyfish:48x48:1FABC lobster:56x56:1F99E:30
  tropical:44x44:1F420 telescope:60x60:1F52D:-20 knot:52x52:1FAA2 seal:64x64:1F9AD coral:52x52:1FAB8
  toolbox:56x56:1F9F0 canoe:72x72:1F6F6:-10 rod:64x64:1F3A3 blowfish:44x44:1F421 shrimp:40x40:1F990:-25
  log:64x64:1FAB5:15 compass:44x44:1F9ED)
# The tools as found in the scene (a watering can, a boat hook, a key), on
# their buttons (hover) and as the held cursor. The font has no watering can:
# artgen paints one in its style.
foreach(tool "can;painted:watering_can;-8" "hook;1FA9D;0" "key;1F511;-35")
  list(GET tool 0 name)
  list(GET tool 1 code)
  list(GET tool 2 turn)
  # As big as the pane's button, which shows the same picture and its hovered twin.
  qx_emoji_item(items/harbour/${name} 64x64 ${code} ${qx_harbour_light} --margin 8 --turn ${turn})
  qx_emoji_source(source ${code})
  qx_demo_asset(ui/tools/${name}_h.png artgen @OUT@ 64x64 emoji ${source} --outline FFE066 --width 3
    --margin 5 --turn ${turn})
  qx_demo_asset(cursor/tool_${name}.png artgen @OUT@ 48x48 emoji ${source} --margin 2)
endforeach()
# The plank: a loose board in the pane and in hand.
qx_demo_asset(items/harbour/plank.png artgen @OUT@ 64x64 object --shape plank --seed 5)
qx_demo_asset(ui/tools/plank_h.png artgen @OUT@ 64x64 object --shape plank --seed 5 --outline FFE066)
qx_demo_asset(cursor/tool_plank.png artgen @OUT@ 48x48 object --shape plank --seed 5)
# What the tools change: a wilted rose that flowers again, a plank across the gap, the door.
qx_emoji(scenes/harbour/plant_dry 64x80 1F940 ${qx_harbour_light} --margin 4)
qx_emoji_item(items/harbour/rose 64x80 1F339 ${qx_harbour_light} --margin 4)
qx_demo_asset(scenes/harbour/gap.png artgen @OUT@ 180x30 object --shape gap --seed 7)
qx_demo_asset(scenes/harbour/bridge.png artgen @OUT@ 180x30 object --shape bridge --seed 7)
# The boathouse's door: locked (a padlock on its lock), open onto the dark inside, and lit while hovered.
qx_demo_asset(scenes/harbour/door_locked.png artgen @OUT@ 90x150 object --shape door_locked --seed 9)
qx_demo_asset(scenes/harbour/door_open.png artgen @OUT@ 90x150 object --shape door_open --seed 9)
qx_demo_asset(scenes/harbour/door_glow.png artgen @OUT@ 90x150 object --shape door_glow --seed 9)
qx_emoji_item(items/harbour/letter 56x56 2709 ${qx_harbour_light} --margin 4 --turn 12)
# The tools pane along the right edge.
qx_demo_asset(ui/tools_pane.png artgen @OUT@ 72x580 panel --color D7C4A0 --border 7A5230 --radius 12)
# A wooden knock for a tool taken up, a splash of water, a key turning, a creaking door.
qx_demo_asset(audio/sfx/harbour/water.ogg ogggen --kind noise --seconds 0.6 --amplitude 0.2 --seed 5 @OUT@)
qx_demo_asset(audio/sfx/harbour/key.ogg ogggen --kind tone --freq 1568 --seconds 0.12 --amplitude 0.25 @OUT@)
qx_demo_asset(audio/sfx/harbour/plank.ogg ogggen --kind tone --freq 196 --seconds 0.25 --amplitude 0.35 @OUT@)
qx_demo_asset(audio/sfx/harbour/door.ogg ogggen --kind tone --freq 98 --seconds 0.8 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/music/harbour.ogg ogggen --kind tone --freq 196 --seconds 8 --amplitude 0.1 --loop @OUT@)
qx_demo_asset(audio/ambient/harbour.ogg ogggen --kind noise --seconds 6 --amplitude 0.04 --seed 17 --loop @OUT@)
