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
