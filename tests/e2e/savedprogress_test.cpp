// Saved progress is outside input: the real program checks each value it
// reads back before use. Tampered values (written with the game's own
// preferences code) are logged and dropped, play goes on to a location that
// can be finished, and the session saves; a save past the file-size limit
// is logged and play goes on.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "game/data/gameprogress.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

class ProgramSavedProgress : public ::testing::Test {
 protected:
  ProgramSavedProgress() : data(fs::path(sandbox.folder().path()) / "demo"), demo(data / "assets") {
    fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  }

  ProgramResult Start(const std::string& steps, long fileSizeLimit = 0) {
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    run.events = "window;" + steps + "quit";
    run.timeoutMs = 600000;
    run.fileSizeLimit = fileSizeLimit;
    const ProgramResult result = sandbox.Run(run);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    // Every screen waited for came.
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
    return result;
  }

  // A player made through the name dialog, as a person makes one; with a
  // shot, a frame of the main menu that greets the player.
  void NewPlayer(const std::string& shot = {}) {
    const ScreenButton ok = demo.DialogButton("scripts/firstentername.lua", "ok");
    Start(Settled("FirstEnterName") + "type Robin;" + demo.PressOn("FirstEnterName", ok) + Settled("MainMenu") +
          (shot.empty() ? std::string() : "shot " + shot + ";"));
  }

  // Pixels of the player's name as the main menu draws it: those near the
  // ink of its "usernamedef" text, inside its box.
  int NameInk(const Frame& frame) const {
    std::smatch m;
    const std::string script = demo.Read("scripts/mainmenu.lua");
    const std::regex desc(R"(usernamedef = TextDesc\( *\d+, *(\d+), *(\d+), *(\d+), *(\d+), *"(\d+),(\d+),(\d+))");
    if (!std::regex_search(script, m, desc) || frame.width == 0) {
      ADD_FAILURE() << "no name box in scripts/mainmenu.lua or no frame";
      return 0;
    }
    const int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]);
    const int ink[3] = {std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7])};
    int count = 0;
    for (int py = y; py < y + h && py < frame.height; ++py)
      for (int px = x; px < x + w && px < frame.width; ++px) {
        const unsigned char* p = frame.At(px, py);
        if (std::abs(p[0] - ink[0]) < 40 && std::abs(p[1] - ink[1]) < 40 && std::abs(p[2] - ink[2]) < 40) ++count;
      }
    return count;
  }

  // A player past the first start, who saw the first level's comics
  // (main.xml's level 1 "intro"): "play" leads straight into a location.
  static void PastTheFirstStart(GameProgress_t& p) {
    p.firstRun = 0;
    p.AddComicsName("splash/level1.xml");
  }

  std::string Play() const { return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")); }

  ProgramSandbox sandbox;
  fs::path data;
  DemoData demo;
};

// Every value lies on one path: the main menu's "play" passes the mini-game,
// the diary and the unfinished location, and ends in the next location of
// the chapter (with its menu button), whose saved lists are the tampered ones.
TEST_F(ProgramSavedProgress, TamperedValuesAreLoggedDroppedAndPlayGoesOnToAFinishableLocation) {
  const std::string greeted = sandbox.folder() / "greeted.ppm", fallenBack = sandbox.folder() / "fallenback.ppm";
  NewPlayer(greeted);
  // A script in the player's folder that "play" must never run.
  fs::create_directories(fs::path(sandbox.UserFolder()) / "scripts");
  std::ofstream(fs::path(sandbox.UserFolder()) / "scripts" / "x.lua") << "_ALERT('the saved script ran')\n";
  // The garden's lists as the level has them: a record from before they
  // changed names the second list's entries, nothing found, and none of the first's.
  const std::regex listPattern("<List name=\"([^\"]+)\"[^>]*>([\\s\\S]*?)</List>");
  const std::string level = demo.Read("levels/garden.xml");
  std::vector<std::pair<std::string, int>> lists;  // name, entries
  for (std::sregex_iterator m(level.begin(), level.end(), listPattern), end; m != end; ++m) {
    const std::string items = (*m)[2].str();
    int entries = 0;
    for (size_t at = items.find("<Item "); at != std::string::npos; at = items.find("<Item ", at + 1)) ++entries;
    lists.emplace_back((*m)[1].str(), entries);
  }
  ASSERT_EQ(lists.size(), 2u) << level;
  const int firstListEntries = lists[0].second, allEntries = lists[0].second + lists[1].second;
  const struct {
    const char* what;
    std::function<void(GameProgress_t&)> change;
    std::string logged;
  } cases[] = {
      {"a player-folder script as the mini-game", [](GameProgress_t& p) { p.lastMinigame = "user:scripts/x.lua"; },
       "the saved mini-game 'user:scripts/x.lua' is not one of the game's mini-games"},
      {"a diary location the data lacks", [](GameProgress_t& p) { p.lastDiaryLocation = "sunken_wing"; },
       "the saved diary location 'sunken_wing' is not a location of main.xml"},
      {"an unfinished location outside the data",
       [](GameProgress_t& p) { p.lastNotCompletedLocation = "::/tmp/levels/x"; },
       "the saved unfinished location '::/tmp/levels/x' is not a location of main.xml"},
      {"list entries the level does not have",
       [](GameProgress_t& p) {
         LocInfo_t& garden = p.GetLocInfo("garden");
         garden.listEntries.push_back({INT_MAX, 1, {0}});
         garden.listEntries.push_back({-3, 1, {}});
       },
       "location 'garden': saved list entry 2147483647 is not in the level"},
      {"a record from before the lists changed",
       [&](GameProgress_t& p) {
         LocInfo_t& garden = p.GetLocInfo("garden");
         for (int entry = firstListEntries; entry < allEntries; ++entry) garden.listEntries.push_back({entry, 2, {}});
       },
       "list '" + lists[0].first + "': the saved entries name none of its items; it is built from the level"},
  };
  ASSERT_TRUE(ChangeSavedProgress(sandbox, demo, [&](GameProgress_t& p) {
    PastTheFirstStart(p);
    for (const auto& c : cases) c.change(p);
  }));
  // The current-player index is stale too: the only player takes over.
  ASSERT_TRUE(ChangeSavedCurrentPlayer(sandbox, demo, INT_MAX));

  const ProgramResult run =
      Start(Settled("MainMenu") + "shot " + fallenBack + ";" + Play() + "waitlog 60000 scene: location 'garden' loaded;" +
            demo.SkipTutorial("garden") +
            Settled("MainGame") + demo.Shown(demo.Descriptor("scripts/maingameres.xml", "menu")) +
            demo.FindAllItems("garden") +
            demo.Press(demo.WindowButton("scripts/infogamewin.lua", "ok"), 0) +
            "waitlog 60000 scene: loading location 'library';");
  for (const auto& c : cases) EXPECT_NE(run.log.find(c.logged), std::string::npos) << c.what << "\n" << run.log;
  EXPECT_NE(run.log.find("the stored current player 2147483647 does not exist"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("the saved script ran"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("progress not saved"), std::string::npos) << run.log;
  // The main menu greets the player who took over by name, as it greeted
  // the player on making them: not "Welcome," alone.
  const int greetedInk = NameInk(ReadFrame(greeted)), fallenBackInk = NameInk(ReadFrame(fallenBack));
  EXPECT_GT(greetedInk, 100);
  EXPECT_GT(fallenBackInk, greetedInk * 8 / 10) << greetedInk;

  // The session saved: the first player is current, the garden is won and
  // nothing tampered is kept.
  GameProgress_t saved;
  int players = 0;
  ASSERT_TRUE(LoadSavedProgress(sandbox, demo, saved, &players)) << run.log;
  EXPECT_EQ(players, 1);
  EXPECT_EQ(saved.GetLocInfo("garden").state, 1) << run.log;
  EXPECT_TRUE(saved.lastMinigame.IsEmpty());
  EXPECT_NE(saved.lastDiaryLocation, TSharedString("sunken_wing"));
  EXPECT_NE(saved.lastNotCompletedLocation, TSharedString("::/tmp/levels/x"));
  for (const ListEntryState_t& entry : saved.GetLocInfo("garden").listEntries) {
    EXPECT_GE(entry.entryIndex, 0);
    EXPECT_LT(entry.entryIndex, 1000);
  }
}

// A stored current player that names no player (a number of 300 digits, -1
// beside a player, a word) is damage: it is logged, the first player is
// greeted by name, Play goes on from that player's own progress (past the
// first comics, straight into the garden) and the session saves into that
// player, never into the slot the players share.
TEST_F(ProgramSavedProgress, ACurrentPlayerThatNamesNoPlayerIsLoggedAndTheFirstPlaysOn) {
  NewPlayer();
  ASSERT_TRUE(ChangeSavedProgress(sandbox, demo, [](GameProgress_t& p) { PastTheFirstStart(p); }));
  const struct {
    const char* what;
    std::string stored;
    std::string logged;
  } cases[] = {
      {"300 digits", std::string(300, '7'), "the stored current player 7777777777777777"},
      {"no player beside one", "-1", "the stored current player -1 does not exist"},
      {"a word", "Robin", "the stored current player Robin does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ChangeSavedCurrentPlayer(sandbox, demo, c.stored));
    const std::string menu = sandbox.folder() / "menu.ppm";
    const ProgramResult run = Start(Settled("MainMenu") + "shot " + menu + ";" + Play() +
                                    SettledOneOf("ComicsSpl|MainGame"));
    EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("scene: loading location 'garden'"), std::string::npos) << run.log;
    EXPECT_GT(NameInk(ReadFrame(menu)), 100);
    GameProgress_t saved;
    int players = 0;
    ASSERT_TRUE(LoadSavedProgress(sandbox, demo, saved, &players)) << run.log;
    EXPECT_EQ(players, 1);
    EXPECT_EQ(saved.firstRun, 0) << run.log;
    EXPECT_FALSE(saved.shownComics.empty()) << run.log;
  }
}

// A saved mini-game is taken only by a mini-game window's name or by the
// level's own mini-game script (what the game itself saves on leaving a
// level): any other name, a file by its full path or an ordinary data
// script, is logged and cleared, and play goes on into the location.
TEST_F(ProgramSavedProgress, ASavedMiniGameIsTakenOnlyByTheNamesTheGameSaves) {
  NewPlayer();
  const fs::path outside = fs::path(sandbox.UserFolder()) / "scripts" / "x.lua";
  fs::create_directories(outside.parent_path());
  std::ofstream(outside) << "_ALERT('the saved script ran')\n";
  const struct {
    std::string saved;
    std::string logged;  // what the run waits for
  } cases[] = {
      {"::" + outside.string(), "is not one of the game's mini-games"},
      {"scripts/mainloop.lua", "is not one of the game's mini-games"},
      {"MG01Window", "MG01Window: level "},
      {"scripts/mg01.lua", "MG01Window: level "},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ChangeSavedProgress(sandbox, demo, [&](GameProgress_t& p) {
      PastTheFirstStart(p);
      p.lastMinigame = c.saved.c_str();
    }));
    const bool refused = c.logged.find("MG01Window") == std::string::npos;
    const ProgramResult run = Start(Play() + Logged(c.logged) +
                                    (refused ? demo.Arrive("garden") : SettledAny()));
    if (refused) {
      EXPECT_NE(run.log.find("the saved mini-game '" + c.saved + "' is not one of the game's mini-games; it is cleared"),
                std::string::npos)
          << c.saved << "\n" << run.log;
    }
    EXPECT_EQ(run.log.find("the saved script ran"), std::string::npos) << c.saved << "\n" << run.log;
  }
}

// Under a file-size limit the preferences file cannot be written: each save
// fails with a log line, as on a full disk, the player is told, the file on
// disk stays whole and play goes on into the first location.
TEST_F(ProgramSavedProgress, ASaveBeyondTheFileSizeLimitIsLoggedAndPlayGoesOn) {
  NewPlayer();
  // Saved progress larger than the limit (names of a later demo's games).
  ASSERT_TRUE(ChangeSavedProgress(sandbox, demo, [](GameProgress_t& p) {
    PastTheFirstStart(p);
    for (int i = 0; i < 64; ++i) p.spareNames.push_back(TSharedString(std::string(4096, char('a' + i % 26)).c_str()));
  }));
  const uintmax_t before = fs::file_size(fs::path(sandbox.UserFolder()) / "prefs.dat");
  const long limit = 160 * 1024;
  ASSERT_GT(before, uintmax_t(limit));

  // The player is told, once, before playing on: the notice comes over the
  // main menu, and the saves that fail later in play bring no second one.
  const ProgramResult run =
      Start(demo.PressOn("NoSave", demo.WindowButton("scripts/nosavewindow.lua", "ok")) + Play() +
                "waitlog 60000 scene: location 'garden' loaded;",
            limit);
  EXPECT_NE(run.log.find("Preferences: saving"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("failed; progress is not saved"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("scene: location 'garden' loaded"), std::string::npos) << run.log;
  // The file as it was: whole and still loadable.
  EXPECT_EQ(fs::file_size(fs::path(sandbox.UserFolder()) / "prefs.dat"), before);
  GameProgress_t saved;
  EXPECT_TRUE(LoadSavedProgress(sandbox, demo, saved)) << run.log;
  EXPECT_EQ(saved.spareNames.size(), 64u);
}

}  // namespace
