// Text blocks drawn into a texture on the fake device (the rasteriser's
// direct-write path): placement, clipping, scrolling, links, underline,
// cursor and strokes, read back as pixels.
#include <gtest/gtest.h>

#include "core/files/filepath.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/text/qxminivecdraw.h"
#include "core/text/textblock.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/core/text/layoutfonts.h"

namespace {

constexpr int kSize = 64;

struct Box {
  int left = kSize, top = kSize, right = -1, bottom = -1;  // inclusive
  int count = 0;
};

class TextDrawTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    TPlatform::ResetForTests();
    ResetFileSystemForTests();
    InstallTestFonts();
    target = TTexture::CreateRenderTarget(kSize, kSize, true);
    ASSERT_NE(target, nullptr);
  }
  void TearDown() override {
    target.reset();
    DestroyMiniVecDraw();
    DestroyFontCache();
    ResetFileSystemForTests();
    DisplayTest::TearDown();
  }
  std::unique_ptr<TTextBlock> Block(const char* text, int32_t size = 25, int32_t width = kSize) {
    auto block = CreateTextBlock(text, width, kSize, 0, "test.mvec", size, TRgbaColor(1, 0, 0, 1));
    block->SetDirectWriteFlags(true, false);
    return block;
  }
  void Draw(TTextBlock& block, float scale = 1, float maximumBottom = kSize) {
    Clear();
    TTextDrawRequest request;
    request.maximumBottom = maximumBottom;
    request.scale = scale;
    request.noViewport = true;
    request.target = target;
    block.Draw(request);
  }
  void Clear() {
    uint32_t* p = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(target->Lock(p, pitch));
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) p[y * pitch + x] = 0;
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
  // Pixels of a colour (alpha ignored); 0 means any lit pixel.
  Box Lit(uint32_t rgb = 0) {
    Box box;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const uint32_t v = Px(x, y);
        if (!(v >> 24) || (rgb && (v & 0xFFFFFF) != rgb)) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
        ++box.count;
      }
    }
    return box;
  }

  std::shared_ptr<TTexture> target;
};

TEST_F(TextDrawTest, GlyphsSitOnTheLineOrigin) {
  // Size 25: glyphs 5 pixels wide, 12 high above the baseline at row 19;
  // the line starts 1.5 pixels in.
  auto block = Block("ab");
  Draw(*block);
  const Box box = Lit(0xFF0000);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, 11);
  EXPECT_EQ(box.top, 7);
  EXPECT_EQ(box.bottom, 18);
  EXPECT_EQ(Px(4, 12), 0xFFFF0000u);
}

TEST_F(TextDrawTest, NegativeOrZeroScaleDrawsNothing) {
  auto block = Block("ab");
  for (float scale : {-1.0f, 0.0f}) {
    Draw(*block, scale);
    EXPECT_EQ(Lit().count, 0) << scale;
  }
}

TEST_F(TextDrawTest, LinesBelowTheMaximumBottomAreSkipped) {
  auto block = Block("a<br>b");
  Draw(*block, 1, 30);
  EXPECT_LE(Lit().bottom, 25);
  Draw(*block, 1, 50);
  EXPECT_GT(Lit().bottom, 25);
}

TEST_F(TextDrawTest, FractionalScrollShiftsByPartOfABaseLine) {
  auto block = Block("W<br>a<br>a", 20);
  block->SetScroll(1);
  Draw(*block);
  const int bottom = Lit().bottom;
  block->SetScroll(1.5f);
  Draw(*block);
  EXPECT_EQ(Lit().bottom, bottom - 10);
}

TEST_F(TextDrawTest, LinkColourShowsOnlyWhileActive) {
  auto block = Block("<a id='L' color='00ff00'>a</a>b");
  Draw(*block);
  EXPECT_EQ(Px(4, 12) & 0xFFFFFF, 0xFF0000u);
  TPixelPoint onLink{3, 5};
  ASSERT_TRUE(block->SetActiveLink(&onLink, 0));
  Draw(*block);
  EXPECT_EQ(Px(4, 12) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(Px(9, 12) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(TextDrawTest, UnderlineKeepsItsThicknessAtAnySize) {
  // 2 to 2.75 pixels under the baseline; sub-rows are sampled at whole
  // positions after an edge's upper end, so two of four sub-rows of one row.
  for (int size : {25, 40}) {
    auto plain = Block("ab", size);
    Draw(*plain);
    const Box glyphs = Lit();
    auto underlined = Block("<u>ab</u>", size);
    Draw(*underlined);
    const Box box = Lit();
    EXPECT_EQ(box.bottom, glyphs.bottom + 3) << size;
    EXPECT_EQ(Px(4, box.bottom) >> 24, 127u) << size;
    EXPECT_EQ(Px(4, box.bottom - 1), 0u) << size;
  }
}

TEST_F(TextDrawTest, CursorIsANarrowBarFromAscentToDescent) {
  auto block = Block("a<cursor>");
  Draw(*block);
  const Box box = Lit();
  // Ascent 80 and descent 20 units: 16 pixels up and 4 down from row 19.
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(box.bottom, 22);
  // 3 quarter pixels from x 6.5: the ends of pixels 6 and 7.
  EXPECT_EQ(box.right, 7);
  EXPECT_EQ(Px(6, 21) >> 24, 127u);
  EXPECT_EQ(Px(7, 21) >> 24, 127u);
  EXPECT_EQ(Px(8, 21), 0u);
}

TEST_F(TextDrawTest, BoldAndOutlineStrokes) {
  auto plain = Block("a", 40);
  Draw(*plain);
  const Box normal = Lit();
  auto bold = Block("<b>a</b>", 40);
  Draw(*bold);
  EXPECT_GT(Lit().count, normal.count);
  auto outlined = Block("<outline color='0000ff' size='2'>a", 40);
  Draw(*outlined);
  const Box blue = Lit(0x0000FF), red = Lit(0xFF0000);
  ASSERT_GT(blue.count, 0);
  ASSERT_GT(red.count, 0);
  EXPECT_LT(blue.left, red.left);
  EXPECT_GT(blue.right, red.right);
  EXPECT_LT(blue.top, red.top);
  // The line moves right by the outline so that it stays in the box.
  EXPECT_EQ(red.left, normal.left + 2);
}

}  // namespace

namespace {

TEST_F(TextDrawTest, StrokeWidthsOfBoldOutlineAndEmboldenedFonts) {
  // The run's strokes are left in the rasteriser after the last glyph.
  TQxMiniVecDraw& draw = GetMiniVecDraw();
  const struct {
    const char* text;
    float factor;  // the font's embolden factor, 0 for no option
    float stroke0, stroke1;
  } cases[] = {
      {"<outline size='2'><b>a", 0, 2.5f, 0.5f},
      {"<outline size='2'><b>a", 1.5f, 2.75f, 0.75f},
      {"<b>a", 0, 0.5f, 0},
      {"a", 1.5f, 0.75f, 0},
      {"<outline size='2'>a", 0, 2, 0},
      {"a", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SetFontOptions("test.mvec", c.factor > 0, c.factor > 0 ? c.factor : 1.0f);
    auto block = Block(c.text, 40);
    Draw(*block);
    EXPECT_FLOAT_EQ(draw.strokeWidth[0], c.stroke0) << c.text << " " << c.factor;
    EXPECT_FLOAT_EQ(draw.strokeWidth[1], c.stroke1) << c.text << " " << c.factor;
  }
}

}  // namespace
