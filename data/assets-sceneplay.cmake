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
# The win message's parchment and its OK button (normal, pressed, hover).
qx_demo_asset(ui/infogamewin_back.png artgen @OUT@ 420x260 panel --color F3E2B8 --border 8A5A2B --radius 18)
qx_demo_asset(ui/infogamewin_ok.png artgen @OUT@ 120x48 panel --color 6B8E3A --border 3F5A1E --radius 12)
qx_demo_asset(ui/infogamewin_ok_down.png artgen @OUT@ 120x48 panel --color 4F6E28 --border 2F4A16 --radius 12)
qx_demo_asset(ui/infogamewin_ok_over.png artgen @OUT@ 120x48 panel --color 82A84C --border 3F5A1E --radius 12)
