// The demo game's main.xml and infos.xml load into the expected tables.

#include <gtest/gtest.h>

#include "core/files/fileindex.h"
#include "core/files/log.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "game/data/xmldocs.h"
#include "tests/core/base/sharedstringtext.h"
#include "tests/core/files/filesystem_fixture.h"
#include "tests/game/support/recordinghost.h"

namespace {

// Loads the real demo data from the source tree and logs into the temporary folder, so a test can
// read the log file afterwards.
class DemoData : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    SetLogFolder(dir.path().c_str());
    RegisterFolderFiles(std::string(QX_SOURCE_DIR) + "/data", "");
    // A fatal failure here stops SetUp, and the test body does not run.
    ASSERT_TRUE(host.strings.AddFile("strings.xml"));
    LoadMainXml(true);
    LoadInfosXml();
  }
  void TearDown() override {
    // Clearing the log folder stops later tests from writing into a folder that TearDown removes.
    SetLogFolder(nullptr);
    FileSystemTest::TearDown();
  }
  RecordingHost host;
};

TEST_F(DemoData, TablesAndCounts) {
  ASSERT_EQ(GetLevels().size(), 2u);
  const LevelDesc_t* one = FindLevel(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(Str(one->name), "The Old Manor");
  EXPECT_EQ(one->firstChapter, 1);
  EXPECT_EQ(one->lastChapter, 2);
  // The first location of the level's first chapter.
  const LocDesc_t& garden = one->chapters[0].locations[0];
  EXPECT_EQ(Str(garden.itemsText), "Garden");
  EXPECT_EQ(garden.coinCount, 2);
  EXPECT_EQ(garden.itemTotal, 5);
  const LevelDesc_t* two = FindLevel(2);
  ASSERT_NE(two, nullptr);
  // Chapters are walked by ascending id: the lighthouse's must follow the harbour's.
  EXPECT_EQ(two->firstChapter, 3);
  EXPECT_EQ(two->lastChapter, 4);
  EXPECT_EQ(Str(FindChapter(2, 3)->locations[0].filename), "harbour");
  EXPECT_EQ(Str(FindChapter(2, 4)->locations[0].itemsText), "Lighthouse");
  for (const LevelDesc_t& level : GetLevels())
    for (const ChapterDesc_t& chapter : level.chapters)
      for (const LocDesc_t& loc : chapter.locations) {
        // Each location named by the demo needs a level file that opens and at least one counted
        // item.
        EXPECT_TRUE(TestLocName(loc.filename)) << loc.filename.CStr();
        EXPECT_GT(loc.itemTotal, 0) << loc.filename.CStr();
      }
  EXPECT_TRUE(IsToolId("flashlight"));
  EXPECT_EQ(IsNeedStartComics(), 0);
  // No "ERROR" anywhere in the log shows that every load during SetUp succeeded.
  EXPECT_EQ(TempFolder::ReadFile(dir / "logfile.txt").find("ERROR"), std::string::npos);

  int32_t v = 0;
  // The demo's map offers every mini-game; each level's mini-game is one of
  // its puzzles, recorded as reached when the story gets there.
  EXPECT_EQ(GetChildIntAttr(GetMainXml(), "Common", "MGDirectAccess", v, 0), 1);
  EXPECT_EQ(v, 1);
  for (const LevelDesc_t& level : GetLevels()) {
    // Resetting first means each check sees only the one mini-game that was just recorded.
    GetGameProgress().Reset();
    RecordReachedMiniGame(level.mgame);
    EXPECT_EQ(GetGameProgress().miniGameNames.size(), 1u) << level.mgame.CStr();
  }
  float f = 0;
  EXPECT_EQ(GetChildFloatAttr(GetMainXml(), "Common", "waitInfosTime", f, 1.0f), 1);
  EXPECT_FLOAT_EQ(f, 1.5f);
  ASSERT_NE(GetInfosXml().RootElement(), nullptr);
  EXPECT_NE(GetInfosXml().RootElement()->FirstChildElement("Info"), nullptr);

  GameProgress_t& progress = GetGameProgress();
  progress.Reset();
  EXPECT_EQ(progress.hintShowingTime, -1);
  // Passing into the attic moves progress to its level and chapter and completes every location
  // before it.
  AddLocInfoPassBefore("attic");
  EXPECT_EQ(progress.levelId, 1);
  EXPECT_EQ(progress.chapterId, 2);
  EXPECT_TRUE(progress.IsChapterComplete(1, 1));
  // The last location is reached through every chapter before it.
  AddLocInfoPassBefore("lighthouse");
  EXPECT_EQ(progress.levelId, 2);
  EXPECT_EQ(progress.chapterId, 4);
  // State 1 marks the harbour as done because it comes before the lighthouse.
  EXPECT_EQ(progress.GetLocInfo("harbour").state, 1);
  // The level is not complete, because the lighthouse itself is still open.
  EXPECT_FALSE(progress.IsLevelComplete(2));
}

}  // namespace
