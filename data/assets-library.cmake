# The library by lamplight: bookcases, a sofa and the clock on the shelf that
# stopped; the things to find and many that are not; a pile of books and a
# vase in front of two of them.
set(qx_library_light FFD8A060)
# Loose books lie on the shelves in front of the rows.
string(JOIN " " qx_library_props U+1F570@486,0,54,54 U+1F6CB@730,380,240,200 U+1FA91@330,400,110,150
  U+1F4DA@980,400,44,44 U+1F4D5@290,121,26,26 U+1F4D7@560,121,28,28,80 U+1F4D8@400,215,26,26
  U+1F4D9@900,215,26,26,-70 U+1F4D5@80,309,26,26,-12 U+1F4D8@880,309,26,26 U+1F4D7@240,402,26,26
  U+1F4D9@470,402,26,26 U+1F4D5@840,402,26,26,8)
qx_demo_asset(scenes/library/back.jpg artgen @OUT@ 1024x620 scene --seed 23 --palette library --light ${qx_library_light}
  --props ${qx_library_props}
  --scatter "U+1F4C4,U+1F4C3,U+1F4D2@0,450,1024,620,14,26,40")
qx_emoji_list(scenes/library ${qx_library_light} books:96x72:1F4DA vase:64x84:1F3FA)
foreach(item "telephone;260E;0" "envelope;2709;-10" "pencil;270F;30" "magnifier;1F50D;-15" "cup;2615;0"
        "hourglass;231B;8")
  list(GET item 0 name)
  list(GET item 1 code)
  list(GET item 2 turn)
  qx_emoji_item(items/${name} 56x56 ${code} ${qx_library_light} --margin 4 --turn ${turn})
endforeach()
qx_emoji_pair(items/candle 56x56 1F56F ${qx_library_light} 0 12)
qx_emoji_pair(items/note 48x48 1F3B5 ${qx_library_light} -8 14)
qx_emoji_list(decoys/library ${qx_library_light}
  scroll:56x56:1F4DC pen:48x48:1F58B:20 feather:52x52:1FAB6:-25 clip:32x32:1F4CE:40 map:60x60:1F5FA
  compass:48x48:1F9ED bell:44x44:1F514:-10 violin:64x64:1F3BB:-30 glasses:48x48:1F453 hat:56x56:1F3A9
  picture:60x60:1F5BC book_red:44x44:1F4D5:-12 book_green:40x40:1F4D7:80 book_blue:44x44:1F4D8:6
  book_orange:40x40:1F4D9:-70 bulb:40x40:1F4A1:15 teddy:56x56:1F9F8 globe:60x60:1F30D cards:52x52:1F5C3
  die:32x32:1F3B2:20)

set(qx_library_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# The library's tall window between two shelves: its frame, the sky and two
# layers of clouds drifting past.
qx_demo_asset(scenes/library/window_frame.png artgen @OUT@ 64x372 panel --color 00000000 --border 4A2E12 --radius 26)
qx_demo_asset(scenes/library/window_sky.png artgen @OUT@ 52x360 panel --color 9CCBEA --border 9CCBEA --radius 0)
qx_demo_asset(scenes/library/clouds.png artgen @OUT@ 150x360 glyph --char U+2601 --color FFFFFF --outline E4EEF6 --font ${qx_library_font})
qx_demo_asset(scenes/library/clouds_far.png artgen @OUT@ 110x200 glyph --char U+2601 --color F2F6FA --outline D6E2EC --font ${qx_library_font})
# A distant church bell, now and then.
qx_demo_asset(audio/ambient/library_bell.ogg ogggen --kind chords --seconds 4 --amplitude 0.2
  --chords 392,494,587/330,415,494 @OUT@)
# The oil lamp's glow, six frames that pulse (anims/library_lamp.xml cuts them).
qx_demo_asset(anims/library_lamp.png artgen @OUT@ 72x72 emoji --char U+1FA94 --frames 6 --margin 4)
# Brass ornaments on the shelves, packed in one atlas picture (atlases/library.xml).
qx_demo_asset(atlases/library_ornaments.png artgen @OUT@ 48x48 glyph --char U+2766 --color C9A227 --outline 5A3A10 --frames 3
  --font ${qx_library_font})
# The secret drawer (the list's last entry), a drawer front with a brass knob,
# and the brass letters of the word list.
qx_demo_asset(items/secret_drawer.png artgen @OUT@ 96x36 panel --color 6B3A1E --border D9B77A --radius 6
  --char U+25CF --ink D9B77A --outline 5A3A10)
foreach(letter a t1 t2 i c)
  string(SUBSTRING ${letter} 0 1 first)
  string(TOUPPER ${first} upper)
  # A thing to find: a click anywhere within the letter's outline takes it (the inside of the C too).
  qx_demo_asset(items/tile_${letter}.png artgen @OUT@ 56x56 text --text ${upper} --size 48 --color C9A227
    --outline 4A2E12 --font /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf --hitfill 1)
endforeach()
# The shape hint's mount in the list pane.
qx_demo_asset(ui/shape_back.png artgen @OUT@ 64x64 panel --color F6EBD0 --border 8A6A40 --radius 10)
# The cut-scene of the secret drawer.
qx_demo_asset(splash/library_drawer_back.jpg artgen @OUT@ 500x350 scene --seed 41 --palette library)
qx_demo_asset(splash/library_drawer.png artgen @OUT@ 300x110 panel --color 7B4A26 --border D9B77A --radius 8)
qx_demo_asset(splash/library_note.png artgen @OUT@ 280x170 panel --color F6EBD0 --border 8A6A40 --radius 10)
# A soft mote of dust (particles/library.xml).
qx_demo_asset(particles/textures/mote.png artgen @OUT@ 16x16 glyph --char U+25CF --color FFFFFF --font ${qx_library_font})
