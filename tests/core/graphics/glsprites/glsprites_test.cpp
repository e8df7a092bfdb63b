// Sprite trees, animation frames and the pixel hit test on the real OpenGL
// device, headless, read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/graphics/animatedtexture.h"
#include "core/graphics/assetmanager.h"
#include "core/graphics/renderer.h"
#include "core/graphics/sprite.h"
#include "core/graphics/texture.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/support/headlessgl.h"

namespace {

class GlSpriteTest : public HeadlessGlRendererTest {
 protected:
  GlSpriteTest() : HeadlessGlRendererTest(128, 128) {}
  static void SetUpTestSuite() { HeadlessGl::Open("sprites", 128, 128); }
  static void TearDownTestSuite() { HeadlessGl::Close(); }

  std::shared_ptr<TTexture> Picture(const std::string& file, const std::string& args) {
    EXPECT_TRUE(MakeImage(files / file, args));
    return TTexture::Get(("::" + (files / file)).c_str());
  }
  // Clears to black and draws the sprite tree.
  void DrawFrame(const std::shared_ptr<TSprite>& root) {
    ASSERT_TRUE(renderer->BeginDraw());
    renderer->FillRectangle(TPixelRect(0, 0, 128, 128), TRgbaColor(0, 0, 0, 1));
    ASSERT_TRUE(renderer->Begin2d());
    renderer->SetTextureFilter(0);
    root->Draw(TDrawParams());
    renderer->End2d();
    renderer->EndDraw(false);
  }
  // The back buffer's pixel as 0xRRGGBB.
  uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y) & 0xFFFFFF; }

  TempFolder files;
};

TEST_F(GlSpriteTest, ChildrenDrawBehindAndInFrontOfTheirParent) {
  auto root = TSprite::Create(0, Picture("red.png", "16x16 --kind rgba --pattern solid:FF0000FF"));
  auto back = TSprite::Create(-1, Picture("green.png", "32x32 --kind rgba --pattern solid:00FF00FF"));
  auto front = TSprite::Create(1, Picture("blue.png", "8x8 --kind rgba --pattern solid:0000FFFF"));
  root->params = TDrawParams(TVec2(64, 64), 1, 1, 0);
  root->AddChild(front);
  root->AddChild(back);
  DrawFrame(root);
  EXPECT_EQ(Pixel(50, 50), 0x00FF00u);
  EXPECT_EQ(Pixel(57, 57), 0xFF0000u);
  EXPECT_EQ(Pixel(64, 64), 0x0000FFu);
  EXPECT_EQ(Pixel(47, 64), 0u);
  // The parent's move and scale carry its children.
  root->params = TDrawParams(TVec2(32, 32), 1, 0.5f, 0);
  DrawFrame(root);
  EXPECT_EQ(Pixel(25, 25), 0x00FF00u);
  EXPECT_EQ(Pixel(29, 29), 0xFF0000u);
  EXPECT_EQ(Pixel(32, 32), 0x0000FFu);
  EXPECT_EQ(Pixel(23, 32), 0u);
}

TEST_F(GlSpriteTest, AnimatedTextureShowsItsCurrentFrame) {
  ASSERT_TRUE(MakeImage(files / "sheet.png", "64x16 --kind rgba --pattern columns:4"));
  {
    std::string xml = "<sequence><img name=\"sheet.png\"/><framelist>";
    for (int i = 0; i < 4; ++i) {
      xml += "<frame x=\"" + std::to_string(16 * i) + "\" y=\"0\" w=\"16\" h=\"16\" regx=\"4\" regy=\"8\"/>";
    }
    xml += "</framelist></sequence>";
    std::ofstream(files / "walk.xml") << xml;
  }
  auto anim = TAnimatedTexture::GetWithMask(("::" + (files / "walk")).c_str(), "", "");
  ASSERT_NE(anim, nullptr);
  auto sprite = TSprite::Create(0, anim);
  sprite->params = TDrawParams(TVec2(40, 40), 1, 1, 0);
  for (int frame = 0; frame < 4; ++frame) {
    anim->SetFrame(frame);
    DrawFrame(sprite);
    const uint32_t colour = uint32_t(40 * frame) << 16 | uint32_t(255 - 40 * frame) << 8 | 128;
    // Registration (4, 8) on (40, 40): the frame covers (36, 32) to (52, 48).
    EXPECT_EQ(Pixel(36, 32), colour) << frame;
    EXPECT_EQ(Pixel(51, 47), colour) << frame;
    EXPECT_EQ(Pixel(35, 40), 0u) << frame;
    EXPECT_EQ(Pixel(52, 40), 0u) << frame;
    EXPECT_EQ(Pixel(40, 31), 0u) << frame;
  }
  // Mirrored, the registration point stays on the position: 12 to the left.
  anim->SetFrame(1);
  sprite->params.flags = TDrawParams::kMirrorX;
  DrawFrame(sprite);
  EXPECT_EQ(Pixel(28, 40), 0x28D780u);
  EXPECT_EQ(Pixel(43, 40), 0x28D780u);
  EXPECT_EQ(Pixel(27, 40), 0u);
  EXPECT_EQ(Pixel(44, 40), 0u);
  // No frame, nothing drawn.
  anim->SetFrame(-1);
  DrawFrame(sprite);
  EXPECT_EQ(Pixel(40, 40), 0u);
}

TEST_F(GlSpriteTest, AlphaHitTestReadsTheDrawnPixel) {
  // Transparent top-left quarter; the rest alpha 248.
  auto texture = Picture("corner.png", "16x16 --kind rgba --pattern corner:FFFFFFF8");
  ASSERT_NE(texture, nullptr);
  auto sprite = TSprite::Create(0, texture);
  sprite->params = TDrawParams(TVec2(20, 20), 1, 1, TDrawParams::kUseOrigin);
  struct {
    TPixelPoint point;
    int32_t threshold;
    bool hit;
  } cases[] = {
      {{21, 21}, -1, true},   // rectangle only
      {{21, 21}, 0, true},    // anything inside the bounds
      {{21, 21}, 1, false},   // the transparent corner
      {{30, 30}, 1, true},
      {{30, 30}, 200, true},
      {{30, 30}, 255, false},  // 248 squared by the mask blend is about 241
      {{36, 30}, 0, false},    // outside the bounds
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sprite->HitTest(c.point, TDrawParams(), c.threshold), c.hit)
        << c.point.x << "," << c.point.y << " threshold " << c.threshold;
  }
  // A child's pixels count for the parent; a moved parent moves the test.
  auto parent = TSprite::Create(0);
  parent->params = TDrawParams(TVec2(50, 0), 1, 1, 0);
  parent->AddChild(sprite);
  EXPECT_FALSE(parent->HitTest({80, 30}, TDrawParams(), 1));  // no texture, no setting
  auto holder = TSprite::Create(0, Picture("clear.png", "4x4 --kind rgba --pattern solid:00000000"));
  holder->AddChild(parent);
  EXPECT_TRUE(holder->HitTest({80, 30}, TDrawParams(), 1));
  EXPECT_FALSE(holder->HitTest({71, 21}, TDrawParams(), 1));
  EXPECT_FALSE(holder->HitTest({80, 30}, TDrawParams(), 1, 1));  // depth 1 stops above the picture
}

// A display that remembers a low-memory video card runs in 16 bits.
class LowMemoryHost : public HeadlessGlHost {
 public:
  bool ReadDisplaySettings(std::string& text) override {
    text = "<Settings LowMemoryVideo=\"1\"/>\n";
    return true;
  }
};

TEST_F(GlSpriteTest, SixteenBitDisplaysCannotTell240From255) {
  DestroyRenderer();
  LowMemoryHost low;
  SetDisplayHost(&low);
  renderer = GetRenderer();
  renderer->Backend().SetDisplay(128, 128, false, true);
  ASSERT_NE(renderer->Backend().GetDevice(), nullptr);
  ASSERT_EQ(renderer->GetOption("16bitmode"), "1");
  auto sprite = TSprite::Create(0, Picture("opaque.png", "16x16 --kind rgba --pattern solid:FFFFFFFF"));
  sprite->params = TDrawParams(TVec2(20, 20), 1, 1, TDrawParams::kUseOrigin);
  EXPECT_TRUE(sprite->HitTest({25, 25}, TDrawParams(), 255));
  EXPECT_TRUE(sprite->HitTest({25, 25}, TDrawParams(), 241));
  EXPECT_FALSE(sprite->HitTest({15, 25}, TDrawParams(), 0));
  sprite.reset();
  DestroyRenderer();
  SetDisplayHost(&host_);
  renderer = GetRenderer();
}

}  // namespace
