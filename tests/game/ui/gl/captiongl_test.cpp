// A game button's caption on the real OpenGL device: the text from the
// string table is drawn where the button puts its caption.
#include <gtest/gtest.h>

#include "core/files/filepath.h"
#include "core/files/stringtable.h"
#include "core/graphics/renderer.h"
#include "core/text/fontcache.h"
#include "core/text/qxminivecdraw.h"
#include "game/data/gametext.h"
#include "game/ui/animbutton.h"
#include "game/ui/buttontextcaption.h"
#include "tests/core/text/layoutfonts.h"
#include "tests/support/headlessgl.h"

namespace {

class CaptionGlTest : public HeadlessGlRendererTest {
 protected:
  static constexpr int kWidth = 160, kHeight = 80;
  CaptionGlTest() : HeadlessGlRendererTest(kWidth, kHeight) {}
  static void SetUpTestSuite() { HeadlessGl::Open("caption", kWidth, kHeight); }
  static void TearDownTestSuite() { HeadlessGl::Close(); }
  void SetUp() override {
    ResetFileSystemForTests();
    InstallTestFonts();
    HeadlessGlRendererTest::SetUp();
    GetMiniVecDraw().CalibrateLines();
  }
  void TearDown() override {
    SetButtonCaptionFactory(nullptr);
    DestroyMiniVecDraw();
    HeadlessGlRendererTest::TearDown();
    DestroyFontCache();
    ResetFileSystemForTests();
  }
  // Lit pixels (not the black background) inside a rectangle of the last frame.
  int Lit(int left, int top, int right, int bottom) {
    int lit = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) lit += (BackBufferPixel(x, y) & 0xFFFFFF) != 0;
    return lit;
  }
};

TEST_F(CaptionGlTest, TheButtonsLabelIsDrawnAtItsCaptionPlace) {
  InstallButtonTextCaption();
  TStringTable table;
  ASSERT_TRUE(table.AddText("<Workbook><Worksheet><Table><Row><Cell><Data>play</Data></Cell>"
                            "<Cell><Data>WWW</Data></Cell></Row></Table></Worksheet></Workbook>"));
  SetGameStringTable(&table);
  std::unique_ptr<AnimButton_t> button(CreateAnimButton("play;20,20,120,40;test.mvec;255,255,255,255;255,255,255,255;25", nullptr, 0));
  SetGameStringTable(nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->GetCaptionText().CStr(), "WWW");
  ASSERT_TRUE(renderer->BeginDraw());
  ASSERT_TRUE(renderer->Begin2d());
  renderer->FillRectangle(TPixelRect(0, 0, kWidth, kHeight), TRgbaColor(0, 0, 0, 1));
  button->Render();
  renderer->End2d();
  renderer->EndDraw(false);
  // Three 5-pixel letters at the button's top-left, nothing outside the button.
  EXPECT_GT(Lit(20, 20, 40, 40), 60) << Lit(0, 0, kWidth, kHeight);
  EXPECT_EQ(Lit(0, 0, kWidth, 19), 0);
  EXPECT_EQ(Lit(0, 0, 19, kHeight), 0);
}

}  // namespace
