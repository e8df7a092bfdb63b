# The game cursor's pictures: drawn pointers on the magenta key, and the
# circling arrow shown while a run of random clicks is punished.
set(qx_cursors_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
qx_demo_asset(cursor/cursor.png cursorgen @OUT@ arrow --size 32 --color FFF4D6)
qx_demo_asset(cursor/cursor_empty.png cursorgen @OUT@ empty --size 32)
qx_demo_asset(cursor/footsteps.png cursorgen @OUT@ footsteps --size 32)
qx_demo_asset(cursor/penalty.png artgen @OUT@ 48x48 glyph --char U+21BB --color F5C542 --outline 3A2410 --font ${qx_cursors_font})
