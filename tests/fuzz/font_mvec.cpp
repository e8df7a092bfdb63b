// Vector fonts: any bytes as an MVC4 image, every glyph queried and its
// program rasterised plain, then stroked, slanted and turned.
#include <cstdint>
#include <cstddef>

#include "core/files/log.h"
#include "core/text/qxminivecdraw.h"
#include "core/text/vecfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetLogFolder(nullptr), true);
  (void)ready;
  TVecFont font(data, size);
  font.GetAscent();
  font.GetLineMargin(true);
  TQxMiniVecDraw draw;
  draw.SetStyleColor(1, TPackedColor(0xFFFFFFFFu), 1.0f);
  draw.BeginDraw(10.5f, 20.25f);
  // At most 64 glyphs are drawn, so a font that announces many still runs quickly.
  const int32_t count = font.GetCount() < 64 ? font.GetCount() : 64;
  for (int pass = 0; pass < 2; ++pass) {
    // Pass 0 draws small, unstroked and upright (sine 0, cosine 1); pass 1 draws larger, with two
    // stroke widths, italic, and turned by sine 0.6 and cosine 0.8, a rotation of unit length
    // since 0.36 + 0.64 = 1.
    draw.scaleX = draw.scaleY = pass ? 0.75f : 0.3f;
    draw.strokeWidth[0] = pass ? 2.0f : 0;
    draw.strokeWidth[1] = pass ? 0.5f : 0;
    draw.italic = uint8_t(pass);
    draw.sine = pass ? 0.6f : 0;
    draw.cosine = pass ? 0.8f : 1;
    for (int32_t i = 0; i < count; ++i) {
      font.FindGlyph(font.GetCode(i));
      font.GetAdvance(i);
      font.GetMinX(i);
      font.GetMaxX(i);
      font.GetGlyphScale(i);
      // Every glyph is drawn at its own offset, glyph 3 at (21, -3).
      draw.DrawProgram(font.GetGlyphProgram(i), i * 7, -i);
    }
  }
  draw.EndDraw();
  return 0;
}
