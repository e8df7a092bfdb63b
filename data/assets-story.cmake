# Pictures and sounds of the story screens: the shadow transition, the
# comics and cut-scenes, the diary.
qx_demo_asset(backgrounds/sh1.jpg imagegen @OUT@ 1024x768 --pattern solid:0C1020FF)

# Comics of the first level: the coast, the manor panned across two tiles,
# the garden and the keeper's letter.
qx_demo_asset(splash/coast.jpg artgen @OUT@ 1024x768 scene --seed 11 --palette sea)
qx_demo_asset(splash/manor_left.jpg artgen @OUT@ 1024x768 scene --seed 12 --palette attic)
qx_demo_asset(splash/manor_right.jpg artgen @OUT@ 1024x768 scene --seed 13 --palette library)
qx_demo_asset(splash/gate.jpg artgen @OUT@ 1024x768 scene --seed 14 --palette garden)
# The letter: plain folded paper; its greeting and lines are a label of splash/level1.xml.
qx_demo_asset(splash/letter.png artgen @OUT@ 360x260 letter --seed 5)
# Comics of the second level.
qx_demo_asset(splash/harbour.jpg artgen @OUT@ 1024x768 scene --seed 15 --palette harbour)
qx_demo_asset(splash/lighthouse.jpg artgen @OUT@ 1024x768 scene --seed 16 --palette lighthouse)
qx_demo_asset(comics/skip_normal.png artgen @OUT@ 140x44 panel --color 3A2A1ACC --border D9B77A --radius 10)
qx_demo_asset(comics/skip_pressed.png artgen @OUT@ 140x44 panel --color 20160ECC --border D9B77A --radius 10)
qx_demo_asset(comics/skip_hover.png artgen @OUT@ 140x44 panel --color 5A422ACC --border FFD98A --radius 10)

# The diary: a wooden desk, the open book on its leather cover (the photo
# shows through the window cut in its right page), the left page on its own
# (the page text is written into it) and the right page on its own (it turns,
# carrying the last photo in its window). All three come from one layout,
# which scripts/diarywin.lua (the pages' places) and diary/pages.xml (the
# window's place, ImgParam) repeat. Each location's photo is its own scene
# picture in an old print's sepia, and in colour for the entry effect.
set(qx_book_layout --left 60,70,450,600 --right 514,70,450,600 --window 549,160,380,285)
qx_demo_asset(diary/background.jpg artgen @OUT@ 1024x768 book --part desk --seed 21)
qx_demo_asset(diary/spread.png artgen @OUT@ 1024x768 book --part spread ${qx_book_layout} --seed 21)
qx_demo_asset(diary/left.png artgen @OUT@ 450x600 book --part left ${qx_book_layout} --seed 21)
qx_demo_asset(diary/right.png artgen @OUT@ 450x600 book --part right ${qx_book_layout} --seed 21)
foreach(place garden library attic harbour lighthouse)
  set(scene ${QX_DEMO_DIR}/scenes/${place}/back.jpg)
  qx_demo_asset(diary/photo_${place}.jpg artgen @OUT@ 380x285 photo --from ${scene} --tone sepia)
  qx_demo_asset(diary/colour_${place}.jpg artgen @OUT@ 380x285 photo --from ${scene} --tone colour)
  # Made from the scene's picture (a tree that copies its assets has no such step).
  if(NOT QX_DEMO_ASSETS_FROM)
    foreach(kind photo colour)
      add_custom_command(OUTPUT ${QX_DEMO_DIR}/diary/${kind}_${place}.jpg APPEND DEPENDS ${scene})
    endforeach()
  endif()
endforeach()

# Calm music for the comics and the diary, and the page turn.
qx_demo_asset(audio/music/comics.ogg ogggen --kind tone --freq 220 --seconds 8 --amplitude 0.12 --loop @OUT@)
qx_demo_asset(audio/music/diary.ogg ogggen --kind tone --freq 196 --seconds 8 --amplitude 0.1 --loop @OUT@)
qx_demo_asset(audio/sfx/page_turn.ogg ogggen --kind noise --seconds 0.35 --amplitude 0.15 --seed 7 @OUT@)
