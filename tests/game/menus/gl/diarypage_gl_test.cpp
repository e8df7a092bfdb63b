// A diary page on the real OpenGL device, headless: the page text is drawn
// into the left page's picture and copied into the open book, and the book
// shows it, read back pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/files/fileindex.h"
#include "core/files/filepath.h"
#include "core/files/stringtable.h"
#include "core/graphics/renderer.h"
#include "core/text/fontcache.h"
#include "game/data/gametext.h"
#include "game/story/diaryopenparams.h"
#include "game/menus/diarywin.h"
#include "tests/core/files/tempfolder.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/core/text/layoutfonts.h"
#include "tests/core/windows/windowtesting.h"
#include "tests/support/headlessgl.h"

namespace {

class DiaryGlTest : public HeadlessGlRendererTest {
 protected:
  DiaryGlTest() : HeadlessGlRendererTest(256, 256) {}
  static void SetUpTestSuite() { HeadlessGl::Open("diary", 256, 256); }
  static void TearDownTestSuite() { HeadlessGl::Close(); }

  void SetUp() override {
    HeadlessGlRendererTest::SetUp();
    ResetFileSystemForTests();
    InstallTestFonts();
    std::filesystem::create_directories(files / "pics");
    std::filesystem::create_directories(files / "diary");
    ASSERT_TRUE(MakeImage(files / "pics/spread.png", "256x256 --kind rgba --pattern solid:00000000"));
    ASSERT_TRUE(MakeImage(files / "pics/left.png", "200x200 --kind rgba --pattern solid:FFFFFFFF"));
    std::ofstream(files / "diary/pages.xml")
        << "<Diary><page Name='p1' Text='p_text'/>"
           "<TextParam name='Text' rect='40,40,150,30' font='test.mvec' color='0,0,0,255' xAlign='0' yAlign='0'"
           " fh='25'/></Diary>";
    RegisterFolderFiles(files.path(), "");
    strings.Set("p_text", "WWW");
    SetGameStringTable(&strings);
    DiaryWin_t::SetPreloader([](const TSharedString&) {});
  }
  void TearDown() override {
    DiaryWin_t::SetPreloader(nullptr);
    SetGameStringTable(nullptr);
    DestroyFontCache();
    ResetFileSystemForTests();
    HeadlessGlRendererTest::TearDown();
  }
  uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y) & 0xFFFFFF; }

  TempFolder files;
  TStringTable strings;
};

TEST_F(DiaryGlTest, ThePageTextIsDrawnIntoThePagePictureAndShown) {
  SetDiaryOpenParams("", "p1", "");
  DiaryWin_t diary;
  MapStyle style{{"imgOpenedPage", std::string("pics/spread.png;0,0,256,256")},
                 {"imgLeftPage", std::string("pics/left.png;20,20,200,200")}};
  diary.Init(style);
  ASSERT_EQ(diary.GetPageIndex(), 0);
  ASSERT_EQ(diary.GetState(), DiaryWin_t::kIdle);

  ASSERT_TRUE(renderer->BeginDraw());
  renderer->FillRectangle(TPixelRect(0, 0, 256, 256), TRgbaColor(0, 0, 1, 1));
  renderer->SetTextureFilter(0);
  diary.Draw();
  renderer->EndDraw(false);
  // Outside the book the blue fill shows; on the page, white paper.
  EXPECT_EQ(Pixel(240, 240), 0x0000FFu);
  EXPECT_EQ(Pixel(150, 150), 0xFFFFFFu);
  // The text's first letter (a 5 x 20 pixel box) in black ink at the item's place.
  int ink = 0;
  for (int y = 40; y < 70; ++y) {
    for (int x = 40; x < 60; ++x) ink += Pixel(x, y) == 0 ? 1 : 0;
  }
  EXPECT_GT(ink, 40);
  EXPECT_EQ(Pixel(180, 60), 0xFFFFFFu);  // right of the three letters
}

}  // namespace
