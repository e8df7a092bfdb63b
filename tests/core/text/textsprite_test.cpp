// Text sprites: the anchor chosen by the flags, the text following the
// sprite's position, rotation and x-axis scale on the recording fake device,
// and bounds and hit tests that ignore the text.
#include "core/text/textsprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/filepath.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/text/fontcache.h"
#include "core/text/qxminivecdraw.h"
#include "core/text/textblock.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/core/text/layoutfonts.h"

namespace {

// A texture that records its draws instead of drawing.
class CountingTexture : public TTexture {
 public:
  CountingTexture(int32_t w, int32_t h) : w_(w), h_(h) {}
  void Draw(const TDrawParams&) override { ++draws; }
  int32_t GetWidth() const override { return w_; }
  int32_t GetHeight() const override { return h_; }
  int draws = 0;

 private:
  int32_t w_, h_;
};

struct Ink {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  int vertices = 0;
  float Width() const { return right - left; }
  float CentreX() const { return (left + right) / 2; }
  float CentreY() const { return (top + bottom) / 2; }
};

class TextSpriteTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    TPlatform::ResetForTests();
    ResetFileSystemForTests();
    InstallTestFonts();
  }
  void TearDown() override {
    DestroyMiniVecDraw();
    DestroyFontCache();
    ResetFileSystemForTests();
    DisplayTest::TearDown();
  }
  static std::shared_ptr<TTextSprite> Make(int32_t flags, const char* text = "WWW", int32_t height = 40) {
    auto s = TTextSprite::Create(120, height, flags, "test.mvec", 25, TRgbaColor(1, 0, 0, 1), 0);
    s->SetText(text);
    return s;
  }
  // Everything the rasteriser handed the device during `draw`.
  template <class F>
  Ink Drawn(F draw) {
    device()->draws.clear();
    EXPECT_TRUE(renderer->BeginDraw());
    EXPECT_TRUE(renderer->Begin2d());
    draw();
    renderer->End2d();
    renderer->EndDraw(false);
    Ink ink;
    for (const auto& d : device()->draws) {
      for (size_t i = 0; i + sizeof(TTLVertex) <= d.vertices.size(); i += sizeof(TTLVertex)) {
        TTLVertex v;
        std::memcpy(&v, d.vertices.data() + i, sizeof v);
        ink.left = std::min(ink.left, v.x), ink.right = std::max(ink.right, v.x);
        ink.top = std::min(ink.top, v.y), ink.bottom = std::max(ink.bottom, v.y);
        ++ink.vertices;
      }
    }
    return ink;
  }
  Ink DrawnSprite(TTextSprite& s, const TVec2& at, float degrees = 0, TVec2 scale = TVec2(1, 1)) {
    s.params = TDrawParams();
    s.params.transform.Scale(scale.x, scale.y);
    if (degrees != 0) s.params.transform.Rotate(static_cast<float>(degrees * M_PI / 180));
    s.params.transform.row[2] = TVec3(at.x, at.y, 1);
    return Drawn([&] { s.Draw(TDrawParams()); });
  }
};

TEST_F(TextSpriteTest, CreateSetsUpTheBlock) {
  auto plain = std::make_shared<TTextSprite>(80, 30, 3);
  TTextBlock* b = plain->GetTextBlock();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->IsSpriteMode());  // whatever "textspriterender" says
  EXPECT_EQ(b->GetText(), TSharedString());
  EXPECT_EQ(b->GetFontName(), TSharedString("__DEFAULT"));
  EXPECT_EQ(b->GetSize(), 10);
  EXPECT_TRUE(b->GetColor() == TRgbaColor(0, 0, 0, 1));
  EXPECT_EQ(b->GetWidth(), 80);
  EXPECT_EQ(b->GetHeight(), 30);
  EXPECT_EQ(plain->GetLayer(), 3);
  EXPECT_STREQ(plain->GetClassName(), "TTextSprite");
  EXPECT_TRUE(plain->IsKindOf(TSprite::ClassId()));
  EXPECT_TRUE(plain->IsKindOf(TTextSprite::ClassId()));
  EXPECT_EQ(TTextSprite::Cast(TSprite::Create(0)), nullptr);
  EXPECT_EQ(TTextSprite::Cast(plain), plain);

  auto s = TTextSprite::Create(120, 40, 2, "", 25, TRgbaColor(0, 1, 0, 1), -1);
  EXPECT_EQ(s->GetTextBlock()->GetFontName(), TSharedString("__DEFAULT"));  // an empty name keeps it
  EXPECT_EQ(s->GetTextBlock()->GetFlags(), 2);
  EXPECT_EQ(s->GetTextBlock()->GetSize(), 25);
  EXPECT_TRUE(s->GetTextBlock()->GetColor() == TRgbaColor(0, 1, 0, 1));
  EXPECT_EQ(s->GetLayer(), -1);
}

TEST_F(TextSpriteTest, FlagsChooseTheAnchor) {
  struct Case {
    int32_t flags;
    float x, y;
  } cases[] = {
      {0, 0, 0},    {1, 60, 0},    {2, 121, 0},     {3, 60, 0},       // centre wins over right
      {4, 0, 20},   {8, 0, 41},    {12, 0, 20},                         // and over bottom
      {1 | 4, 60, 20}, {2 | 8, 121, 41}, {0, 0, 0},                     // 0 again resets both
  };
  auto s = std::make_shared<TTextSprite>(121, 41, 0);  // odd sizes halve downwards
  for (const Case& c : cases) {
    s->SetFlags(c.flags);
    EXPECT_EQ(s->GetFlags(), c.flags);
    EXPECT_EQ(s->GetTextBlock()->GetFlags(), c.flags);
    EXPECT_FLOAT_EQ(s->GetAnchor().x, c.x) << c.flags;
    EXPECT_FLOAT_EQ(s->GetAnchor().y, c.y) << c.flags;
  }
}

TEST_F(TextSpriteTest, FlagsZeroPutTheBoxTopLeftAtThePosition) {
  auto s = Make(0);
  const Ink sprite = DrawnSprite(*s, TVec2(100, 50));
  ASSERT_GT(sprite.vertices, 0);
  // The same block drawn directly with its top-left at the position.
  auto block = CreateTextBlock("WWW", 120, 40, 0, "test.mvec", 25, TRgbaColor(1, 0, 0, 1));
  block->SetSpriteMode(true);
  const Ink direct = Drawn([&] {
    TTextDrawRequest request;
    request.x = 100;
    request.y = 50;
    request.maximumBottom = 40;
    block->Draw(request);
  });
  EXPECT_FLOAT_EQ(sprite.left, direct.left);
  EXPECT_FLOAT_EQ(sprite.top, direct.top);
  EXPECT_FLOAT_EQ(sprite.right, direct.right);
  EXPECT_FLOAT_EQ(sprite.bottom, direct.bottom);
  EXPECT_GE(sprite.left, 100);
  EXPECT_GE(sprite.top, 50);
}

TEST_F(TextSpriteTest, CentredTextTurnsAboutThePosition) {
  auto s = Make(1 | 4);
  const TVec2 at(300, 200);
  const Ink upright = DrawnSprite(*s, at);
  EXPECT_NEAR(upright.CentreX(), at.x, 2);  // centred across the box
  // Not 180: a block turned by exactly half a turn has a sine of 0, which
  // the text drawing takes as unturned.
  struct Case {
    float degrees;
  } cases[] = {{150}, {90}, {-90}, {30}};
  for (const Case& c : cases) {
    const Ink turned = DrawnSprite(*s, at, c.degrees);
    ASSERT_GT(turned.vertices, 0);
    const float rad = static_cast<float>(c.degrees * M_PI / 180);
    // The ink's centre turns about the position (rows are rotated with the
    // sprite's own sense).
    const float dx = upright.CentreX() - at.x, dy = upright.CentreY() - at.y;
    const float ex = at.x + dx * std::cos(rad) - dy * std::sin(rad);
    const float ey = at.y + dx * std::sin(rad) + dy * std::cos(rad);
    EXPECT_NEAR(turned.CentreX(), ex, 2.5) << c.degrees;
    EXPECT_NEAR(turned.CentreY(), ey, 2.5) << c.degrees;
  }
  EXPECT_NEAR(s->GetTextBlock()->GetSine(), 0.5, 1e-5);  // the last draw's turn stays set
}

TEST_F(TextSpriteTest, ScaleComesFromTheXAxisOnly) {
  // Tall enough for the line at 5 times the size: the box height limits the
  // scaled line as it does the unscaled one.
  auto s = Make(0, "WWW", 200);
  const Ink one = DrawnSprite(*s, TVec2(100, 100));
  struct Case {
    TVec2 scale;
    float widthFactor;
  } cases[] = {{{2, 2}, 2}, {{2, 0.5f}, 2}, {{2, 5}, 2}, {{0.5f, 2}, 0.5f}, {{5, 1}, 5}};
  for (const Case& c : cases) {
    const Ink scaled = DrawnSprite(*s, TVec2(100, 100), 0, c.scale);
    ASSERT_GT(scaled.vertices, 0);
    // Ink widths are whole pixels and sub-pixel phases: a little slack.
    const float expected = one.Width() * c.widthFactor;
    EXPECT_NEAR(scaled.Width(), expected, 2 + 0.06f * expected) << c.scale.x << "," << c.scale.y;
  }
  // A non-uniform scale draws exactly as the uniform scale of its x axis.
  const Ink uniform = DrawnSprite(*s, TVec2(100, 100), 0, TVec2(2, 2));
  // The box height still cuts a line that grows past it.
  auto low = Make(0, "WWW", 40);
  EXPECT_GT(DrawnSprite(*low, TVec2(100, 100), 0, TVec2(1, 1)).vertices, 0);
  EXPECT_EQ(DrawnSprite(*low, TVec2(100, 100), 0, TVec2(2, 2)).vertices, 0);
  const Ink stretched = DrawnSprite(*s, TVec2(100, 100), 0, TVec2(2, 0.5f));
  EXPECT_FLOAT_EQ(stretched.top, uniform.top);
  EXPECT_FLOAT_EQ(stretched.bottom, uniform.bottom);
}

TEST_F(TextSpriteTest, HiddenSpritesAndTheirChildrenDrawNothing) {
  auto s = Make(0);
  auto texture = std::make_shared<CountingTexture>(10, 10);
  auto child = TSprite::Create(1, texture);
  s->AddChild(child);
  s->SetVisible(false);
  EXPECT_EQ(DrawnSprite(*s, TVec2(10, 10)).vertices, 0);
  EXPECT_EQ(texture->draws, 0);
  s->SetVisible(true);
  EXPECT_GT(DrawnSprite(*s, TVec2(10, 10)).vertices, 0);
  EXPECT_EQ(texture->draws, 1);
  // Depth 0: the sprite's own texture and text only.
  device()->draws.clear();
  Drawn([&] { s->Draw(TDrawParams(), 0); });
  EXPECT_EQ(texture->draws, 1);
}

TEST_F(TextSpriteTest, BoundsAndHitsIgnoreTheText) {
  const TPixelRect empty(10000000, 10000000, -10000000, -10000000);
  struct Case {
    const char* text;
    int32_t flags;
  } cases[] = {{"", 0}, {"WWW", 0}, {"a<br>b<br>c", 1 | 4}, {"WWWWWWWWWWWWWWWWWWWW", 2 | 8}};
  for (const Case& c : cases) {
    auto s = Make(c.flags, c.text);
    s->params = TDrawParams(TVec2(50, 50), 1, 1, 0);
    TPixelRect r;
    EXPECT_TRUE(s->GetBounds(r, TDrawParams()) == empty) << c.text;
    for (TPixelPoint p : {TPixelPoint{50, 50}, TPixelPoint{55, 60}, TPixelPoint{0, 0}, TPixelPoint{-5, -5}}) {
      EXPECT_FALSE(s->HitTest(p, TDrawParams(), -1)) << c.text;
      EXPECT_FALSE(s->HitTest(p, TDrawParams(), 0)) << c.text;
    }
  }
  // A texture gives the sprite its rectangle; the threshold is not used.
  auto s = Make(0);
  s->SetTexture(std::make_shared<CountingTexture>(10, 20));
  s->params = TDrawParams(TVec2(100, 100), 1, 1, 0);
  TPixelRect r;
  EXPECT_TRUE(s->GetBounds(r, TDrawParams()) == TPixelRect(95, 90, 105, 110));
  EXPECT_TRUE(s->HitTest({95, 90}, TDrawParams(), 255));
  EXPECT_FALSE(s->HitTest({105, 100}, TDrawParams(), -1));
  // So does a child.
  auto bare = Make(0);
  auto child = TSprite::Create(0, std::make_shared<CountingTexture>(4, 4));
  child->params = TDrawParams(TVec2(10, 10), 1, 1, 0);
  bare->AddChild(child);
  EXPECT_TRUE(bare->HitTest({9, 9}, TDrawParams(), -1));
  EXPECT_FALSE(bare->HitTest({9, 9}, TDrawParams(), -1, 0));
}

}  // namespace
