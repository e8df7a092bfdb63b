#pragma once
// The fonts the layout and drawing tests use, with metrics chosen so that
// positions come out as round numbers.
//
// "test.mvec": 'W' reaches 80 units up, 'g' 20 down, so a line at size 25 has
// a scale of exactly 0.8 quarter pixels per unit and every glyph (advance 25,
// ink 0..25) is 5 pixels wide. 'f' overhangs: advance 25, ink to 30. It lacks
// U+00E9 and U+03A9. "fonts/default.mvec" has U+00E9 (advance 50) besides
// ASCII; no font has U+03A9.

#include <vector>

#include "core/files/packfile.h"
#include "core/text/fontcache.h"
#include "tests/core/text/fonttesting.h"

inline std::vector<TestGlyph> StandardTestGlyphs(float advance) {
  std::vector<TestGlyph> glyphs;
  for (uint32_t c = 32; c < 127; ++c) {
    float width = advance, top = 60, depth = 0;
    if (c == 'W') top = 80;
    if (c == 'g') depth = 20;
    if (c == 'f') width = advance + 5;
    if (c == ' ') {
      glyphs.push_back({c, 0, 0, 0, 0, int16_t(advance * 128), ProgramBuilder().End().bytes});
      continue;
    }
    glyphs.push_back(BoxGlyph(c, width, top, depth, advance));
  }
  glyphs.push_back(BoxGlyph(0xAD, advance, 30, -20, advance));
  return glyphs;
}

// Registers the two fonts as memory files; the caller empties the font
// cache and the file layer afterwards.
inline void InstallTestFonts() {
  static const std::vector<uint8_t> test = BuildFont(StandardTestGlyphs(25));
  static const std::vector<uint8_t> fallback = [] {
    std::vector<TestGlyph> glyphs = StandardTestGlyphs(50);
    glyphs.push_back(BoxGlyph(0xE9, 50, 60, 0, 50));
    return BuildFont(glyphs);
  }();
  RegisterMemoryFile("test.mvec", test.data(), test.size());
  RegisterMemoryFile("fonts/default.mvec", fallback.data(), fallback.size());
}
