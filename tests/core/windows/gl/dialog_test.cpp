// A dialog drawn by the window system through the renderer on the real
// OpenGL device, headless, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>

#include "core/graphics/renderer.h"
#include "core/windows/rendererbridge.h"
#include "tests/core/windows/windowtesting.h"
#include "tests/support/headlessgl.h"

namespace {

// A window that paints its whole rectangle in one colour.
class Panel : public TWindow {
 public:
  explicit Panel(TRgbaColor colour) : mColour(colour) {}
  void Draw() override {
    GetWindowManager()->GetRenderer()->FillRectangle(GetLocalRect(), mColour);
  }

 private:
  TRgbaColor mColour;
};

class GlDialogTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 120;

  static void SetUpTestSuite() { HeadlessGl::Open("dialog", kWidth, kHeight); }
  static void TearDownTestSuite() { HeadlessGl::Close(); }

  void SetUp() override {
    ASSERT_NE(HeadlessGl::Display(), nullptr);
    SetDisplayHost(&host_);
    TRenderer* renderer = GetRenderer();
    renderer->Backend().SetDisplay(kWidth, kHeight, false, true);
    ASSERT_NE(renderer->Backend().GetDevice(), nullptr);
    manager = std::make_unique<TWindowManager>(&platform, &bridge);
    screen = new TScreen;
    screen->SetClearColour(TRgbaColor(0, 0, 1, 1));
    manager->PushScreen(screen);
  }
  void TearDown() override {
    manager.reset();
    DestroyRenderer();
    SetDisplayHost(nullptr);
  }

  // Draws one frame and returns the back buffer's pixel as 0xRRGGBB.
  void DrawFrame() {
    time.Advance(1000);
    manager->Invalidate();
    TPlatformEvent idle;
    idle.type = kEventIdle;
    manager->HandleEvent(idle);
    ASSERT_FALSE(manager->IsRedrawNeeded());
  }
  uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y) & 0xFFFFFF; }

  HeadlessGlHost host_;
  FakeTime time{100000};
  FakeWindowPlatform platform;
  TRendererWindowBridge bridge;
  std::unique_ptr<TWindowManager> manager;
  TScreen* screen = nullptr;
};

TEST_F(GlDialogTest, DialogOverTheScreenIsDrawnInItsOwnCoordinatesAndClipped) {
  DrawFrame();
  EXPECT_EQ(Pixel(5, 5), 0x0000FFu);  // the screen clears while it is on top

  auto* dialog = new TModalWindow;
  dialog->SetSize(80, 60);
  manager->PushModal(dialog);
  dialog->SetPosition(40, 30);
  auto* panel = new Panel(TRgbaColor(1, 0, 0, 1));
  dialog->AddChild(panel, true);
  panel->SetSize(80, 60);
  // A child reaching past the dialog is cut at the dialog's edge.
  auto* bar = new Panel(TRgbaColor(0, 1, 0, 1));
  dialog->AddChild(bar, true);
  bar->SetPosition(60, 10);
  bar->SetSize(100, 10);
  screen->SetAlwaysClear(true);
  DrawFrame();

  EXPECT_EQ(Pixel(39, 29), 0x0000FFu);   // outside: the screen
  EXPECT_EQ(Pixel(40, 30), 0xFF0000u);   // the dialog's top-left pixel
  EXPECT_EQ(Pixel(119, 89), 0xFF0000u);  // its bottom-right pixel
  EXPECT_EQ(Pixel(120, 90), 0x0000FFu);
  EXPECT_EQ(Pixel(100, 40), 0x00FF00u);  // the bar, newer, on top of the panel
  EXPECT_EQ(Pixel(119, 45), 0x00FF00u);
  EXPECT_EQ(Pixel(120, 45), 0x0000FFu);  // clipped at the dialog's right edge
}

}  // namespace
