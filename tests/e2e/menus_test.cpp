// The real program with the demo data opens on the main menu: a first start
// asks for a name, the options change the music volume, the menu quits after
// its question, and a second start keeps the player and the volume.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// Screen positions of the demo's menu (scripts/mainmenu.lua and the dialogs).
const char kQuitAndYes[] = "click 512 644;wait 900;click 402 461";
// Options, a press on the music rail 110 px into the thumb's 276 px of travel (0.398), OK.
const char kMusicDown[] = "click 512 516;wait 900;click 602 266;wait 300;click 512 632;wait 600;";

std::string ReadPrefs(const std::string& file) {
  const std::string command = std::string(QX_BINARY_DIR) + "/bin/qxprefs --settings '" + QX_SOURCE_DIR +
                              "/data/settings.xml' '" + file + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

class ProgramMenus : public ::testing::Test {
 protected:
  ProgramMenus() : data(fs::path(sandbox.folder().path()) / "demo") {
    fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  }
  ProgramResult Start(const std::string& events) {
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    run.events = "window;wait 1500;" + events;
    run.timeoutMs = 45000;
    return sandbox.Run(run);
  }
  std::string Prefs() const { return ReadPrefs(sandbox.UserFolder() + "/prefs.dat"); }
  // A first start's name typed once the name dialog shows: a slow start
  // (a sanitizer build) may take longer than the fixed wait to bring it up.
  std::string TypeName() const {
    const DemoData demo(data / "assets");
    return demo.Shown(demo.DialogButton("scripts/firstentername.lua", "ok")) + "type Robin;";
  }

  ProgramSandbox sandbox;
  fs::path data;
};

TEST_F(ProgramMenus, ANewPlayerChangesTheMusicAndKeepsItAfterARestart) {
  // The name dialog has the focus; OK at (512, 461) accepts.
  ProgramResult first =
      Start(TypeName() + "wait 300;click 512 461;wait 600;" + std::string(kMusicDown) + kQuitAndYes);
  ASSERT_EQ(first.exitCode, 0) << first.log << first.output;
  EXPECT_EQ(first.log.find("Lua"), std::string::npos) << first.log;
  EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "wasRun.txt"));
  std::string prefs = Prefs();
  EXPECT_NE(prefs.find("Robin"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("musiclevel = \"398\""), std::string::npos) << prefs;

  // No name is asked again: the options open at once and OK keeps the volume.
  ProgramResult second = Start("click 512 516;wait 900;click 512 632;wait 600;" + std::string(kQuitAndYes));
  ASSERT_EQ(second.exitCode, 0) << second.log << second.output;
  prefs = Prefs();
  EXPECT_NE(prefs.find("Robin"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("musiclevel = \"398\""), std::string::npos) << prefs;
}

TEST_F(ProgramMenus, PlayReachesTheFirstLocationAndTheLocationMenuLeadsBack) {
  // Play; each click takes the level's comics to its next skip point and the
  // last one leaves it; the location's menu button, "Main menu" and yes; then
  // the main menu quits as always. "stackline" counts the open screens on the
  // main menu before and after.
  std::string events = TypeName() + "wait 300;click 512 461;wait 1000;stackline;wait 300;click 512 388;wait 2500;";
  for (int i = 0; i < 5; ++i) events += "click 300 300;wait 1500;";
  // The tutorial's skip button closes its panel, which holds the pane's buttons while it teaches them.
  events += "wait 5000;click 168 161;wait 800;click 835 722;wait 1500;click 512 464;wait 900;click 402 461;wait 4000;";
  ProgramResult run = Start(events + "stackline;wait 300;" + kQuitAndYes);
  ASSERT_EQ(run.exitCode, 0) << run.log << run.output;
  EXPECT_NE(run.log.find("scene: location 'garden' loaded"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Lua"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("No window named"), std::string::npos) << run.log;
  // The location's screen is closed on the way back, not left open (and drawn) under the menu.
  std::vector<int> modals;
  for (size_t at = run.output.find(" modals "); at != std::string::npos; at = run.output.find(" modals ", at + 1))
    modals.push_back(std::atoi(run.output.c_str() + at + 8));
  ASSERT_EQ(modals.size(), 2u) << run.output;
  EXPECT_GT(modals[0], 0);
  EXPECT_EQ(modals[1], modals[0]);
  // The location was left unfinished with its state saved: "play" goes back to it.
  const std::string prefs = Prefs();
  EXPECT_NE(prefs.find("sLastNotCompletedLocation = \"garden\""), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("firstRun = \"0\""), std::string::npos) << prefs;
}

// Credits and back, then the puzzle map and the picture-cycling tables from it.
TEST_F(ProgramMenus, TheCreditsAndThePuzzleMapOpenFromTheMenu) {
  const std::string shots = sandbox.folder() / "shot";
  // Credits at (392, 552) 240 x 56, its OK at (432, 620) 160 x 44; the map button at
  // (824, 688) 160 x 44; on the map the tables' square at (222, 346) 120 x 90 and
  // "Play" at (322, 640) 160 x 44.
  const std::string events = TypeName() + "wait 300;click 512 461;wait 800;shot " + shots + "menu;" +
                             "click 512 580;wait 2000;shot " + shots + "credits;click 512 642;wait 1500;shot " +
                             shots + "back;click 904 710;wait 2500;shot " + shots + "map;click 282 391;wait 300;" +
                             "click 402 662;wait 3000;shot " + shots + "tables;quit";
  const ProgramResult run = Start(events);
  ASSERT_EQ(run.exitCode, 0) << run.log << run.output;
  EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Lua"), std::string::npos) << run.log;

  // Bookshelves behind the menu; the light panels of the credits and of the map over them.
  auto brightness = [&shots](const char* name, int x, int y) {
    const Frame frame = ReadFrame(shots + name);
    if (frame.width != 1024) return -1;
    const unsigned char* p = frame.At(x, y);
    return p[0] + p[1] + p[2];
  };
  EXPECT_LT(brightness("menu", 330, 520), 450);
  EXPECT_GT(brightness("credits", 330, 520), 600);
  EXPECT_LT(brightness("back", 330, 520), 450);
  EXPECT_GT(brightness("map", 330, 520), 600);
  // The tables: a parchment field left of the game's dark side pane.
  EXPECT_GT(brightness("tables", 560, 180), 600);
  EXPECT_LT(brightness("tables", 930, 300), 300);
}

}  // namespace
