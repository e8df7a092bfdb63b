// Progress rules: start values, location records, chapter and level
// completion, the carried-tool order and marking earlier locations done.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/core/base/sharedstringtext.h"
#include "tests/game/support/gamedatafixture.h"

namespace {

class Progress : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    GetGameProgress().playerName = "kept";
    GetGameProgress().Reset();
  }
  GameProgress_t& progress = GetGameProgress();
};

std::string Tools(const GameProgress_t& p) {
  std::string out;
  for (const ToolState_t& t : p.carriedTools) out += Str(t.name) + ":" + std::to_string(t.state) + " ";
  return out;
}

TEST_F(Progress, ResetTakesTheCommonStartValues) {
  progress.levelId = 9;
  progress.locations.emplace_back();
  progress.artNames.push_back("a");
  progress.Reset();
  EXPECT_EQ(progress.levelId, 2);  // startLevelId
  EXPECT_EQ(progress.chapterId, 3);  // startChaptId
  EXPECT_EQ(progress.hintShowingTime, 30);
  EXPECT_EQ(progress.isTimedGame, 2);
  EXPECT_EQ(progress.isFemale, 2);
  EXPECT_EQ(progress.gameIntroDone, 0);
  EXPECT_EQ(progress.firstRun, 1);
  EXPECT_TRUE(progress.locations.empty());
  EXPECT_TRUE(progress.artNames.empty());
  EXPECT_EQ(Str(progress.playerName), "kept");

  LoadMainXml(false);
  ResetFileSystemForTests();
  LoadMainXml(false);  // no main.xml: the built-in defaults
  progress.Reset();
  EXPECT_EQ(progress.levelId, 1);
  EXPECT_EQ(progress.chapterId, 1);
  EXPECT_EQ(progress.hintShowingTime, -1);
}

TEST_F(Progress, LocationRecordsAreMadeOnDemand) {
  LocInfo_t& a = progress.GetLocInfo("garden");
  EXPECT_EQ(a.state, 0);
  EXPECT_EQ(a.firstEntry, 1);
  EXPECT_EQ(a.listDone, 1);
  EXPECT_EQ(a.tutorialMark, -1);
  EXPECT_EQ(a.reminderMark, -1);
  EXPECT_EQ(a.accessibleCount, 1);
  a.state = 1;
  a.tutorialMark = 4;
  a.reminderMark = 2;
  // The reference stays valid while other records are added.
  for (int i = 0; i < 50; ++i) progress.GetLocInfo(TSharedString::Printf("l%d", i));
  EXPECT_EQ(&progress.GetLocInfo("garden"), &a);
  progress.ResetLocMarks("garden");
  EXPECT_EQ(a.tutorialMark, -1);
  EXPECT_EQ(a.reminderMark, -1);
  EXPECT_EQ(a.state, 1);
  progress.RemoveLocInfo("garden");
  progress.RemoveLocInfo("nothing");
  EXPECT_EQ(progress.locations.size(), 50u);
  EXPECT_EQ(progress.GetLocInfo("garden").state, 0);
}

TEST_F(Progress, ChapterAndLevelCompletion) {
  EXPECT_TRUE(progress.IsChapterComplete(3, 5));   // a chapter with no locations
  EXPECT_FALSE(progress.IsChapterComplete(1, 9));  // a missing chapter
  EXPECT_FALSE(progress.IsChapterComplete(1, 1));
  EXPECT_EQ(progress.locations.size(), 1u);  // the walk stops at the first open location
  progress.GetLocInfo("garden").state = 1;
  progress.GetLocInfo("hall").state = 2;  // completed with a countdown is not state 1
  EXPECT_FALSE(progress.IsChapterComplete(1, 1));
  progress.GetLocInfo("hall").state = 1;
  EXPECT_TRUE(progress.IsChapterComplete(1, 1));
  EXPECT_FALSE(progress.IsLevelComplete(1));
  progress.GetLocInfo("attic").state = 1;
  EXPECT_TRUE(progress.IsLevelComplete(1));
  EXPECT_TRUE(progress.IsLevelComplete(2));  // chapters 3 then 1: first above last
  EXPECT_TRUE(progress.IsLevelComplete(0));  // no chapters at all
  EXPECT_FALSE(progress.IsLevelComplete(7));
}

TEST_F(Progress, UpdateToolListKeepsActiveToolsFirst) {
  struct Case {
    const char* name;
    int32_t state;
    const char* after;
  } cases[] = {
      {"c", 1, "a:1 c:1 b:0 "},
      {"d", 0, "a:1 b:0 c:0 d:0 "},
      {"e", 2, "a:1 e:2 b:0 c:0 "},
      {"a", 0, "a:0 b:0 c:0 "},  // back to 0: stays where it is
      {"a", 3, "a:3 b:0 c:0 "},  // the walk reaches the tool itself first
      {"b", 1, "a:1 b:1 c:0 "},
  };
  for (const Case& c : cases) {
    progress.carriedTools = {{"a", 1}, {"b", 0}, {"c", 0}};
    progress.UpdateToolList(c.name, c.state);
    EXPECT_EQ(Tools(progress), c.after) << c.name << " " << c.state;
  }
  progress.carriedTools = {{"x", 0}};
  progress.UpdateToolList("y", 1);
  EXPECT_EQ(Tools(progress), "y:1 x:0 ");
  progress.carriedTools = {{"x", 1}};
  progress.UpdateToolList("y", 1);
  EXPECT_EQ(Tools(progress), "x:1 y:1 ");

  int32_t state = -1;
  EXPECT_TRUE(progress.FindToolPair("y", state));
  EXPECT_EQ(state, 1);
  progress.RemoveToolName("y");
  EXPECT_FALSE(progress.FindToolPair("y", state));
}

TEST_F(Progress, NameLists) {
  progress.AddArtName("a");
  progress.AddArtName("a");
  progress.AddComicsName("c");
  progress.AddComicsName("c");
  EXPECT_EQ(progress.artNames.size(), 1u);
  EXPECT_TRUE(progress.HasComicsName("c"));
  EXPECT_FALSE(progress.HasComicsName("C"));
  EXPECT_FALSE(progress.HasMgName("mg01"));
  progress.miniGameNames.push_back("mg01");
  EXPECT_TRUE(progress.HasMgName("mg01"));
  AddArt("b");
  EXPECT_EQ(progress.artNames.size(), 2u);
}

TEST_F(Progress, ComicsOfTheCurrentLevel) {
  progress.levelId = 1;
  EXPECT_EQ(Str(GetLIComicsName()), "comics1");
  EXPECT_EQ(Str(GetLIComicsPictName()), "comics1.jpg");
  progress.AddComicsName("comics1");
  EXPECT_EQ(Str(GetLIComicsName()), "");  // already shown
  progress.levelId = 42;  // a level main.xml does not have
  EXPECT_EQ(Str(GetLIComicsName()), "");
  EXPECT_EQ(Str(GetLIComicsPictName()), "");
}

TEST_F(Progress, AddLocInfoPassBefore) {
  struct Case {
    const char* name;
    int32_t level, chapter;
    std::vector<const char*> completed;
  } cases[] = {
      {"garden", 1, 1, {}},
      {"attic", 1, 2, {"garden", "hall"}},
      {"cellar", 2, 3, {"garden", "hall", "attic"}},
      // Level 2 is walked from its first chapter (3); chapter 4 does not exist, so "tower" in
      // chapter 1 is never reached and the level and chapter stay.
      {"tower", 9, 9, {"garden", "hall", "attic", "cellar"}},
  };
  for (const Case& c : cases) {
    progress.Reset();
    progress.levelId = 9;
    progress.chapterId = 9;
    AddLocInfoPassBefore(c.name);
    EXPECT_EQ(progress.levelId, c.level) << c.name;
    EXPECT_EQ(progress.chapterId, c.chapter) << c.name;
    std::vector<std::string> done;
    for (const LocInfo_t& info : progress.locations)
      if (info.state == 1) done.push_back(Str(info.name));
    EXPECT_EQ(done, std::vector<std::string>(c.completed.begin(), c.completed.end())) << c.name;
  }
}

}  // namespace
