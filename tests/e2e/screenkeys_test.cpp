// The real program's screens that a player leaves with a Back, OK or Close
// button take Escape as that button and Enter as their OK: the credits, More
// games and the puzzle map from the main menu, and a mini-game's win message
// on the map's way. (The story's own screens: storyscreens_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// A key that does nothing leaves its screen on top: the wait for the screen
// under it then runs out.
constexpr int kAfterKeyMs = kScreenWaitMs;

TEST(ProgramScreenKeys, TheMenusScreensTakeEscapeAsTheirWayBackAndEnterAsTheirOk) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  const ScreenButton credits = demo.MenuButton("scripts/mainmenu.lua", "credit");
  const ScreenButton moreGames = demo.WindowButton("scripts/mainmenu.lua", "moregames");
  const char* const kWon = "scripts/infominigamewin.lua";

  // The picture-cycling tables, opened from the map and skipped, for their
  // win message; Escape there leads back to the map, and Escape on the map
  // to the main menu.
  const ScreenButton start = PaneButton(demo, "butstart");
  std::string steps = OpenFromMap(demo, "mg06", "MG06Window") + demo.Shown(start, 0, true) + IfClick(start.Centre()) +
                      SkipWhileItRuns(demo, "MG06Window") + Settled(kWon) +
                      "key escape;" + Settled("Map", kAfterKeyMs) + "key escape;" + Settled("MainMenu", kAfterKeyMs);
  // The credits close on Escape and on Enter; More games goes back on Escape.
  steps += demo.PressOn("MainMenu", credits) + Settled("CreditsWindow") + "key escape;" +
           Settled("MainMenu", kAfterKeyMs) + demo.PressOn("MainMenu", credits) + Settled("CreditsWindow") + "enter;" +
           Settled("MainMenu", kAfterKeyMs) + demo.PressOn("MainMenu", moreGames) + Settled("XSell") + "key escape;" +
           Settled("MainMenu", kAfterKeyMs) + "quit";
  const ProgramResult run = sandbox.Play(data, steps);
  EXPECT_EQ(run.exitCode, 0) << run.log << run.output;
  EXPECT_EQ(run.output.find("timed out"), std::string::npos) << run.output;
  EXPECT_EQ(run.log.find("Lua"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("MG06Window: level 1 won"), std::string::npos) << run.log;
}

}  // namespace
