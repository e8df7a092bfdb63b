# The game cursor's pictures: drawn pointers on the magenta key.
qx_demo_asset(cursor/cursor.png cursorgen @OUT@ arrow --size 32 --color FFF4D6)
qx_demo_asset(cursor/cursor_empty.png cursorgen @OUT@ empty --size 32)
qx_demo_asset(cursor/footsteps.png cursorgen @OUT@ footsteps --size 32)
