# Pictures and sounds that bring the rest of the framework into the demo: the
# mini-games' music, the library's moving parts (its cut-scene, the clouds
# past its window, the ticking clock, the candle), the click penalty's
# cursor and the main menu's animated pictures.
set(qx_reach_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

# Slow, quiet chord progressions for the mini-games; one is drawn per game.
qx_demo_asset(audio/music/minigame_calm.ogg ogggen --kind chords --seconds 16 --amplitude 0.16 --loop
  --chords 220,262,330/175,220,262/196,262,330/196,247,294 @OUT@)
qx_demo_asset(audio/music/minigame_dusk.ogg ogggen --kind chords --seconds 20 --amplitude 0.15 --loop
  --chords 147,185,220/123,147,185/196,247,294/165,208,247/147,185,220 @OUT@)

# The library's tall window between two shelves: its frame, the sky and two
# layers of clouds drifting past.
qx_demo_asset(scenes/library/window_frame.png artgen @OUT@ 64x372 panel --color 00000000 --border 4A2E12 --radius 26)
qx_demo_asset(scenes/library/window_sky.png artgen @OUT@ 52x360 panel --color 9CCBEA --border 9CCBEA --radius 0)
qx_demo_asset(scenes/library/clouds.png artgen @OUT@ 150x360 glyph --char U+2601 --color FFFFFF --outline E4EEF6 --font ${qx_reach_font})
qx_demo_asset(scenes/library/clouds_far.png artgen @OUT@ 110x200 glyph --char U+2601 --color F2F6FA --outline D6E2EC --font ${qx_reach_font})
# A distant church bell, now and then.
qx_demo_asset(audio/ambient/library_bell.ogg ogggen --kind chords --seconds 4 --amplitude 0.2
  --chords 392,494,587/330,415,494 @OUT@)
# The oil lamp's glow, six frames that pulse (anims/library_lamp.xml cuts them).
qx_demo_asset(anims/library_lamp.png artgen @OUT@ 72x72 emoji --char U+1FA94 --frames 6 --margin 4)
# Brass ornaments on the shelves, packed in one atlas picture (atlases/library.xml).
qx_demo_asset(atlases/library_ornaments.png artgen @OUT@ 48x48 glyph --char U+2766 --color C9A227 --outline 5A3A10 --frames 3
  --font ${qx_reach_font})
# The secret drawer (the list's last entry) and the brass letters of the word list.
qx_demo_asset(items/secret_drawer.png artgen @OUT@ 96x36 panel --color 6B3A1E --border D9B77A --radius 6)
foreach(letter a t1 t2 i c)
  string(SUBSTRING ${letter} 0 1 first)
  string(TOUPPER ${first} upper)
  qx_demo_asset(items/tile_${letter}.png artgen @OUT@ 56x56 text --text ${upper} --size 48 --color C9A227
    --outline 4A2E12 --font /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf)
endforeach()
# The shape hint's mount in the list pane.
qx_demo_asset(ui/shape_back.png artgen @OUT@ 64x64 panel --color F6EBD0 --border 8A6A40 --radius 10)
# The cut-scene of the secret drawer.
qx_demo_asset(splash/library_drawer_back.jpg artgen @OUT@ 500x350 scene --seed 41 --palette library)
qx_demo_asset(splash/library_drawer.png artgen @OUT@ 300x110 panel --color 7B4A26 --border D9B77A --radius 8)
qx_demo_asset(splash/library_note.png artgen @OUT@ 280x170 panel --color F6EBD0 --border 8A6A40 --radius 10)
# The cursor while a run of random clicks is punished.
qx_demo_asset(cursor/penalty.png artgen @OUT@ 48x48 glyph --char U+21BB --color F5C542 --outline 3A2410 --font ${qx_reach_font})
# The glint's star (scripts/hint.ini, section "glint").
qx_demo_asset(particles/textures/glint.png artgen @OUT@ 32x32 glyph --char U+2726 --color FFFFFF --font ${qx_reach_font})
# The main menu's twinkling star (anims/menu_star.xml cuts its six frames).
qx_demo_asset(anims/menu_star.png artgen @OUT@ 36x36 glyph --char U+2726 --color F6D58E --outline 7A4E12 --frames 6
  --font ${qx_reach_font})
# The hedge maze's own tune: minor chords, a little uneasy (scripts/minigame.xml, MG01Window).
qx_demo_asset(audio/music/minigame_maze.ogg ogggen --kind chords --seconds 16 --amplitude 0.15 --loop
  --chords 147,175,220/131,165,196/117,147,175/139,165,208 @OUT@)
# A soft mote of dust (particles/library.xml).
qx_demo_asset(particles/textures/mote.png artgen @OUT@ 16x16 glyph --char U+25CF --color FFFFFF --font ${qx_reach_font})
