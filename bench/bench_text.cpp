// Glyph rasterising: every printable ASCII glyph of the built-in font scan-
// converted at 12, 24 and 48 pixels a line (no run cache), and the same
// glyphs replayed from the run cache. No device: the line batches are built
// and dropped, so the figures are the rasteriser's own work. Figure: glyphs/s.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/text/builtinfont.h"
#include "core/text/qxminivecdraw.h"
#include "core/text/vecfont.h"

namespace {

struct Glyphs {
  TVecFont font{kBuiltinFontImage, kBuiltinFontImageSize};
  std::vector<const uint8_t*> programs;
  Glyphs() {
    for (uint32_t c = 0x21; c < 0x7F; ++c) programs.push_back(font.GetGlyphProgram(font.FindGlyph(c)));
  }
};

const Glyphs& GetGlyphs() {
  static const Glyphs glyphs;
  return glyphs;
}

void SetUp(TQxMiniVecDraw& draw, int pixels) {
  draw.scaleX = draw.scaleY = 4.0f * float(pixels) / GetGlyphs().font.GetLineHeight();
  draw.SetStyleColor(1, TPackedColor(0xFFFFFFFFu), 1.0f);
  draw.BeginDraw(0, 0);
}

void BM_ScanConvert(benchmark::State& state) {
  TQxMiniVecDraw draw;
  SetUp(draw, int(state.range(0)));
  int64_t glyphs = 0;
  for (auto _ : state) {
    for (const uint8_t* p : GetGlyphs().programs) draw.DrawProgram(p, 0, 0, false);
    glyphs += int64_t(GetGlyphs().programs.size());
  }
  draw.EndDraw();
  state.counters["glyphs[per_s]"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanConvert)->Arg(12)->Arg(24)->Arg(48);

void BM_Replay(benchmark::State& state) {
  TQxMiniVecDraw draw;
  SetUp(draw, int(state.range(0)));
  for (const uint8_t* p : GetGlyphs().programs) draw.DrawProgram(p, 0, 0);
  int64_t glyphs = 0;
  for (auto _ : state) {
    for (const uint8_t* p : GetGlyphs().programs) draw.DrawProgram(p, 0, 0);
    glyphs += int64_t(GetGlyphs().programs.size());
  }
  draw.EndDraw();
  state.counters["glyphs[per_s]"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Replay)->Arg(24);

}  // namespace
