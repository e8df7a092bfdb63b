// Particles drawn by the 2-D particle renderer on the real OpenGL device,
// headless, read back from the back buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/graphics/assetmanager.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/particles/2dparticlerenderer.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/support/headlessgl.h"

namespace {

class GlParticleTest : public HeadlessGlRendererTest {
 protected:
  GlParticleTest() : HeadlessGlRendererTest(64, 64) {}
  static void SetUpTestSuite() { HeadlessGl::Open("particles", 64, 64); }
  static void TearDownTestSuite() { HeadlessGl::Close(); }
  uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y) & 0xFFFFFF; }

  TempFolder files;
};

TEST_F(GlParticleTest, TintedQuadsLandOnTheirPixels) {
  ASSERT_TRUE(MakeImage(files / "white.png", "8x4 --kind rgba --pattern solid:FFFFFFFF"));
  auto texture = TTexture::Get(("::" + (files / "white.png")).c_str());
  ASSERT_NE(texture, nullptr);
  T2dParticleRenderer particles;
  particles.SetTexture(texture);
  const float opaque[4] = {1, 0, 0, 0};
  particles.SetOption("blendmode", opaque);

  // A red particle at (10, 10) scaled 2 (16 x 8), a green one turned a
  // quarter at (40, 30) (4 wide, 8 high).
  std::array<float, 10> red = {10, 10, 0, -1, 2, 1, 0, 0, 1, 0};
  std::array<float, 10> green = {40, 30, 1, 0, 1, 0, 1, 0, 1, 0};
  TParticleList live{red.data(), green.data()};

  ASSERT_TRUE(renderer->BeginDraw());
  renderer->FillRectangle(TPixelRect(0, 0, 64, 64), TRgbaColor(0, 0, 1, 1));
  ASSERT_TRUE(renderer->Begin2d());
  renderer->SetTextureFilter(0);
  particles.Render(TVec3(0, 0, 0), 1, live, 2);
  renderer->End2d();
  renderer->EndDraw(false);

  // The red quad's edges fall at x 1.5 and 17.5, y 5.5 and 13.5; with the
  // 2-D projection's own half-pixel offset it covers pixels 1..16, 5..12.
  EXPECT_EQ(Pixel(1, 5), 0xFF0000u);
  EXPECT_EQ(Pixel(16, 12), 0xFF0000u);
  EXPECT_EQ(Pixel(0, 5), 0x0000FFu);
  EXPECT_EQ(Pixel(17, 12), 0x0000FFu);
  EXPECT_EQ(Pixel(8, 4), 0x0000FFu);
  EXPECT_EQ(Pixel(8, 13), 0x0000FFu);
  // The turned green quad is 4 wide and 8 high: pixels 37..40, 25..32.
  EXPECT_EQ(Pixel(37, 25), 0x00FF00u);
  EXPECT_EQ(Pixel(40, 32), 0x00FF00u);
  EXPECT_EQ(Pixel(36, 29), 0x0000FFu);
  EXPECT_EQ(Pixel(41, 29), 0x0000FFu);
  EXPECT_EQ(Pixel(39, 24), 0x0000FFu);
  EXPECT_EQ(Pixel(39, 33), 0x0000FFu);
}

}  // namespace
