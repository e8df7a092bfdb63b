# The demo's generated assets, one qx_demo_asset call each.
qx_demo_asset(particles/textures/spark.png artgen @OUT@ 16x16 glow)
qx_demo_asset(particles/textures/glow.png artgen @OUT@ 32x32 glow)
qx_demo_asset(particles/textures/star.png artgen @OUT@ 24x24 glow --color FFFFE0 --rays 4)
qx_demo_asset(icons/particle_star.png artgen @OUT@ 64x64 glow --rays 4 --cells 2)
qx_demo_asset(atlases/manor.jpg imagegen @OUT@ 64x64 --pattern gradient)
qx_demo_asset(atlases/manor_a.png imagegen @OUT@ 64x64 --kind grey2)
qx_demo_asset(atlases/props.png imagegen @OUT@ 45x20 --kind rgba --pattern inverse)

# Vector fonts converted from the DejaVu outlines, with their licence. The
# per-character fallback "fonts/default.mvec" covers more scripts, and the
# symbols a player may type into a name (stars, suns, hearts, arrows).
set(qx_font_ranges "20-7E,A0-FF,2C6,2DC,200E-2027,202A-206F,20A0-20CF,2100-2183")
qx_demo_asset(fonts/arialBold.mvec fontgen --ranges ${qx_font_ranges}
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf @OUT@)
qx_demo_asset(fonts/default.mvec fontgen --ranges ${qx_font_ranges},100-24F,370-3FF,400-4FF,2190-21FF,2600-27BF
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf @OUT@)
qx_demo_asset(fonts/LICENSE-DejaVu.txt ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-dejavu-core/copyright @OUT@)
# The locations' things are drawn from the colour emoji font (SIL Open Font License).
qx_demo_asset(fonts/LICENSE-NotoColorEmoji.txt ${CMAKE_COMMAND} -E copy
  /usr/share/doc/fonts-noto-color-emoji/copyright @OUT@)

# Short clicks for the text fields, one per typed character.
foreach(n 1 2 3 4)
  qx_demo_asset(audio/sfx/sfx_typing_0${n}.ogg ogggen --kind noise --seconds 0.05 --amplitude 0.3 --seed ${n}
    @OUT@)
endforeach()
# Each area of the demo lists its own assets in assets-<area>.cmake.
file(GLOB qx_area_asset_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/assets-*.cmake)
foreach(list ${qx_area_asset_lists})
  include(${list})
endforeach()
