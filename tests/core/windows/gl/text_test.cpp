// A text window drawn on the real OpenGL device, headless: the rasteriser's
// runs go to the renderer as line lists and must light exactly the pixels
// the glyph covers, at the window's place on the screen.
#include <gtest/gtest.h>

#include <cstring>

#include "core/files/filepath.h"
#include "core/graphics/renderer.h"
#include "core/text/qxminivecdraw.h"
#include "core/windows/rendererbridge.h"
#include "core/windows/text.h"
#include "tests/core/text/layoutfonts.h"
#include "tests/core/windows/windowtesting.h"
#include "tests/support/headlessgl.h"

namespace {

class GlTextTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 120;

  static void SetUpTestSuite() { HeadlessGl::Open("text", kWidth, kHeight); }
  static void TearDownTestSuite() { HeadlessGl::Close(); }

  void SetUp() override {
    ASSERT_NE(HeadlessGl::Display(), nullptr);
    ResetFileSystemForTests();
    InstallTestFonts();
    SetDisplayHost(&host_);
    TRenderer* renderer = GetRenderer();
    renderer->Backend().SetDisplay(kWidth, kHeight, false, true);
    ASSERT_NE(renderer->Backend().GetDevice(), nullptr);
    GetMiniVecDraw().CalibrateLines();
    manager = std::make_unique<TWindowManager>(&platform, &bridge);
    screen = new TScreen;
    screen->SetClearColour(TRgbaColor(0, 0, 1, 1));
    manager->PushScreen(screen);
  }
  void TearDown() override {
    manager.reset();
    DestroyMiniVecDraw();
    DestroyRenderer();
    SetDisplayHost(nullptr);
    DestroyFontCache();
    ResetFileSystemForTests();
  }
  void DrawFrame() {
    time.Advance(1000);
    manager->Invalidate();
    TPlatformEvent idle;
    idle.type = kEventIdle;
    manager->HandleEvent(idle);
    ASSERT_FALSE(manager->IsRedrawNeeded());
  }
  uint32_t Pixel(int x, int y) {
    GfxSurfacePtr back = GetRenderer()->Backend().GetDevice()->BackBuffer();
    GfxLockedRect lr;
    EXPECT_EQ(back->Lock(nullptr, GfxLock::ReadOnly, lr), GfxErr::Ok);
    uint32_t v = 0;
    std::memcpy(&v, lr.bits + y * lr.pitch + x * GfxBytesPerPixel(back->Desc().format),
                GfxBytesPerPixel(back->Desc().format));
    back->Unlock();
    return v & 0xFFFFFF;
  }

  HeadlessGlHost host_;
  FakeTime time{100000};
  FakeWindowPlatform platform;
  TRendererWindowBridge bridge;
  std::unique_ptr<TWindowManager> manager;
  TScreen* screen = nullptr;
};

TEST_F(GlTextTest, BoxGlyphLightsExactlyItsPixels) {
  float startX = 0, endX = 0, y = 0;
  GetMiniVecDraw().GetLineOffsets(startX, endX, y);
  EXPECT_FALSE(startX == -0.75f && endX == -0.75f && y == 0.25f) << "the calibration fell back";

  auto* text = new TText;
  screen->AddChild(text, true);
  MapStyle style{{"label", std::string("a")}, {"x", 20.0}, {"y", 30.0}, {"w", 100.0}, {"h", 40.0}};
  style.tables["font"] = {std::string("test.mvec"), 25.0, TVec4(1, 1, 1, 1)};
  text->Init(style);
  DrawFrame();

  // The glyph box covers x 1.5 to 6.5 and rows 7 to 19 of the window
  // (size 25: 5 pixels wide, baseline at row 19): screen x 21.5 to 26.5 and
  // y 37 to 49.
  for (int x = 22; x <= 25; ++x) {
    for (int row = 38; row <= 48; ++row) EXPECT_EQ(Pixel(x, row), 0xFFFFFFu) << x << "," << row;
  }
  EXPECT_EQ(Pixel(20, 42), 0x0000FFu);
  EXPECT_EQ(Pixel(27, 42), 0x0000FFu);
  EXPECT_EQ(Pixel(23, 35), 0x0000FFu);
  EXPECT_EQ(Pixel(23, 50), 0x0000FFu);
  // The half-covered column at the left edge blends half-way.
  const uint32_t edge = Pixel(21, 42);
  EXPECT_GT(edge & 0xFF, 0x40u);
  EXPECT_LT((edge >> 16) & 0xFF, 0xC0u);
  EXPECT_GT((edge >> 16) & 0xFF, 0x40u);
}

}  // namespace
