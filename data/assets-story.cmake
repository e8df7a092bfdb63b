# Pictures and sounds of the story screens: the shadow transition, the
# comics and cut-scenes, the diary.
qx_demo_asset(backgrounds/sh1.jpg imagegen @OUT@ 1024x768 --pattern solid:0C1020FF)
