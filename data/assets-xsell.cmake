# The "More games" screen (scripts/xsell.lua, xsell/xsell.xml): a painted
# picture of each game, stored as JPEG-2000.
qx_demo_asset(xsell/lantern_keeper.jp2 artgen @OUT@ 160x100 scene --seed 71 --palette night
  --props "U+1F3EE@56,18,48,64")
qx_demo_asset(xsell/tidewater_letters.jp2 artgen @OUT@ 160x100 scene --seed 72 --palette sea
  --props "U+2709@50,26,60,48,-12")
qx_demo_asset(xsell/glasshouse_garden.jp2 artgen @OUT@ 160x100 scene --seed 73 --palette garden
  --props "U+1F337@34,30,44,56 U+1F33B@82,24,48,62")
