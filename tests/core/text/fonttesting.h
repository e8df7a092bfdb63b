#pragma once
// Small MVC4 images built in memory, and the generated demo fonts.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/core/files/logcapture.h"

// One glyph of a hand-made font; coordinates in stored units (font units x 128).
struct TestGlyph {
  uint32_t code;
  int16_t minX, maxX, minY, maxY, advance;
  std::vector<uint8_t> program;
};

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Program builder: Move/Line/Curve take font units (stored x 128).
class ProgramBuilder {
 public:
  ProgramBuilder& Op(uint8_t op) {
    bytes.push_back(op);
    return *this;
  }
  ProgramBuilder& Style(uint8_t op, uint8_t style) { return Op(op).Op(style); }
  ProgramBuilder& Move(float x, float y) { return Op(4).Point(x, y); }
  ProgramBuilder& Line(float x, float y) { return Op(5).Point(x, y); }
  ProgramBuilder& Curve(float cx, float cy, float x, float y) { return Op(6).Point(cx, cy).Point(x, y); }
  ProgramBuilder& End() { return Op(8); }
  // A closed rectangle outline, filled with style 1 when it is the first.
  ProgramBuilder& Rect(float l, float t, float r, float b, bool first = true) {
    Move(l, t);
    if (first) Style(2, 1);
    return Line(r, t).Line(r, b).Line(l, b).Line(l, t);
  }
  std::vector<uint8_t> bytes;

 private:
  ProgramBuilder& Point(float x, float y) {
    PutLe(bytes, uint16_t(int16_t(x * 128)), 2);
    PutLe(bytes, uint16_t(int16_t(y * 128)), 2);
    return *this;
  }
};

inline std::vector<uint8_t> BuildFont(const std::vector<TestGlyph>& glyphs) {
  std::vector<uint8_t> out = {'M', 'V', 'C', '4'};
  PutLe(out, uint32_t(glyphs.size()), 2);
  out.insert(out.end(), 6, 0);
  uint32_t offset = uint32_t(12 + 18 * glyphs.size());
  for (const TestGlyph& g : glyphs) {
    PutLe(out, g.code, 4);
    for (int16_t v : {g.minX, g.maxX, g.minY, g.maxY, g.advance}) PutLe(out, uint16_t(v), 2);
    PutLe(out, offset, 4);
    offset += uint32_t(g.program.size());
  }
  for (const TestGlyph& g : glyphs) out.insert(out.end(), g.program.begin(), g.program.end());
  return out;
}

// A box glyph: ink from (0, -top) to (width, depth) in font units.
inline TestGlyph BoxGlyph(uint32_t code, float width, float top, float depth, float advance) {
  TestGlyph g{code,
              0,
              int16_t(width * 128),
              int16_t(-top * 128),
              int16_t(depth * 128),
              int16_t(advance * 128),
              ProgramBuilder().Rect(0, -top, width, depth).End().bytes};
  return g;
}

// A three-glyph font: 'A' (top 80), 'W' (top 100), 'g' (depth 20).
inline std::vector<uint8_t> SmallFont() {
  return BuildFont({BoxGlyph('A', 50, 80, 0, 60), BoxGlyph('W', 70, 100, 0, 80), BoxGlyph('g', 40, 50, 20, 50)});
}

inline std::string GeneratedFontPath(const char* name) { return std::string(QX_BINARY_DIR) + "/demo/assets/fonts/" + name; }
