# The tutorial's panel: a parchment card, its buttons in three states, the
# guide's portrait and a soft chime for each step.
qx_demo_asset(ui/tutor_panel.png artgen @OUT@ 400x180 panel --color FAF0DC --border 7A4E22 --radius 18 --alpha 0.94)
qx_demo_asset(ui/tutor_button_n.png artgen @OUT@ 100x34 panel --color 8A5A2B --border 4A2E12 --radius 10)
qx_demo_asset(ui/tutor_button_p.png artgen @OUT@ 100x34 panel --color 6A4220 --border 3A220C --radius 10)
qx_demo_asset(ui/tutor_button_h.png artgen @OUT@ 100x34 panel --color A8703A --border 4A2E12 --radius 10)
qx_demo_asset(ui/tutor_guide.png artgen @OUT@ 90x110 glyph --char U+263A --color E8B04A --outline 5A3A10)
qx_demo_asset(audio/sfx/tutor_step.ogg ogggen --kind tone --freq 784 --seconds 0.35 --amplitude 0.15 @OUT@)
