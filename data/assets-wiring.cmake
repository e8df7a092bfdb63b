# The game cursor's pictures: drawn pointers on the magenta key.
qx_demo_asset(cursor/cursor.png cursorgen @OUT@ arrow --size 32 --color FFF4D6)
qx_demo_asset(cursor/cursor_empty.png cursorgen @OUT@ empty --size 32)
qx_demo_asset(cursor/footsteps.png cursorgen @OUT@ footsteps --size 32)

# The quit question: its panel and the pictures of its two buttons.
qx_demo_asset(ui/quitverify_back.png artgen @OUT@ 440x210 panel --color F3E2B8 --border 8A5A2B --radius 18)
qx_demo_asset(ui/quitverify_button.png artgen @OUT@ 130x44 panel --color 6B8E3A --border 3F5A1E --radius 12)
qx_demo_asset(ui/quitverify_button_down.png artgen @OUT@ 130x44 panel --color 4F6E28 --border 2F4A16 --radius 12)
qx_demo_asset(ui/quitverify_button_over.png artgen @OUT@ 130x44 panel --color 82A84C --border 3F5A1E --radius 12)
