# The menus' and dialogs' pictures and sounds.
qx_demo_asset(menu/background.jpg artgen @OUT@ 1024x768 scene --seed 7 --palette library)
qx_demo_asset(menu/title.png artgen @OUT@ 512x128 text --text "Quillmere" --size 90 --color F6D58E
  --outline 3A2410)
# Buttons in their normal, pressed and hover looks.
qx_demo_asset(menu/button.png artgen @OUT@ 240x56 panel --color F2DDB0 --border 7A4E22 --radius 14)
qx_demo_asset(menu/button_pressed.png artgen @OUT@ 240x56 panel --color D9B77A --border 5A3A1C --radius 14)
qx_demo_asset(menu/button_hover.png artgen @OUT@ 240x56 panel --color FFF0C8 --border A8682A --radius 14)
qx_demo_asset(menu/dbutton.png artgen @OUT@ 160x44 panel --color F2DDB0 --border 7A4E22 --radius 12)
qx_demo_asset(menu/dbutton_pressed.png artgen @OUT@ 160x44 panel --color D9B77A --border 5A3A1C --radius 12)
qx_demo_asset(menu/dbutton_hover.png artgen @OUT@ 160x44 panel --color FFF0C8 --border A8682A --radius 12)
# Dialog panes, the name field and the dimming shade.
qx_demo_asset(menu/panel.png artgen @OUT@ 512x350 panel --color FAF0DC --border 7A4E22 --radius 24)
qx_demo_asset(menu/tallpanel.png artgen @OUT@ 700x600 panel --color FAF0DC --border 7A4E22 --radius 28)
qx_demo_asset(menu/field.png artgen @OUT@ 320x52 panel --color FFFFFF --border B08A5A --radius 8)
qx_demo_asset(menu/shade.png imagegen @OUT@ 16x16 --kind rgba --pattern solid:000000FF)
# Volume sliders and the option switches. The rail's picture is stretched
# along the slider: a side that is a power of two fills its texture, so the
# stretch never reaches the texture's empty margin (a pale notch near the end).
qx_demo_asset(menu/slider_rail.png imagegen @OUT@ 16x16 --kind rgba --pattern solid:8A6A40FF)
qx_demo_asset(menu/slider_thumb.png artgen @OUT@ 24x32 panel --color 6A4424 --border 3A2410 --radius 6)
qx_demo_asset(menu/check_off.png artgen @OUT@ 36x36 panel --color FFFFFF --border 7A4E22 --radius 6)
qx_demo_asset(menu/check_on.png artgen @OUT@ 36x36 glyph --char U+2714 --color C27A1C --outline 5A3A10)
# The map's puzzle buttons: normal, pressed, hover, and not reached yet.
foreach(look normal:F2DDB0 pressed:D9B77A hover:FFF0C8 locked:B8B0A0)
  string(REPLACE ":" ";" parts ${look})
  list(GET parts 0 name)
  list(GET parts 1 colour)
  qx_demo_asset(menu/map_${name}.png artgen @OUT@ 120x90 panel --color ${colour} --border 7A4E22 --radius 16)
  # Each puzzle's button carries its sign: quarters, mosaic, tunes, shooting, tables,
  # traffic, card machine, dress-up, grid walk, letters.
  foreach(game Sudoku:25D4 mg09:25A6 simon:266B shooter:25CE mg06:2663 mg10:21C4 mg11:2328
               clothesmatch:2602 mg01:2637 mg02:270E)
    string(REPLACE ":" ";" gameparts ${game})
    list(GET gameparts 0 gamename)
    list(GET gameparts 1 sign)
    set(ink 6B3F20)
    if(name STREQUAL "locked")
      set(ink 8A8278)
    endif()
    qx_demo_asset(menu/map_${gamename}_${name}.png artgen @OUT@ 120x90 panel --color ${colour} --border 7A4E22
                  --radius 16 --char U+${sign} --ink ${ink})
  endforeach()
endforeach()

# A slow, soft menu tune and the button click.
qx_demo_asset(audio/music/menu.ogg ogggen --kind tone --freq 196 --seconds 8 --amplitude 0.12 --loop @OUT@)
qx_demo_asset(audio/sfx/button_click.ogg ogggen --kind tone --freq 880 --seconds 0.06 --amplitude 0.25 @OUT@)
qx_demo_asset(audio/sfx/options_test.ogg ogggen --kind tone --freq 660 --seconds 0.3 --amplitude 0.3 @OUT@)
# The keeper's compass rose on the main menu (menu/pictures.xml): a mesh of
# sixteen lit halves, with brass laid over it.
qx_demo_asset(menu/compass.mesh animgen mesh @OUT@ rose)
qx_demo_asset(menu/brass.png artgen @OUT@ 64x64 panel --color D9B45A --border D9B45A --radius 0)

set(qx_menus_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# The main menu's twinkling star (anims/menu_star.xml cuts its six frames).
qx_demo_asset(anims/menu_star.png artgen @OUT@ 36x36 glyph --char U+2726 --color F6D58E --outline 7A4E12 --frames 6
  --font ${qx_menus_font})
