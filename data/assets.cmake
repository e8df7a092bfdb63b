# The demo's generated assets, one qx_demo_asset call each.
qx_demo_asset(particles/textures/spark.png imagegen @OUT@ 16x16 --kind rgba --pattern solid:FFFFFFFF)
qx_demo_asset(particles/textures/glow.png imagegen @OUT@ 32x32 --kind rgba --pattern gradient)
qx_demo_asset(particles/textures/star.png imagegen @OUT@ 24x24 --kind rgba --pattern solid:FFFFE0FF)
