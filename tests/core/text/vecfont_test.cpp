// MVC4 font parsing: the built-in and generated fonts, derived line metrics,
// and every kind of damaged file.
#include "core/text/vecfont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/files/file.h"
#include "core/text/builtinfont.h"
#include "tests/core/text/fonttesting.h"

namespace {

// Loads MVC4 vector font images into TVecFont and checks what the parser derives from them: glyph
// lookup by code point, per-glyph metrics, line ascent, descent, margins and the per-glyph squeeze
// scale. Fonts come from the built-in image, from generated font files, or from images assembled
// by BuildFont and BoxGlyph. SetU32 and RecordAt damage those images in place at a record's byte
// offset. Any damaged or truncated image must give an empty font and an error log line.
TVecFont Builtin() { return TVecFont(kBuiltinFontImage, kBuiltinFontImageSize); }

// Writes v little-endian, low byte first, over the four bytes starting at `at`; the caller must
// keep at + 4 within the buffer.
void SetU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// Byte offset of record i: records follow the header back to back, so RecordAt(3) on a three-glyph
// font is where the glyph programs begin.
size_t RecordAt(size_t i) { return kVecFontHeaderSize + i * kVecFontRecordSize; }

TEST(VecFontTest, BuiltinFontCoversItsRangesAndFindsByBinarySearch) {
  TVecFont font = Builtin();
  // 468 glyphs; the first and last codes, 0x20 and 0x2183, sit at indexes 0 and 467, while codes
  // between them such as 0x7F and 0xA0 can be absent.
  ASSERT_EQ(font.GetCount(), 468);
  EXPECT_EQ(font.FindGlyph(0x20), 0);
  EXPECT_EQ(font.FindGlyph(0x2183), 467);
  EXPECT_EQ(font.FindGlyph(0x7F), -1);
  EXPECT_EQ(font.FindGlyph(0xA0), -1);
  EXPECT_EQ(font.FindGlyph(0x10FFFF), -1);
  // Finding every stored code at its own index shows the table is sorted with no repeats, which
  // the binary search depends on.
  for (int32_t i = 0; i < font.GetCount(); ++i) {
    ASSERT_EQ(font.FindGlyph(font.GetCode(i)), i);
    ASSERT_NE(font.GetGlyphProgram(i), nullptr);
  }
  // DejaVu Sans: 'W' reaches 1493/2048 em, '|' 483/2048 em below the baseline.
  EXPECT_FLOAT_EQ(font.GetAscent(), 93.3125f);
  // Both metrics are the comment's em fractions times 128: 1493/2048 × 128 = 93.3125 and 483/2048
  // × 128 = 30.1875.
  EXPECT_FLOAT_EQ(font.GetDescent(), 30.1875f);
  EXPECT_FLOAT_EQ(font.GetLineHeight(), 154.375f);
  EXPECT_FLOAT_EQ(font.GetGlyphScale(font.FindGlyph('A')), 1.0f);
  // Å is taller than the room above the baseline, so it is squeezed to a little under full size.
  const float ring = font.GetGlyphScale(font.FindGlyph(0xC5));
  EXPECT_LT(ring, 1.0f);
  EXPECT_GT(ring, 0.9f);
}

TEST(VecFontTest, IndexesOutsideTheTableGiveNeutralValues) {
  TVecFont font = Builtin();
  // Minus one, one past the end and a far index all take the out-of-range path.
  for (int32_t i : {-1, font.GetCount(), 100000}) {
    EXPECT_EQ(font.GetAdvance(i), 0.0f);
    EXPECT_EQ(font.GetMinX(i), 0.0f);
    EXPECT_EQ(font.GetMaxX(i), 0.0f);
    EXPECT_EQ(font.GetGlyphScale(i), 1.0f);
    EXPECT_EQ(font.GetGlyphProgram(i), nullptr);
  }
  // An empty buffer gives count 0, a miss on every lookup and a line height of 0.
  TVecFont empty(std::vector<uint8_t>{});
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(empty.FindGlyph('W'), -1);
  EXPECT_EQ(empty.GetLineHeight(), 0.0f);
}

TEST(VecFontTest, GeneratedDemoFontsHaveTheDejaVuLineMetrics) {
  for (const char* name : {"arialBold.mvec", "default.mvec"}) {
    std::string bytes;
    ASSERT_TRUE(FileReadAll("::" + GeneratedFontPath(name), bytes)) << name;
    TVecFont font(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // More than 300 glyphs shows these are full fonts rather than small test images.
    ASSERT_GT(font.GetCount(), 300) << name;
    EXPECT_FLOAT_EQ(font.GetAscent(), 93.3125f) << name;
    EXPECT_FLOAT_EQ(font.GetDescent(), 30.1875f) << name;
    // Only code points the outlines really have.
    EXPECT_EQ(font.FindGlyph(0x2065), -1) << name;
    EXPECT_GE(font.FindGlyph(0xA0), 0) << name;
  }
}

TEST(VecFontTest, RecordValuesAreStoredUnitsOver128) {
  // Stored values are in 1/128 units: -64 gives -0.5, 960 gives 7.5 and 8960 an advance of 70; the
  // top of -12800 reads as an ascent of 100, so y grows downward, and 256 gives a descent of 2.
  TVecFont font(BuildFont({{'W', -64, 960, -12800, 256, 8960, ProgramBuilder().End().bytes}}));
  ASSERT_EQ(font.GetCount(), 1);
  EXPECT_FLOAT_EQ(font.GetMinX(0), -0.5f);
  EXPECT_FLOAT_EQ(font.GetMaxX(0), 7.5f);
  EXPECT_FLOAT_EQ(font.GetAdvance(0), 70.0f);
  EXPECT_FLOAT_EQ(font.GetAscent(), 100.0f);
  EXPECT_FLOAT_EQ(font.GetDescent(), 2.0f);
}

TEST(VecFontTest, LineMetricsAndSqueezeFollowTheMargins) {
  // ascent 100 from 'W', descent 20 from 'g': a line of 150 with 22.5 above
  // the ascent and 7.5 below the descent.
  auto glyphs = std::vector<TestGlyph>{BoxGlyph('A', 50, 80, 0, 60), BoxGlyph('W', 70, 100, 0, 80),
                                       BoxGlyph('_', 60, 0, 40, 60), BoxGlyph('g', 40, 50, 20, 50),
                                       BoxGlyph(0xC0, 50, 245, 0, 60), BoxGlyph(0x2C7, 50, 10, 55, 60)};
  TVecFont font(BuildFont(glyphs));
  ASSERT_EQ(font.GetCount(), 6);
  EXPECT_FLOAT_EQ(font.GetAscent(), 100.0f);
  EXPECT_FLOAT_EQ(font.GetDescent(), 20.0f);  // '_' is deeper but left out
  EXPECT_FLOAT_EQ(font.GetLineMargin(true), 22.5f);
  EXPECT_FLOAT_EQ(font.GetLineMargin(false), 7.5f);
  // 150 = 22.5 + 100 + 20 + 7.5, and the body fraction 0.8 is (100 + 20) / 150.
  EXPECT_FLOAT_EQ(font.GetLineHeight(), 150.0f);
  EXPECT_FLOAT_EQ(GetFontBodyFraction(), 0.8f);
  // Room above the baseline is ascent plus top margin, 100 + 22.5; room below is descent plus
  // bottom margin, 20 + 7.5; a glyph past its room scales by room over extent.
  EXPECT_FLOAT_EQ(font.GetGlyphScale(font.FindGlyph('A')), 1.0f);
  EXPECT_FLOAT_EQ(font.GetGlyphScale(font.FindGlyph(0xC0)), 0.5f);    // 245 high, room 122.5
  EXPECT_FLOAT_EQ(font.GetGlyphScale(font.FindGlyph(0x2C7)), 0.5f);   // 55 deep, room 27.5
  // '_' reaches 40 below the baseline, so its scale is 27.5 / 40 = 0.6875.
  EXPECT_FLOAT_EQ(font.GetGlyphScale(font.FindGlyph('_')), 1.0f / (40.0f / 27.5f));
}

TEST(VecFontTest, AFontWithoutWTakesTheTallestCapital) {
  // 'x' at 120 is taller but is not a capital, so the ascent is B's 90.
  TVecFont capitals(BuildFont({BoxGlyph('A', 50, 80, 0, 60), BoxGlyph('B', 50, 90, 0, 60),
                               BoxGlyph('x', 50, 120, 0, 60)}));
  EXPECT_FLOAT_EQ(capitals.GetAscent(), 90.0f);
  // With no capitals at all the tallest glyph sets the ascent: 70 from 0x3B1 over x's 40.
  TVecFont noCapitals(BuildFont({BoxGlyph('x', 50, 40, 0, 60), BoxGlyph(0x3B1, 50, 70, 0, 60)}));
  EXPECT_FLOAT_EQ(noCapitals.GetAscent(), 70.0f);
}

TEST(VecFontTest, EmboldenOptionsStartOffAndCanBeSet) {
  TVecFont font(SmallFont());
  // Emboldening is off with a factor of 1 until SetOptions turns it on.
  EXPECT_FALSE(font.GetEmbolden());
  EXPECT_FLOAT_EQ(font.GetEmboldenFactor(), 1.0f);
  font.SetOptions(true, 1.5f);
  EXPECT_TRUE(font.GetEmbolden());
  EXPECT_FLOAT_EQ(font.GetEmboldenFactor(), 1.5f);
}

TEST(VecFontTest, DamagedFilesGiveAnEmptyFontWithALogLine) {
  const std::vector<uint8_t> good = SmallFont();
  // Glyph programs start right after SmallFont's three records.
  const size_t programs = RecordAt(3);
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"count larger than the table", [](auto& b) { b[4] = 4; }},
      {"count far larger", [](auto& b) { b[4] = 0xFF, b[5] = 0xFF; }},
      {"offset at the end", [](auto& b) { SetU32(b, RecordAt(1) + 14, uint32_t(b.size())); }},
      {"offset far away", [](auto& b) { SetU32(b, RecordAt(2) + 14, 0xFFFFFFF0u); }},
      {"offset inside an operand", [&](auto& b) { SetU32(b, RecordAt(0) + 14, uint32_t(programs + 1)); }},
      {"unknown opcode", [&](auto& b) { b[programs + 5] = 9; }},
      {"opcode zero", [&](auto& b) { b[programs] = 0; }},
      {"program without its end", [](auto& b) { b.back() = 5; }},
      {"codes out of order", [](auto& b) { SetU32(b, RecordAt(0), 'z'); }},
      {"codes repeated", [](auto& b) { SetU32(b, RecordAt(1), 'A'); }},
  };
  // Each case damages a fresh copy, and one flaw rejects the whole font rather than only the bad
  // glyph: count 0, no lookups and no programs.
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    LogCapture log;
    TVecFont font(bytes);
    EXPECT_EQ(font.GetCount(), 0) << c.name;
    EXPECT_EQ(font.FindGlyph('A'), -1) << c.name;
    EXPECT_EQ(font.GetGlyphProgram(0), nullptr) << c.name;
    EXPECT_TRUE(log.Contains("ERROR: Font data rejected")) << c.name;
  }
  // A wrong magic also yields no glyphs; no log line is checked for it.
  TVecFont wrongMagic(std::vector<uint8_t>{'M', 'V', 'C', '3', 0, 0});
  EXPECT_EQ(wrongMagic.GetCount(), 0);
}

TEST(VecFontTest, EveryTruncationIsRejected) {
  const std::vector<uint8_t> good = SmallFont();
  ASSERT_EQ(TVecFont(good).GetCount(), 3);
  // Every prefix shorter than the whole image, zero bytes included, must give an empty font.
  for (size_t n = 0; n < good.size(); ++n) {
    LogCapture log;
    TVecFont font(std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(n)));
    ASSERT_EQ(font.GetCount(), 0) << n;
    // Below four bytes only the empty result is checked, not the log line.
    if (n >= 4) {
      ASSERT_TRUE(log.Contains("ERROR: Font data rejected")) << n;
    }
  }
}

TEST(VecFontTest, ProgramLengthsFollowTheOpcodes) {
  const std::vector<uint8_t> p =
      ProgramBuilder().Op(1).Style(2, 1).Style(3, 0).Move(1, 2).Line(3, 4).Curve(5, 6, 7, 8).Op(7).Op(1).Op(2).Op(3).End().bytes;
  // The length runs through the end opcode: cutting one byte gives 0, and a byte after the end is
  // not counted.
  EXPECT_EQ(VecProgramLength(p.data(), p.size()), p.size());
  EXPECT_EQ(VecProgramLength(p.data(), p.size() - 1), 0u);
  std::vector<uint8_t> withTail = p;
  withTail.push_back(0xEE);
  EXPECT_EQ(VecProgramLength(withTail.data(), withTail.size()), p.size());
  // Exactly opcodes 1 through 8 have a length; 0 and 9 to 255 report 0, as the damage cases with
  // opcodes 0 and 9 rely on.
  for (int op = 0; op < 256; ++op) EXPECT_EQ(VecOpLength(uint8_t(op)) != 0, op >= 1 && op <= 8) << op;
}

}  // namespace
