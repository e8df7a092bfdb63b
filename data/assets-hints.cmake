# The found envelope's card: the envelope above its caption (drawn into it in play
# from y 150), and the keeper's letter.
qx_demo_asset(infos/envelope_card.png artgen @OUT@ 300x220 panel --color F6EBD0 --border 8A5A2B --radius 14
  --emoji U+2709 --emojibox 80,6,140,140)
# The keeper's letter card: its text (levels/library.xml) above a sketch of where the next note waits.
qx_demo_asset(ui/keeper_letter.png artgen @OUT@ 420x320 letter --sketch stairs --seed 9)

set(qx_hints_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# The glint's star (scripts/hint.ini, section "glint").
qx_demo_asset(particles/textures/glint.png artgen @OUT@ 32x32 glyph --char U+2726 --color FFFFFF --font ${qx_hints_font})
