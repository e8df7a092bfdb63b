// The rasteriser: coverage in pixels through the direct-write path into a
// texture on the fake device, the line list it hands the renderer, the run
// cache, and the calibration on a device that lights nothing.
#include "core/text/qxminivecdraw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/graphics/texture.h"
#include "core/text/builtinfont.h"
#include "core/text/vecfont.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/core/text/fonttesting.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

uint32_t Red(uint32_t alpha) { return alpha << 24 | 0xFF0000u; }

class MiniVecDrawTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    target = TTexture::CreateRenderTarget(64, 64, true);
    ASSERT_NE(target, nullptr);
    Fill(0);
    // One font unit is one pixel.
    draw.scaleX = draw.scaleY = 4;
    draw.SetStyleColor(1, TPackedColor(kRed), 1.0f);
    draw.replace = 1;
  }
  void TearDown() override {
    draw.EndDraw();
    target.reset();
    DisplayTest::TearDown();
  }
  void Fill(uint32_t value) {
    uint32_t* p = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(target->Lock(p, pitch));
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) p[y * pitch + x] = value;
    target->Unlock();
  }
  uint32_t Px(int x, int y) {
    uint32_t* p = nullptr;
    int32_t pitch = 0;
    EXPECT_TRUE(target->Lock(p, pitch));
    const uint32_t v = p ? p[y * pitch + x] : 0;
    target->Unlock();
    return v;
  }
  void Draw(const std::vector<uint8_t>& program, float ox, float oy, int32_t x = 0, int32_t y = 0) {
    draw.BeginDraw(ox, oy, target);
    draw.DrawProgram(program.data(), x, y);
    draw.EndDraw();
  }
  int CountLit() {
    int n = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) n += Px(x, y) != 0;
    return n;
  }

  TQxMiniVecDraw draw;
  std::shared_ptr<TTexture> target;
};

// A 4 x 2 pixel box from (1, 1) to (5, 3).
const std::vector<uint8_t> kBox = ProgramBuilder().Rect(1, 1, 5, 3).End().bytes;

TEST_F(MiniVecDrawTest, CoverageOfABoxFollowsTheSubSampleRules) {
  Draw(kBox, 10, 10);
  // Sub-rows are sampled at whole positions, so the box's first pixel row
  // gets 3 of 4 sub-rows; spans include their right end, adding a quarter
  // pixel at the right edge.
  const uint32_t expected[4][7] = {
      {0, 0, 0, 0, 0, 0, 0},
      {0, Red(191), Red(191), Red(191), Red(191), Red(47), 0},
      {0, Red(255), Red(255), Red(255), Red(255), Red(63), 0},
      {0, 0, 0, 0, 0, 0, 0},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(Px(10 + x, 10 + y), expected[y][x]) << x << "," << y;
  EXPECT_EQ(CountLit(), 10);

  // Abutting boxes both count their shared sub-pixel column: coverage passes
  // 16 sixteenths there and takes the ramp's top entries (255/256 of alpha).
  Fill(0);
  Draw(ProgramBuilder().Rect(1, 1, 2, 3).Rect(2, 1, 3, 3, false).End().bytes, 10, 10);
  EXPECT_EQ(Px(11, 12), Red(255));
  EXPECT_EQ(Px(12, 12), Red(254));  // 1 + 4 sub-pixels a sub-row: 20 sixteenths
  EXPECT_EQ(Px(13, 12), Red(63));
}

TEST_F(MiniVecDrawTest, AQuarterPixelMoveIsANewCacheEntryWithShiftedCoverage) {
  Draw(kBox, 10, 10);
  Draw(kBox, 10, 10);
  EXPECT_EQ(draw.GetCacheEntryCount(), 1u);
  const size_t runs = draw.GetCachedRunCount();
  EXPECT_GT(runs, 0u);
  EXPECT_EQ(Px(15, 12), Red(63));  // the replay drew the same pixels

  Fill(0);
  Draw(kBox, 10.25f, 10);
  EXPECT_EQ(draw.GetCacheEntryCount(), 2u);
  EXPECT_EQ(Px(11, 12), Red(191));  // 3 of 4 sub-pixels
  EXPECT_EQ(Px(12, 12), Red(255));
  EXPECT_EQ(Px(15, 12), Red(127));  // 2 sub-pixels
  // The same position reached through the program's own offset replays it.
  Fill(0);
  Draw(kBox, 10, 10, 1, 0);
  EXPECT_EQ(draw.GetCacheEntryCount(), 2u);
  EXPECT_EQ(Px(15, 12), Red(127));

  // Programs built for one call are never cached.
  draw.BeginDraw(20, 20, target);
  draw.DrawProgram(kBox.data(), 0, 0, false);
  draw.EndDraw();
  EXPECT_EQ(draw.GetCacheEntryCount(), 2u);
  EXPECT_EQ(Px(22, 22), Red(255));
}

TEST_F(MiniVecDrawTest, TheRunCacheStartsOverPastItsBudget) {
  // 150 000 runs a drawing: 75 teeth, two runs each on 1000 rows.
  ProgramBuilder comb;
  for (int k = 0; k < 75; ++k) comb.Rect(2.0f * k, 0, 2.0f * k + 1, 250, k == 0);
  const std::vector<uint8_t> program = comb.End().bytes;
  draw.scaleY = 16;
  Draw(program, 0, 0);
  const uint32_t before = Px(4, 30);
  // Each slightly different scale is a new entry until the store is full.
  int drawings = 1;
  while (draw.GetCacheEntryCount() == size_t(drawings)) {
    ASSERT_LT(drawings, 10);
    draw.scaleX = 4 + 0.001f * float(drawings++);
    Draw(program, 0, 0);
  }
  EXPECT_EQ(draw.GetCacheEntryCount(), 1u);  // only the newest drawing
  EXPECT_GT(drawings, 3);
  EXPECT_LE(draw.GetCachedRunCount(), 200000u);
  draw.scaleX = 4;
  Fill(0);
  Draw(program, 0, 0);
  EXPECT_EQ(draw.GetCacheEntryCount(), 2u);
  EXPECT_EQ(Px(4, 30), before);
}

TEST_F(MiniVecDrawTest, ACounterInsideTheSameShapeStaysEmpty) {
  const std::vector<uint8_t> ring = ProgramBuilder().Rect(0, 0, 8, 8).Rect(2, 2, 6, 6, false).End().bytes;
  Draw(ring, 10, 10);
  EXPECT_EQ(Px(11, 13), Red(255));
  EXPECT_EQ(Px(13, 13), 0u);
  EXPECT_EQ(Px(14, 14), 0u);
  EXPECT_EQ(Px(16, 14), Red(255));
  // Reversed inner winding changes nothing: the fill is even-odd.
  const std::vector<uint8_t> reversed = ProgramBuilder()
                                            .Rect(0, 0, 8, 8)
                                            .Move(2, 2)
                                            .Line(2, 6)
                                            .Line(6, 6)
                                            .Line(6, 2)
                                            .Line(2, 2)
                                            .End()
                                            .bytes;
  Fill(0);
  Draw(reversed, 10, 10);
  EXPECT_EQ(Px(13, 13), 0u);
  EXPECT_EQ(Px(11, 13), Red(255));
}

TEST_F(MiniVecDrawTest, StrokeLayersLieUnderTheFillInOrder) {
  Fill(0xFF000000u);
  draw.replace = 0;
  draw.SetStyleColor(TQxMiniVecDraw::kStrokeStyle0, TPackedColor(kGreen), 1.0f);
  draw.SetStyleColor(TQxMiniVecDraw::kStrokeStyle1, TPackedColor(kBlue), 1.0f);
  draw.strokeWidth[0] = 2;
  draw.strokeWidth[1] = 1;
  Draw(ProgramBuilder().Rect(4, 4, 12, 12).End().bytes, 10, 10);
  EXPECT_EQ(Px(10 + 8, 10 + 8), kRed);    // the fill
  EXPECT_EQ(Px(10 + 3, 10 + 8), kBlue);   // stroke 1 reaches 1 px out
  EXPECT_EQ(Px(10 + 2, 10 + 8), kGreen);  // stroke 0 reaches 2 px out
  EXPECT_EQ(Px(10 + 1, 10 + 8), 0xFF000000u);
  // Around the horizontal edges too. The sub-row through the hexagons' side
  // corners belongs to no edge, so those rows get 3 of 4 sub-rows.
  EXPECT_EQ(Px(10 + 8, 10 + 2), 0xFF00BF00u);
  EXPECT_EQ(Px(10 + 8, 10 + 12), 0xFF0000BFu);
  EXPECT_EQ(Px(10 + 8, 10 + 13), kGreen);
}

TEST_F(MiniVecDrawTest, HorizontalPiecesAndUnknownOpcodesAddNothing) {
  Draw(ProgramBuilder().Move(0, 2).Style(2, 1).Line(10, 2).Line(0, 2.1f).Line(0, 2).End().bytes, 10, 10);
  EXPECT_EQ(CountLit(), 0);
  // The program ends at an opcode outside the format.
  Draw(ProgramBuilder().Move(1, 1).Style(2, 1).Line(5, 1).Op(9).Line(5, 3).Line(1, 3).Line(1, 1).End().bytes, 10, 10);
  EXPECT_EQ(CountLit(), 0);
  // More shapes than there is state for share the last one.
  ProgramBuilder many;
  for (int i = 0; i < 10; ++i) many.Op(1);
  Draw(many.Rect(1, 1, 5, 3).End().bytes, 10, 10);
  EXPECT_EQ(Px(12, 12), Red(255));
}

TEST_F(MiniVecDrawTest, AProgramWithManyEdgesIsCompletelyDrawn) {
  ProgramBuilder comb;
  for (int k = 0; k < 150; ++k) comb.Rect(2.0f * k, 0, 2.0f * k + 1, 4, k == 0);
  Draw(comb.End().bytes, 2, 10);
  for (int k = 0; k < 30; ++k) {
    ASSERT_EQ(Px(2 + 2 * k, 12), Red(255)) << k;
    ASSERT_EQ(Px(3 + 2 * k, 12), Red(63)) << k;
  }
}

TEST_F(MiniVecDrawTest, FarReachingGlyphsAreClippedNotWrittenPast) {
  // 10000 pixels wide and high around the origin.
  draw.scaleX = draw.scaleY = 80;
  Draw(ProgramBuilder().Rect(-250, -250, 250, 250).End().bytes, 30, 30);
  EXPECT_EQ(Px(0, 0), Red(255));
  EXPECT_EQ(Px(63, 63), Red(255));
  Fill(0);
  draw.scaleX = draw.scaleY = 1e30f;  // absurd scales draw nothing sensible but stay in bounds
  Draw(kBox, 30, 30);
  Draw(ProgramBuilder().Rect(-1, -1, 1, 1).End().bytes, 30, 30);
  draw.scaleX = draw.scaleY = 40;
  draw.sine = 1;  // a quarter turn: the 10000 pixel width becomes height
  draw.cosine = 0;
  Fill(0);
  Draw(ProgramBuilder().Rect(0, 0, 250, 1).End().bytes, 30, 30);
  EXPECT_EQ(Px(25, 40), Red(255));
  EXPECT_EQ(Px(30, 40), Red(63));
  EXPECT_EQ(Px(31, 40), 0u);
  EXPECT_EQ(Px(25, 63), Red(255));
  EXPECT_EQ(Px(25, 29), 0u);
}

TEST_F(MiniVecDrawTest, DirectWriteModesIntoTheTexture) {
  const std::vector<uint8_t> pixel = ProgramBuilder().Rect(0, -1, 0.75f, 3).End().bytes;  // one full pixel at x 0
  struct Case {
    const char* name;
    uint8_t replace, accumulate;
    uint32_t colour, before, after;
  } cases[] = {
      {"replace", 1, 0, 0x80FF0000u, 0x400000FFu, 0x80FF0000u},
      {"accumulate", 0, 1, 0x80FF0000u, 0x800000FFu, 0xFF7F007Fu},
      {"accumulate nothing", 0, 1, 0x00FF0000u, 0x800000FFu, 0x800000FFu},
      {"over", 0, 0, 0x80FF0000u, 0x400000FFu, 0x4080007Fu},
  };
  for (const Case& c : cases) {
    Fill(c.before);
    draw.replace = c.replace;
    draw.accumulate = c.accumulate;
    draw.SetStyleColor(1, TPackedColor(c.colour), 1.0f);
    Draw(pixel, 10, 10);
    EXPECT_EQ(Px(10, 11), c.after) << c.name;
    EXPECT_EQ(Px(11, 11), c.before) << c.name;
  }
}

TEST_F(MiniVecDrawTest, AlphaFactorScalesTheRamp) {
  draw.SetStyleColor(1, TPackedColor(kRed), 0.5f);  // alpha 127
  Draw(kBox, 10, 10);
  EXPECT_EQ(Px(11, 12), Red(127));
  EXPECT_EQ(Px(15, 12), Red(127 * 64 / 256));
}

// Decoded line-list vertices of the fake device's draws.
struct Segment {
  float x0, x1, y;
  uint32_t colour;
};
std::vector<Segment> LineSegments(FakeGfxDevice* device, size_t* drawCount) {
  std::vector<Segment> out;
  *drawCount = 0;
  for (const auto& d : device->draws) {
    if (d.type != 2) continue;
    ++*drawCount;
    const size_t n = d.vertices.size() / sizeof(TTLVertex);
    for (size_t i = 0; i + 1 < n; i += 2) {
      TTLVertex a, b;
      std::memcpy(&a, d.vertices.data() + i * sizeof(TTLVertex), sizeof a);
      std::memcpy(&b, d.vertices.data() + (i + 1) * sizeof(TTLVertex), sizeof b);
      EXPECT_EQ(a.y, b.y);
      EXPECT_EQ(a.diffuse, b.diffuse);
      out.push_back({a.x, b.x, a.y, a.diffuse});
    }
  }
  return out;
}

TEST_F(MiniVecDrawTest, WithoutATargetRunsBecomeLineSegmentsInBatches) {
  ASSERT_TRUE(renderer->BeginDraw());
  ASSERT_TRUE(renderer->Begin2d());
  draw.BeginDraw(10, 10);
  draw.DrawProgram(kBox.data(), 0, 0);
  draw.EndDraw();
  size_t draws = 0;
  std::vector<Segment> segs = LineSegments(device(), &draws);
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_EQ(draws, 1u);
  const Segment expected[] = {{11.25f, 15.25f, 11.25f, Red(191)},
                              {15.25f, 16.25f, 11.25f, Red(47)},
                              {11.25f, 15.25f, 12.25f, Red(255)},
                              {15.25f, 16.25f, 12.25f, Red(63)}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(segs[i].x0, expected[i].x0) << i;
    EXPECT_FLOAT_EQ(segs[i].x1, expected[i].x1) << i;
    EXPECT_FLOAT_EQ(segs[i].y, expected[i].y) << i;
    EXPECT_EQ(segs[i].colour, expected[i].colour) << i;
  }

  // 150 teeth of two runs per pixel row, two rows: 600 runs in batches of 128.
  ProgramBuilder comb;
  for (int k = 0; k < 150; ++k) comb.Rect(2.0f * k, 0, 2.0f * k + 1, 2, k == 0);
  const std::vector<uint8_t> program = comb.End().bytes;
  device()->draws.clear();
  draw.BeginDraw(0, 10);
  draw.DrawProgram(program.data(), 0, 0);
  draw.EndDraw();
  segs = LineSegments(device(), &draws);
  EXPECT_EQ(segs.size(), 600u);
  EXPECT_EQ(draws, 5u);
  renderer->End2d();
  renderer->EndDraw(false);
}

TEST_F(MiniVecDrawTest, CalibrationOnADeviceThatLightsNothingFallsBack) {
  float sx = 0, ex = 0, y = 0;
  draw.GetLineOffsets(sx, ex, y);
  EXPECT_EQ(sx, 0.25f);
  EXPECT_EQ(draw.GetBatchSize(), 256);
  draw.CalibrateLines();  // the fake device records lines but lights no pixel
  draw.GetLineOffsets(sx, ex, y);
  EXPECT_EQ(sx, -0.75f);
  EXPECT_EQ(ex, -0.75f);
  EXPECT_EQ(y, 0.25f);
  EXPECT_EQ(draw.GetBatchSize(), 64);
  EXPECT_TRUE(log.Contains("ERROR: Text line calibration found no exact offsets"));
  size_t draws = 0;
  // 256 segments: two batches of 128, then four of 32.
  EXPECT_EQ(LineSegments(device(), &draws).size(), 512u);
  EXPECT_EQ(draws, 2u + 8u);
}

}  // namespace

namespace {

// A grey-level PGM from fontgen --render with its origin comment.
struct Reference {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> grey;
};
bool LoadReference(const std::string& path, Reference& r) {
  std::ifstream in(path, std::ios::binary);
  std::string magic, hash, word;
  int maxValue = 0;
  if (!(in >> magic >> hash >> word >> r.left >> r.top >> r.width >> r.height >> maxValue) || magic != "P5") return false;
  in.get();
  r.grey.resize(size_t(r.width) * size_t(r.height));
  return bool(in.read(reinterpret_cast<char*>(r.grey.data()), std::streamsize(r.grey.size())));
}

// Every glyph drawn from the built-in font (DejaVu Sans outlines) against
// FreeType's rendering of the same outlines: fill rule, orientation, curves
// and placement must agree; the differences allowed are the engine's own
// look (inclusive span ends, whole sub-row sampling, three-piece curves).
// A flipped or shifted glyph, a filled counter or a misplaced curve point
// each shows as a mean difference or an ink total far outside these bounds.
TEST_F(MiniVecDrawTest, GlyphsMatchFreeTypeRenderingsOfTheSameOutlines) {
  const std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(ttf)) GTEST_SKIP() << "no DejaVu fonts";
  auto big = TTexture::CreateRenderTarget(128, 128, true);
  ASSERT_NE(big, nullptr);
  TVecFont font(kBuiltinFontImage, kBuiltinFontImageSize);
  const std::string folder = std::filesystem::temp_directory_path() / ("qxoracle_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (int pixels : {12, 24, 48}) {
    for (uint32_t code : {0x41u, 0x57u, 0x26u, 0x40u, 0x67u, 0x4Fu, 0x65u, 0x38u, 0xC5u, 0x20ACu}) {
      const std::string pgm = folder + "/g.pgm";
      char hex[16];
      std::snprintf(hex, sizeof hex, "%X", code);
      ASSERT_EQ(std::system((std::string(QX_BINARY_DIR) + "/bin/fontgen --render " + hex + " " +
                             std::to_string(pixels) + " " + ttf + " " + pgm)
                                .c_str()),
                0);
      Reference ref;
      ASSERT_TRUE(LoadReference(pgm, ref)) << code;

      uint32_t* p = nullptr;
      int32_t pitch = 0;
      ASSERT_TRUE(big->Lock(p, pitch));
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) p[y * pitch + x] = 0;
      big->Unlock();
      draw.SetStyleColor(1, TPackedColor(0xFFFFFFFFu), 1.0f);
      draw.scaleX = draw.scaleY = 4.0f * float(pixels) / 128.0f;
      const int ox = 30, oy = 80;
      draw.BeginDraw(float(ox), float(oy), big);
      draw.DrawProgram(font.GetGlyphProgram(font.FindGlyph(code)), 0, 0);
      draw.EndDraw();

      ASSERT_TRUE(big->Lock(p, pitch));
      long diff = 0, inkMine = 0, inkRef = 0;
      int area = 0;
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
          const int mine = int(p[y * pitch + x] >> 24);
          const int rx = x - ox - ref.left, ry = y - oy + ref.top;
          const int theirs = rx >= 0 && ry >= 0 && rx < ref.width && ry < ref.height
                                 ? ref.grey[size_t(ry) * size_t(ref.width) + size_t(rx)]
                                 : 0;
          if (mine || theirs) ++area;
          diff += std::abs(mine - theirs);
          inkMine += mine;
          inkRef += theirs;
        }
      big->Unlock();
      ASSERT_GT(inkRef, 0) << code;
      const double meanDiff = double(diff) / area, inkRatio = double(inkMine) / double(inkRef);
      // The inclusive span ends add about a quarter pixel of ink per edge
      // and row, which counts for more the smaller the glyph.
      const double maxDiff = pixels == 12 ? 40 : pixels == 24 ? 28 : 18;
      const double maxInk = pixels == 12 ? 1.25 : pixels == 24 ? 1.13 : 1.07;
      EXPECT_LT(meanDiff, maxDiff) << "U+" << hex << " at " << pixels;
      EXPECT_GT(inkRatio, 0.97) << "U+" << hex << " at " << pixels;
      EXPECT_LT(inkRatio, maxInk) << "U+" << hex << " at " << pixels;
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
