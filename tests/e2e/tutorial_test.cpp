// The real program shows the garden's tutorial on the first visit: its panel
// darkens the scene, next walks the steps, close ends them, and once the
// player has left for the main menu the saved record holds how far they got.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files/filepath.h"
#include "core/files/prefs.h"
#include "game/data/gameprogress.h"
#include "game/data/progressstore.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// The panel's buttons (main.xml "gamepanel"): next and close share a place.
const ScreenPoint kNext{348, 161};

TEST(ProgramTutorial, TheGardenTutorialWalksItsStepsAndIsRemembered) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("garden"));
  const std::string shown = (fs::path(sandbox.folder().path()) / "shown.ppm").string();
  const std::string closed = (fs::path(sandbox.folder().path()) / "closed.ppm").string();

  const DemoData demo(data / "assets");
  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // Next on each step once the scene is settled (the panel in, its shadow
  // dark); the last step's close; then the location menu's "Main menu" and
  // yes, which save the location's state on the way; no player was made,
  // so the menu asks for a name first.
  run.events = "window;" + Logged("scene: location 'garden' loaded") + Settled("MainGame") + "shot " + shown + ";" +
               ClickWhenSettled("MainGame", kNext) + Logged("tutor: garden: step 1 'list' shown") +
               ClickWhenSettled("MainGame", kNext) + Logged("tutor: garden: step 2 'hint' shown") +
               ClickWhenSettled("MainGame", kNext) + Settled("MainGame") + "shot " + closed + ";" +
               demo.PressOn("MainGame", demo.Descriptor("scripts/maingameres.xml", "menu")) +
               demo.PressOn("LocMenu", demo.MenuButton("scripts/LocMenu.lua", "b_mainmenu")) +
               demo.PressOn("YesNo", demo.DialogButton("scripts/yesno.lua", "yes")) + Settled("FirstEnterName") + "quit";
  run.timeoutMs = kRunCeilingMs;
  const ProgramResult result = sandbox.Run(run);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  for (const char* line : {"tutor: garden: step 0 'welcome' shown", "tutor: garden: step 1 'list' shown",
                           "tutor: garden: step 2 'hint' shown"})
    EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;

  // The panel's shadow darkens the scene while it is up, and goes with it.
  const Frame before = ReadFrame(shown), after = ReadFrame(closed);
  ASSERT_EQ(before.width, 1024) << result.log;
  ASSERT_EQ(after.width, 1024) << result.log;
  EXPECT_LT(Brightness(before, 700, 600) * 10, Brightness(after, 700, 600) * 8);
  // Below the guide: the panel's warm parchment, then the blue sky once it closed.
  EXPECT_GT(int(before.At(60, 182)[0]), int(before.At(60, 182)[2]) + 15);
  EXPECT_GT(int(after.At(60, 182)[2]), int(after.At(60, 182)[0]) + 15);

  // The saved record: the three steps walked are done.
  GameProgress_t progress;
  ASSERT_TRUE(LoadSavedProgress(sandbox, demo, progress)) << result.log;
  EXPECT_EQ(progress.GetLocInfo("garden").tutorialMark, 2) << result.log;
}

}  // namespace
