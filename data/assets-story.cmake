# Pictures and sounds of the story screens: the shadow transition, the
# comics and cut-scenes, the diary.
qx_demo_asset(backgrounds/sh1.jpg imagegen @OUT@ 1024x768 --pattern solid:0C1020FF)

# Comics of the first level: the coast, the manor panned across two tiles,
# the garden gate and the keeper's letter.
qx_demo_asset(splash/coast.jpg artgen @OUT@ 1024x768 scene --seed 11 --palette sea)
qx_demo_asset(splash/manor_left.jpg artgen @OUT@ 1024x768 scene --seed 12 --palette attic)
qx_demo_asset(splash/manor_right.jpg artgen @OUT@ 1024x768 scene --seed 13 --palette library)
qx_demo_asset(splash/gate.jpg artgen @OUT@ 1024x768 scene --seed 14 --palette garden)
qx_demo_asset(splash/letter.png artgen @OUT@ 360x260 panel --color F6EBD0 --border 8A6A40 --radius 10)
# Comics of the second level.
qx_demo_asset(splash/harbour.jpg artgen @OUT@ 1024x768 scene --seed 15 --palette harbour)
qx_demo_asset(splash/lighthouse.jpg artgen @OUT@ 1024x768 scene --seed 16 --palette lighthouse)
qx_demo_asset(comics/skip_normal.png artgen @OUT@ 140x44 panel --color 3A2A1ACC --border D9B77A --radius 10)
qx_demo_asset(comics/skip_pressed.png artgen @OUT@ 140x44 panel --color 20160ECC --border D9B77A --radius 10)
qx_demo_asset(comics/skip_hover.png artgen @OUT@ 140x44 panel --color 5A422ACC --border FFD98A --radius 10)

# The diary: a desk, the open book's frame (see-through, so the photo under
# it shows), the opaque left page with the text, the see-through right page
# that turns, and a grey and a colour photo of each location.
qx_demo_asset(diary/background.jpg artgen @OUT@ 1024x768 scene --seed 21 --palette paper)
qx_demo_asset(diary/spread.png artgen @OUT@ 1024x768 panel --color 00000000 --border 6A4A28 --radius 18)
qx_demo_asset(diary/left.png artgen @OUT@ 450x600 panel --color F4E8CC --border 8A6A40 --radius 12)
qx_demo_asset(diary/right.png artgen @OUT@ 450x600 panel --color F4E8CC30 --border 8A6A40 --radius 12)
foreach(place garden library attic)
  qx_demo_asset(diary/photo_${place}.jpg artgen @OUT@ 400x300 scene --seed 31 --palette night)
endforeach()
qx_demo_asset(diary/colour_garden.jpg artgen @OUT@ 400x300 scene --seed 32 --palette garden)
qx_demo_asset(diary/colour_library.jpg artgen @OUT@ 400x300 scene --seed 33 --palette library)
qx_demo_asset(diary/colour_attic.jpg artgen @OUT@ 400x300 scene --seed 34 --palette attic)

# Calm music for the comics and the diary, and the page turn.
qx_demo_asset(audio/music/comics.ogg ogggen --kind tone --freq 220 --seconds 8 --amplitude 0.12 --loop @OUT@)
qx_demo_asset(audio/music/diary.ogg ogggen --kind tone --freq 196 --seconds 8 --amplitude 0.1 --loop @OUT@)
qx_demo_asset(audio/sfx/page_turn.ogg ogggen --kind noise --seconds 0.35 --amplitude 0.15 --seed 7 @OUT@)
