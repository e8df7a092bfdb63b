# The lighthouse: its painted evening coast with a boat and gulls, a rock in
# front of the scales, the things to find and many that are not, all in the
# evening's warm light; slow low music and the sound of the surf.
set(qx_lighthouse_light F0B89070)
# Storm clouds the two bolts strike from, a boat, gulls and a boulder.
string(JOIN " " qx_lighthouse_props U+26F5@690,250,120,120 U+1F54A@820,120,56,56,10 U+1F54A@420,200,44,44,-10
  U+1FAA8@20,330,180,120 U+2601@110,40,150,100 U+2601@500,96,140,94)
# The keeper's jetty at the right, its bell on a gallows post, and shadows on the sand under
# the things that stay (a found thing leaves none behind).
string(JOIN " " qx_lighthouse_fixtures post:586,452,12,80 post:700,452,12,76 post:814,452,12,72 post:930,452,12,68
  beam:566,440,400,22 post:904,244,14,200 beam:840,240,84,12 peg:874,250
  shadow:40,574,56 shadow:340,594,56 shadow:470,600,64)
qx_demo_asset(scenes/lighthouse/back.jpg artgen @OUT@ 1024x620 scene --seed 41 --palette lighthouse --light ${qx_lighthouse_light}
  --fixtures ${qx_lighthouse_fixtures} --props ${qx_lighthouse_props}
  --scatter "U+1FAA8,U+1FAB8,U+1F33E@0,560,1024,620,12,20,34")
qx_emoji(scenes/lighthouse/rock 96x64 1FAA8 ${qx_lighthouse_light} --margin 1)
# The lamp lit, centred on the painted lamp (at 307,64 of the scene), which stands dark.
qx_demo_asset(scenes/lighthouse/lamp_lit.png artgen @OUT@ 296x128 object --shape lamp_lit)
# name, code point, turn
set(qx_lighthouse_items
  telescope 1F52D -20  compass 1F9ED 0  gear 2699 15  flag 1F6A9 0  bell 1F514 -10  scales 2696 0  hammer 1F528 40)
while(qx_lighthouse_items)
  list(POP_FRONT qx_lighthouse_items name char turn)
  qx_emoji_item(items/lighthouse/${name} 56x56 ${char} ${qx_lighthouse_light} --margin 4 --turn ${turn})
endwhile()
qx_emoji_pair(items/lighthouse/crab 52x52 1F980 ${qx_lighthouse_light} -10 20)
qx_emoji_pair(items/lighthouse/bolt 52x52 26A1 ${qx_lighthouse_light} 10 -15)
qx_emoji_list(decoys/lighthouse ${qx_lighthouse_light}
  fish:48x48:1F41F:20 turtle:56x56:1F422 whale:72x72:1F433 dolphin:60x60:1F42C:-15 canoe:72x72:1F6F6
  lantern:52x52:1F3EE extinguisher:52x52:1F9EF bucket:48x48:1FAA3 toolbox:56x56:1F9F0 knot:52x52:1FAA2
  seal:64x64:1F9AD coral:52x52:1FAB8 shell:44x44:1F41A:30 anchor:56x56:2693:-20 octopus:52x52:1F419)
qx_demo_asset(audio/music/lighthouse.ogg ogggen --kind tone --freq 164.8 --seconds 8 --amplitude 0.12 --loop @OUT@)
qx_demo_asset(audio/ambient/lighthouse.ogg ogggen --kind noise --seconds 6 --amplitude 0.05 --seed 13 --loop @OUT@)
