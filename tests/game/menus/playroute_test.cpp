// Where "play" leads when the saved progress still points at a location the
// player has won (a save made between a win and the record of where the game
// went next): never back into it, on to the next open location instead.
#include "game/menus/playroute.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/files/log.h"
#include "game/data/gamedata.h"
#include "game/data/gameprogress.h"
#include "tests/core/files/filesystem_fixture.h"

namespace {

// Main.xml has two levels. Level 1 holds chapter 1 (garden, library) and chapter 2 (attic), and
// level 2 holds chapter 3 (harbour). This gives cases a chapter to pass within a level, and a
// level end.
class PlayRouteTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    dir.Write("data/main.xml",
              "<Main><Levels>"
              "<Level id='1'><Chapt id='1'><Loc filename='garden'/><Loc filename='library'/></Chapt>"
              "<Chapt id='2'><Loc filename='attic'/></Chapt></Level>"
              "<Level id='2'><Chapt id='3'><Loc filename='harbour'/></Chapt></Level>"
              "</Levels></Main>");
    RegisterFolderFiles(dir / "data", "");
    LoadMainXml(false);
  }
  void TearDown() override {
    // Progress is a shared singleton, so it is reset, and the log is detached from the temporary
    // folder before that folder goes.
    GetGameProgress().Reset();
    SetLogFolder(nullptr);
    FileSystemTest::TearDown();
  }
  // SetLogFolder points the log at the test folder, so its logfile.txt holds what the route logged
  // for the case.
  std::string Log() const { return dir.Read("logfile.txt"); }
};

TEST_F(PlayRouteTest, ASavedLocationAlreadyWonIsDroppedAndPlayGoesOnToTheNextOpenOne) {
  // State 1 marks a location as won. The portal case shows that state 2 still counts as open.
  const auto won = [](GameProgress_t& p, std::initializer_list<const char*> names) {
    for (const char* name : names) p.GetLocInfo(name).state = 1;
  };
  const struct {
    const char* what;
    std::function<void(GameProgress_t&)> setup;
    PlayRoute_t::Kind kind;
    const char* location;
    int32_t chapterId;
    const char* logged;  // empty: nothing about won locations or passed chapters
  } cases[] = {
      {"the won location's diary page",
       [&](GameProgress_t& p) {
         won(p, {"garden"});
         p.lastDiaryLocation = "garden";
       },
       PlayRoute_t::kNextLocation, "", 1,
       "play: the saved diary location 'garden' is already won; play goes on to the next open location"},
      {"the won location as left unfinished",
       [&](GameProgress_t& p) {
         won(p, {"garden"});
         p.lastNotCompletedLocation = "garden";
       },
       PlayRoute_t::kNextLocation, "", 1, "play: the saved unfinished location 'garden' is already won"},
      {"a won diary page gives way to an unfinished location",
       [&](GameProgress_t& p) {
         // The won diary page is dropped and the unfinished library is taken instead.
         won(p, {"garden"});
         p.lastDiaryLocation = "garden";
         p.lastNotCompletedLocation = "library";
       },
       PlayRoute_t::kUnfinishedLocation, "library", 1, "the saved diary location 'garden' is already won"},
      {"the next location's diary page stays",
       [&](GameProgress_t& p) {
         // Only the won entry (the unfinished garden) is dropped; the library's diary page is
         // still played.
         won(p, {"garden"});
         p.lastDiaryLocation = "library";
         p.lastNotCompletedLocation = "garden";
       },
       PlayRoute_t::kDiary, "library", 1, "the saved unfinished location 'garden' is already won"},
      // A portal's countdown leaves the location open.
      {"a location with a portal countdown is still played",
       [](GameProgress_t& p) {
         p.GetLocInfo("garden").state = 2;
         p.lastNotCompletedLocation = "garden";
       },
       PlayRoute_t::kUnfinishedLocation, "garden", 1, ""},
      {"the chapter's last location won and saved before the game moved on",
       [&](GameProgress_t& p) {
         // Both locations of chapter 1 are won, so progress moves on to chapter 2 and play starts
         // its first open location.
         won(p, {"garden", "library"});
         p.lastDiaryLocation = "library";
         p.lastNotCompletedLocation = "library";
       },
       PlayRoute_t::kNextLocation, "", 2, "play: chapter 1 of level 1 is passed; on to chapter 2"},
      {"an open chapter stays", [&](GameProgress_t& p) { won(p, {"garden"}); }, PlayRoute_t::kNextLocation, "", 1,
       ""},
      // The level's end (its mini-game, then the next level) takes over.
      {"every chapter of the level passed", [&](GameProgress_t& p) { won(p, {"garden", "library", "attic"}); },
       PlayRoute_t::kNextLocation, "", 1, ""},
      {"a saved level that main.xml lacks", [](GameProgress_t& p) { p.levelId = 7; }, PlayRoute_t::kNextLocation, "",
       1, "ERROR: play: the saved level 7 is not a level of main.xml; the game starts over"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetLogFolder(dir.path().c_str());  // a fresh log for the case
    GameProgress_t& progress = GetGameProgress();
    // Progress is reset before each case, so no state from the previous case reaches the route.
    progress.Reset();
    progress.firstRun = 0;
    c.setup(progress);
    // ChoosePlayRoute changes the progress it is given, so the chapter and the saved names are
    // checked on progress afterwards.
    const PlayRoute_t route = ChoosePlayRoute(progress);
    EXPECT_EQ(route.kind, c.kind);
    EXPECT_EQ(route.location, TSharedString(c.location));
    EXPECT_EQ(progress.chapterId, c.chapterId);
    // Nothing the route dropped or took comes back at the next press.
    for (const TSharedString& saved : {progress.lastDiaryLocation, progress.lastNotCompletedLocation}) {
      if (saved.IsEmpty()) continue;
      EXPECT_NE(progress.GetLocInfo(saved).state, 1) << saved.CStr();
    }
    const std::string log = Log();
    // A non-empty expectation is matched as a substring, so a case may give just the part of the
    // log line it cares about.
    if (*c.logged) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("already won"), std::string::npos) << log;
      EXPECT_EQ(log.find("is passed"), std::string::npos) << log;
    }
  }
}

}  // namespace
