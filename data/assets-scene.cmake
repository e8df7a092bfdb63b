# Pictures and sounds of the hidden-object scene: the garden's and the
# library's backgrounds, hidden things and decoys, the list pane, the hint
# button, the menu button, and the scene's sounds.
set(qx_scene_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# The garden in the afternoon sun: the manor's cottage, the fountain and an
# old tree painted in; the things to find and many that are not, all in the
# same warm light; a fern and a sheaf of grass in front of two of them.
set(qx_garden_light FFF0D058)
string(JOIN " " qx_garden_props U+1F3E1@20,190,240,170 U+26F2@400,150,210,210 U+1F333@740,20,300,340
  U+1F332@300,210,90,150 U+1F33C@290,330,40,40 U+1F338@660,340,36,36 U+1F33C@980,360,36,36
  U+1F338@40,350,34,34)
qx_demo_asset(scenes/garden/back.jpg artgen @OUT@ 1024x620 scene --seed 11 --palette garden --light ${qx_garden_light}
  --props ${qx_garden_props}
  --scatter "U+1F33F,U+1F331,U+1F33C,U+1F343,U+1F338@0,350,1024,620,80,20,38")
qx_emoji_list(scenes/garden ${qx_garden_light} bush:110x90:1F33F grass:64x80:1F33E)
foreach(item "umbrella;2602;-12" "tulip;1F337;8" "shamrock;2618;0" "scissors;2702;20" "snail;1F40C;0" "kite;1FA81;-8")
  list(GET item 0 name)
  list(GET item 1 code)
  list(GET item 2 turn)
  qx_emoji_item(items/${name} 56x56 ${code} ${qx_garden_light} --margin 4 --turn ${turn})
endforeach()
# Pairs: each half its own picture, one silhouette for both.
qx_emoji_pair(items/ladybird 48x48 1F41E ${qx_garden_light} 25 -40)
qx_emoji_pair(items/butterfly 56x56 1F98B ${qx_garden_light} -10 15 --mirror 1)
qx_emoji_list(decoys/garden ${qx_garden_light}
  mushroom:48x48:1F344 bee:36x36:1F41D:-20 apple:40x40:1F34E carrot:52x52:1F955:35 frog:48x48:1F438
  nest:60x60:1FABA gloves:48x48:1F9E4:-15 basket:60x60:1F9FA bird:44x44:1F426 strawberry:36x36:1F353
  hedgehog:56x56:1F994 chestnut:32x32:1F330 leaves:44x44:1F342:30 pot:56x56:1FAB4 pear:40x40:1F350:-10
  worm:40x40:1FAB1 stone:48x48:1FAA8 hat:56x56:1F452:10)
# The coins that lie in several locations.
qx_emoji(items/coin 30x30 1FA99 FFFFFF00 --margin 1)
qx_demo_asset(ui/scene_pane.png artgen @OUT@ 1024x148 panel --color E9D8B0 --border 7A5230 --radius 14)
# Plain black: the overlay stretches it over the screen, so a panel's bevel
# and highlight line would show as a light band across the scene.
qx_demo_asset(ui/shadow.png imagegen @OUT@ 16x16 --kind rgba --pattern solid:000000FF)
qx_demo_asset(ui/hint_fill.png artgen @OUT@ 100x100 panel --color F7DC6F --border 9A7D0A --radius 50 --alpha 0.2)
qx_demo_asset(ui/hint_n.png artgen @OUT@ 100x100 glyph --char U+2605 --color C27A1C --outline 5A3A10 --font ${qx_scene_font})
qx_demo_asset(ui/hint_p.png artgen @OUT@ 100x100 glyph --char U+2605 --color 9A5B10 --outline 5A3A10 --font ${qx_scene_font})
qx_demo_asset(ui/hint_h.png artgen @OUT@ 100x100 glyph --char U+2605 --color E0962A --outline 5A3A10 --font ${qx_scene_font})
qx_demo_asset(ui/menu_n.png artgen @OUT@ 110x44 panel --color 8A5A2B --border 4A2E12 --radius 10)
qx_demo_asset(ui/menu_p.png artgen @OUT@ 110x44 panel --color 6E4420 --border 4A2E12 --radius 10)
qx_demo_asset(ui/menu_h.png artgen @OUT@ 110x44 panel --color A8743E --border 4A2E12 --radius 10)
# The scene's sounds that the playing side does not make itself.
qx_demo_asset(audio/sfx/shot.ogg ogggen --kind noise --seconds 0.12 --amplitude 0.35 --seed 3 @OUT@)
qx_demo_asset(audio/sfx/coin_finding.ogg ogggen --kind tone --freq 1760 --seconds 0.2 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/coin_placing.ogg ogggen --kind tone --freq 1175 --seconds 0.2 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/hint.ogg ogggen --kind tone --freq 988 --seconds 0.4 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/hint_show.ogg ogggen --kind tone --freq 1319 --seconds 0.3 --amplitude 0.25 @OUT@)
qx_demo_asset(audio/sfx/artifact_finding.ogg ogggen --kind tone --freq 784 --seconds 0.5 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/artifact_placing.ogg ogggen --kind tone --freq 659 --seconds 0.4 --amplitude 0.3 @OUT@)
qx_demo_asset(audio/sfx/tools.ogg ogggen --kind tone --freq 587 --seconds 0.3 --amplitude 0.3 @OUT@)
# Calm low tones for the two locations, and soft air as their ambience.
qx_demo_asset(audio/music/garden.ogg ogggen --kind tone --freq 196 --seconds 8 --amplitude 0.12 --loop @OUT@)
qx_demo_asset(audio/music/library.ogg ogggen --kind tone --freq 174.6 --seconds 8 --amplitude 0.12 --loop @OUT@)
qx_demo_asset(audio/ambient/garden.ogg ogggen --kind noise --seconds 6 --amplitude 0.04 --seed 5 --loop @OUT@)
qx_demo_asset(audio/ambient/library.ogg ogggen --kind noise --seconds 6 --amplitude 0.03 --seed 9 --loop @OUT@)

# Sounds of playing a hidden-object scene.
# A bright short chime when an item is found, a soft fall as it leaves the list.
qx_demo_asset(audio/sfx/item_finding.ogg ogggen --kind tone --freq 1320 --seconds 0.35 --amplitude 0.35 @OUT@)
qx_demo_asset(audio/sfx/item_obliterating.ogg ogggen --kind tone --freq 880 --seconds 0.25 --amplitude 0.25 @OUT@)
# A low buzz for a click on nothing worth finding; a softer one in pair lists.
qx_demo_asset(audio/sfx/item_wrong.ogg ogggen --kind tone --freq 110 --seconds 0.3 --amplitude 0.4 @OUT@)
qx_demo_asset(audio/sfx/wrong.ogg ogggen --kind tone --freq 147 --seconds 0.2 --amplitude 0.3 @OUT@)
# A long warm tone when the location is won.
qx_demo_asset(audio/sfx/level_complete.ogg ogggen --kind tone --freq 523 --seconds 1.2 --amplitude 0.35 @OUT@)
# The pen scratching while a list entry writes itself.
qx_demo_asset(audio/sfx/list_typing.ogg ogggen --kind noise --seconds 0.5 --amplitude 0.12 --seed 7 --loop @OUT@)
