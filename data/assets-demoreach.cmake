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
