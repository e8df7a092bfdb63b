// Generated PNG, JPEG and JPEG-2000 pictures loaded as textures and drawn by
// the renderer on the real OpenGL device, headless, read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>

#include "core/graphics/assetmanager.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/support/headlessgl.h"

namespace {

// Draws onto a 128x128 headless display. Pictures are generated into a temporary folder.
class GlTextureTest : public HeadlessGlRendererTest {
 protected:
  GlTextureTest() : HeadlessGlRendererTest(128, 128) {}
  static void SetUpTestSuite() { HeadlessGl::Open("textures", 128, 128); }
  static void TearDownTestSuite() { HeadlessGl::Close(); }

  // The back buffer's pixel as 0xAARRGGBB.
  uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y); }

  TempFolder files;
};

TEST_F(GlTextureTest, DecodedPicturesShowWithTheirPixels) {
  struct {
    const char* file;
    const char* args;
    // Only the lossy JPEG is allowed to differ, by at most 6 per channel.
    int width, height, tolerance;
  } cases[] = {
      {"pic.png", "37x21 --kind rgb", 37, 21, 0},
      {"pal.png", "40x24 --kind palette", 40, 24, 0},
      {"pic.jpg", "37x21 --kind rgb --quality 100", 37, 21, 6},
      {"pic.jp2", "37x21 --kind rgb", 37, 21, 0},
      {"grey.jp2", "30x30 --kind grey", 30, 30, 0},
  };
  for (const auto& c : cases) {
    const std::string path = files / c.file;
    // Writes the picture, plus the expected 4-byte pixels in row order into the .raw file beside
    // it.
    ASSERT_TRUE(MakeImage(path, std::string(c.args) + " --expect '" + path + ".raw'")) << c.file;
    const std::vector<uint8_t> expected = ReadBytes(path + ".raw");
    auto texture = TTexture::Get(("::" + path).c_str(), TTexture::kNoAlpha);
    ASSERT_NE(texture, nullptr) << c.file;

    ASSERT_TRUE(renderer->BeginDraw());
    renderer->FillRectangle(TPixelRect(0, 0, 128, 128), TRgbaColor(0, 0, 0, 1));
    ASSERT_TRUE(renderer->Begin2d());
    renderer->SetTextureFilter(0);
    renderer->SetBlendMode(1);  // opaque: the texels as they are
    // kUseOrigin puts the picture's top-left corner at (10, 20).
    texture->DrawAt(10, 20, 1, 1, 0, TDrawParams::kUseOrigin);
    renderer->End2d();
    renderer->EndDraw(false);

    int worst = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const uint32_t got = Pixel(10 + x, 20 + y);
        const uint8_t* want = &expected[(size_t(y) * c.width + x) * 4];
        // Byte k of a raw pixel is compared with bits 8k of the ARGB value, so the raw bytes run
        // blue, green, red. Alpha is not compared.
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int((got >> (8 * k)) & 255) - int(want[k])));
      }
    }
    EXPECT_LE(worst, c.tolerance) << c.file;
    // The pixels just left of, right of and below the picture must stay black.
    EXPECT_EQ(Pixel(9, 20) & 0xFFFFFF, 0u) << c.file;
    EXPECT_EQ(Pixel(10 + c.width, 20) & 0xFFFFFF, 0u) << c.file;
    EXPECT_EQ(Pixel(10, 20 + c.height) & 0xFFFFFF, 0u) << c.file;
  }
}

}  // namespace
