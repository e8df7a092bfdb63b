// The real program's screens that a player leaves with a Back, OK or Close
// button take Escape as that button and Enter as their OK: the credits, More
// games and the puzzle map from the main menu, and a mini-game's win message
// on the map's way. The guide's panels take Enter as their way on, and a
// panel with a single way on takes Escape as that way too. (The story's own
// screens: storyscreens_test.cpp.)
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

// The garden's welcome panel goes on to the next step on Enter, and Escape
// skips the rest of the guide; in the attic the dark corner's guide, whose
// only way on is its close button, closes on Enter, and the guide that
// follows on Escape. A key that did nothing would leave the wait for its
// log line to run out.
TEST(ProgramScreenKeys, TheGuidesPanelsTakeEnterAsTheirWayOnAndASingleWayOnTakesEscapeToo) {
  {
    ProgramSandbox sandbox;
    const fs::path data = sandbox.LinkDemoData(MainLoopInto("garden"));
    const std::string steps =
        "window;" + LoggedInAnyOrder("scene: location 'garden' loaded") +
        Logged("tutor: garden: step 0 'welcome' shown") + Settled("MainGame") + "enter;" + Logged("tutor: garden: step 0 'welcome' left by its next button") +
        Logged("tutor: garden: step 1 'list' shown") + Settled("MainGame") + "key escape;" +
        Logged("tutor: garden: step 1 'list' left by its skip button") + Settled("MainGame") + "quit";
    const ProgramResult result = sandbox.Play(data.string(), steps);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    EXPECT_EQ(result.log.find("step 2 'hint' shown"), std::string::npos) << result.log;
  }
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("attic"));
  const DemoData demo(data / "assets");
  const LocationPlan attic(demo, "attic");
  // The flash light found first waits hidden in the pane: the dark corner
  // brings the guide, and so does the key clicked there.
  const std::string dark = AtticDarkWithTheLightHidden(attic);
  ASSERT_FALSE(dark.empty());
  const std::string steps =
      "window;" + demo.Arrive("attic") + dark + Settled("MainGame") + "enter;" + Logged("tutor: attic: step 0 'dark' left by its close button") +
      Settled("MainGame") + attic.ClickOn("items/key") + Logged("tutor: attic: step 1 'light' shown") +
      Settled("MainGame") + "key escape;" + Logged("tutor: attic: step 1 'light' left by its close button") +
      Settled("MainGame") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  // Escape on the guide is not the screen's menu.
  EXPECT_EQ(result.log.find("LocMenu"), std::string::npos) << result.log;
}

}  // namespace
