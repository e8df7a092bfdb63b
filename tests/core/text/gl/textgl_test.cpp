// The rasteriser on the real OpenGL device, headless: the line calibration
// finds exact offsets, and glyphs drawn as line lists light the same pixels,
// with the same coverage, as the runs written straight into a texture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/graphics/renderer.h"
#include "core/graphics/rendererservices.h"
#include "core/runtime/services.h"
#include "core/graphics/texture.h"
#include "core/text/builtinfont.h"
#include "core/text/qxminivecdraw.h"
#include "core/text/textservices.h"
#include "core/text/vecfont.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/support/headlessgl.h"

namespace {

// Side of both the headless surface and the display the renderer is set to.
constexpr int kSize = 128;

// One headless GL context serves the whole suite. Each test installs the host, sets the renderer's
// display to 128 × 128 and requires a device; TearDown destroys the renderer before removing the
// host.
class TextGlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { HeadlessGl::Open("text", kSize, kSize); }
  static void TearDownTestSuite() { HeadlessGl::Close(); }
  void SetUp() override {
    ASSERT_NE(HeadlessGl::Display(), nullptr);
    SetDisplayHost(&host_);
    renderer = GetRenderer();
    renderer->Backend().SetDisplay(kSize, kSize, false, true);
    ASSERT_NE(renderer->Backend().GetDevice(), nullptr);
  }
  void TearDown() override {
    DestroyRenderer();
    SetDisplayHost(nullptr);
  }
  // The back buffer's pixel as 0xRRGGBB.
  uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y) & 0xFFFFFF; }

  HeadlessGlHost host_;
  TRenderer* renderer = nullptr;
  LogCapture log;
};

TEST_F(TextGlTest, CalibrationFindsExactOffsetsAndGlyphsMatchTheDirectPath) {
  TQxMiniVecDraw draw;
  // On a real device the calibration must find exact line offsets and keep the batch size at 256.
  draw.CalibrateLines();
  EXPECT_FALSE(log.Contains("calibration found no exact offsets"));
  EXPECT_EQ(draw.GetBatchSize(), 256);

  TVecFont font(kBuiltinFontImage, kBuiltinFontImageSize);
  const char* text = "Wg&@%";
  // About 30 pixels a line.
  draw.scaleX = draw.scaleY = 4 * 30 / font.GetLineHeight();
  draw.SetStyleColor(1, TPackedColor(0xFFFFC040u), 1.0f);

  // Through the renderer as line lists over black.
  ASSERT_TRUE(renderer->BeginDraw());
  // Cleared to opaque black so the screen starts like the memory texture filled with 0xFF000000
  // below.
  renderer->FillRectangle(TPixelRect(0, 0, kSize, kSize), TRgbaColor(0, 0, 0, 1));
  ASSERT_TRUE(renderer->Begin2d());
  renderer->SetBlendMode(0);
  // Both passes start at the same fractional origin, so sub-pixel placement must agree between
  // line lists and direct writes.
  draw.BeginDraw(5.5f, 40.25f);
  int32_t pen = 0;
  for (const char* c = text; *c; ++c) {
    const int32_t i = font.FindGlyph(uint8_t(*c));
    draw.DrawProgram(font.GetGlyphProgram(i), pen, 0);
    // The pen moves by the advance times scaleX, truncated to whole units, identically in both
    // passes.
    pen += int32_t(font.GetAdvance(i) * draw.scaleX);
  }
  draw.EndDraw();
  renderer->End2d();
  renderer->EndDraw(false);

  // The same runs blended over black in memory.
  auto memory = TTexture::CreateRenderTarget(kSize, kSize, true);
  ASSERT_NE(memory, nullptr);
  {
    uint32_t* p = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(memory->Lock(p, pitch));
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) p[y * pitch + x] = 0xFF000000u;
    memory->Unlock();
  }
  // Passing the texture sends the same runs straight into it instead of to the renderer.
  draw.BeginDraw(5.5f, 40.25f, memory);
  pen = 0;
  for (const char* c = text; *c; ++c) {
    const int32_t i = font.FindGlyph(uint8_t(*c));
    draw.DrawProgram(font.GetGlyphProgram(i), pen, 0);
    pen += int32_t(font.GetAdvance(i) * draw.scaleX);
  }
  draw.EndDraw();
  uint32_t* p = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(memory->Lock(p, pitch));
  int lit = 0, worst = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Only RGB is compared: Pixel drops the back buffer's alpha, and the texture's alpha is
      // masked off here.
      const uint32_t want = p[y * pitch + x] & 0xFFFFFF, got = Pixel(x, y);
      lit += want != 0;
      for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)));
      // worst is a running maximum, so the first channel off by more than 2 stops the test,
      // unlocking the texture before returning.
      if (worst > 2) {
        ADD_FAILURE() << "pixel " << x << "," << y << " want " << std::hex << want << " got " << got;
        memory->Unlock();
        return;
      }
    }
  memory->Unlock();
  // At least 300 pixels carry ink, so the match is not between two black images.
  EXPECT_GT(lit, 300);
}

TEST_F(TextGlTest, TheFirstDisplayModeCalibratesTheProcessRasteriser) {
  // The fixture's renderer is destroyed first, so resetRenderer builds a fresh one through the
  // installed services.
  DestroyRenderer();
  TPlatformServices services;
  InstallRendererServices(services);
  InstallTextServices(services);
  services.resetRenderer(kSize, kSize, false);
  ASSERT_NE(PeekRenderer(), nullptr);
  // Setting the display mode alone must leave the process-wide rasteriser from GetMiniVecDraw
  // calibrated.
  EXPECT_TRUE(GetMiniVecDraw().IsCalibrated());
  EXPECT_EQ(GetMiniVecDraw().GetBatchSize(), 256);
  EXPECT_FALSE(log.Contains("calibration found no exact offsets"));
  services.destroyVectorDraw();
  renderer = PeekRenderer();
}

// The calibration's test runs go through the back buffer; a frame whose
// windows paint nothing there must not show them.
TEST_F(TextGlTest, TheStartUpCalibrationLeavesNoPixelInTheBackBuffer) {
  DestroyRenderer();
  TPlatformServices services;
  InstallRendererServices(services);
  InstallTextServices(services);
  services.resetRenderer(kSize, kSize, false);
  renderer = PeekRenderer();
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(GetMiniVecDraw().IsCalibrated());
  // Any non-black pixel in the top eight rows after start-up counts as calibration output left
  // behind.
  int lit = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < kSize; ++x) lit += Pixel(x, y) != 0;
  EXPECT_EQ(lit, 0);
  services.destroyVectorDraw();
}

}  // namespace
