# The demo game's vector fonts, converted from the DejaVu outlines into
# build/data/fonts/ with the DejaVu licence beside them.
set(qx_dejavu_dir /usr/share/fonts/truetype/dejavu)
set(qx_font_dir ${CMAKE_BINARY_DIR}/data/fonts)
set(qx_font_common_ranges "20-7E,A0-FF,2C6,2DC,200E-2027,202A-206F,20A0-20CF,2100-2183")
set(qx_demo_fonts)

# qx_demo_font(<output name> <source ttf> <ranges>)
function(qx_demo_font name source ranges)
  set(out ${qx_font_dir}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${qx_font_dir}
    COMMAND fontgen --ranges ${ranges} ${qx_dejavu_dir}/${source} ${out}
    DEPENDS fontgen ${qx_dejavu_dir}/${source}
    COMMENT "Converting ${source} into fonts/${name}"
    VERBATIM)
  set(qx_demo_fonts ${qx_demo_fonts} ${out} PARENT_SCOPE)
endfunction()

qx_demo_font(arialBold.mvec DejaVuSans-Bold.ttf "${qx_font_common_ranges}")
# The per-character fallback: a wider coverage than the game's fonts.
qx_demo_font(default.mvec DejaVuSans.ttf "${qx_font_common_ranges},100-17F,370-3FF,400-4FF")

add_custom_command(OUTPUT ${qx_font_dir}/LICENSE-DejaVu.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${qx_font_dir}
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-dejavu-core/copyright ${qx_font_dir}/LICENSE-DejaVu.txt
  VERBATIM)
add_custom_target(demo_fonts ALL DEPENDS ${qx_demo_fonts} ${qx_font_dir}/LICENSE-DejaVu.txt)
