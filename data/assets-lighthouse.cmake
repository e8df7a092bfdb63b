# The lighthouse: its painted evening coast, a rock in front of the scales,
# hidden things drawn from DejaVu symbols (with their dark silhouettes for the
# list), slow low music and the sound of the surf.
set(qx_lighthouse_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
qx_demo_asset(scenes/lighthouse/back.jpg artgen @OUT@ 1024x620 scene --seed 41 --palette lighthouse)
qx_demo_asset(scenes/lighthouse/rock.png artgen @OUT@ 90x40 panel --color 4E4A44 --border 2B2824 --radius 16)
# name, code point, colour
set(qx_lighthouse_items
  wheel 2638 8E5A2A  sun 263C F4D03F  gear 2699 95A5A6  flag 2691 C0392B  rook 265C 2C3E50
  scales 2696 B7950B  hammer 2692 6D4C41  moon_a 263D F9E79F  moon_b 263D F9E79F
  bolt_a 26A1 F1C40F  bolt_b 26A1 F1C40F)
while(qx_lighthouse_items)
  list(POP_FRONT qx_lighthouse_items name char color)
  qx_demo_asset(items/${name}.png artgen @OUT@ 64x64 glyph --char U+${char} --color ${color} --outline FFF8E7
    --font ${qx_lighthouse_font})
  string(REGEX REPLACE "_[ab]$" "" shadow ${name})
  qx_demo_asset(items/${shadow}_s.png artgen @OUT@ 64x64 glyph --char U+${char} --color 3A3026
    --font ${qx_lighthouse_font})
endwhile()
qx_demo_asset(audio/music/lighthouse.ogg ogggen --kind tone --freq 164.8 --seconds 8 --amplitude 0.12 --loop @OUT@)
qx_demo_asset(audio/ambient/lighthouse.ogg ogggen --kind noise --seconds 6 --amplitude 0.05 --seed 13 --loop @OUT@)
