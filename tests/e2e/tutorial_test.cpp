// The real program shows the garden's tutorial on the first visit: its panel
// darkens the scene, next walks the steps, close ends them, and once the
// player has left for the main menu the saved record holds how far they got.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/files/filepath.h"
#include "core/files/prefs.h"
#include "game/data/gameprogress.h"
#include "game/data/progressstore.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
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
               demo.LeaveToMainMenu() + Settled("FirstEnterName") + "quit";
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

// A tutorial's first panel left by its Skip (or Escape, which takes Skip
// where the panel has one): no later step of that tutorial shows, neither
// the garden's praise after the first find nor its reminder. The garden's
// reminder comes after a millisecond of quiet here, so that it would show
// at once. Walked through instead, both come; and the attic's guide, whose
// panels have no Skip, still says to take up the flash light in the dark
// corner after its first panel was closed with Escape.
struct FirstPanelLeft {
  const char* name;
  const char* location;  // the main loop goes straight into it; null: the demo's own
  std::string (*play)(const DemoData& demo);
  std::vector<const char*> shown, notShown;
};

std::ostream& operator<<(std::ostream& out, const FirstPanelLeft& c) { return out << c.name; }

// The first find in the garden: its list's first thing, or its second where
// the shuffle left the first out.
std::string FirstFind(const LocationPlan& garden) {
  const std::vector<std::string> free = garden.FreeItems();
  const std::string leftOut = "' leaves out '" + free.at(0) + "'";
  return UnlessLogged(leftOut, garden.Find(free.at(0))) + IfLogged(leftOut, garden.Find(free.at(1)));
}

// The garden's first find, once the panel left shows none: a reminder that
// came anyway is closed so that the play goes on (the log tells of it).
std::string GardenFirstFind(const DemoData& demo) {
  return Settled("MainGame") +
         IfLogged("tutor: garden: step 4 'remind' shown", ClickWhenSettled("MainGame", kNext) + Settled("MainGame")) +
         FirstFind(LocationPlan(demo, "garden")) + Settled("MainGame");
}

std::string GardenWelcome() { return Logged("tutor: garden: step 0 'welcome' shown") + Settled("MainGame"); }

std::string GardenSkipped(const DemoData& demo) {
  return GardenWelcome() + demo.SkipTutorialOn("MainGame", "garden") + GardenFirstFind(demo);
}

std::string GardenEscaped(const DemoData& demo) {
  return GardenWelcome() + "key escape;" + Logged("tutor: garden: step 0 'welcome' left by its skip button") +
         GardenFirstFind(demo);
}

std::string GardenSkippedOnItsSecondPanel(const DemoData& demo) {
  return GardenWelcome() + ClickWhenSettled("MainGame", kNext) + Logged("tutor: garden: step 1 'list' shown") +
         Settled("MainGame") + "key escape;" + Logged("tutor: garden: step 1 'list' left by its skip button") +
         GardenFirstFind(demo);
}

std::string GardenWalkedThrough(const DemoData& demo) {
  return GardenWelcome() + ClickWhenSettled("MainGame", kNext) + Logged("tutor: garden: step 1 'list' shown") +
         ClickWhenSettled("MainGame", kNext) + Logged("tutor: garden: step 2 'hint' shown") +
         ClickWhenSettled("MainGame", kNext) + Logged("tutor: garden: step 4 'remind' shown") +
         ClickWhenSettled("MainGame", kNext) + Settled("MainGame") + FirstFind(LocationPlan(demo, "garden")) +
         Logged("tutor: garden: step 3 'found' shown") + Settled("MainGame");
}

std::string QuartersSkipped(const DemoData& demo) {
  return OpenFromMap(demo, "Sudoku", "Sudoku") + Logged("tutor: Sudoku: step 0 'q_turn' shown") +
         demo.SkipTutorialOn("Sudoku", "Sudoku") + Logged("tutor: Sudoku: step 0 'q_turn' left by its skip button") +
         Settled("Sudoku");
}

// The dark corner opened before the light is found: the guide's first panel
// there, closed with Escape; then the light found and the corner opened with
// it in the pane.
std::string AtticDarkAfterTheFirstPanelEscaped(const DemoData& demo) {
  const LocationPlan attic(demo, "attic");
  std::string steps = demo.Arrive("attic") + attic.ClickOn("scenes/attic/corner") +
                      LoggedInAnyOrder("scene: close-up 3 opened") + Logged("tutor: attic: step 3 'nolight' shown") +
                      Settled("MainGame") + "key escape;" +
                      Logged("tutor: attic: step 3 'nolight' left by its close button") + Settled("MainGame") +
                      ClickWhenSettled("MainGame", demo.Descriptor("scripts/maingameres.xml", "but_x").Centre()) +
                      Logged("scene: close-up 3 closed");
  for (const std::string& name : attic.FreeItems()) steps += attic.Find(name);
  return steps + attic.ClickOn("scenes/attic/corner") + LoggedInAnyOrder("scene: close-up 3 opened") +
         Logged("tutor: attic: step 0 'dark' shown") + Settled("MainGame");
}

class ProgramTutorialFirstPanel : public testing::TestWithParam<FirstPanelLeft> {};

TEST_P(ProgramTutorialFirstPanel, LeftByItsSkipNoLaterStepShows) {
  const FirstPanelLeft& c = GetParam();
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const fs::path data =
      sandbox.LinkDemoData(c.location ? MainLoopInto(c.location) : built.Read("scripts/mainloop.lua"));
  const DemoData demo(data / "assets");
  const fs::path garden = data / "assets" / "levels" / "garden.xml";
  std::string level = demo.Read("levels/garden.xml");
  const std::string lull = "lullTimeToShow=\"45000\"";
  ASSERT_NE(level.find(lull), std::string::npos);
  level.replace(level.find(lull), lull.size(), "lullTimeToShow=\"1\"");
  fs::remove(garden);
  std::ofstream(garden) << level;

  const ProgramResult result = sandbox.Play(data.string(), "window;" + c.play(demo) + "quit");
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  for (const char* line : c.shown) EXPECT_NE(result.log.find(line), std::string::npos) << line << "\n" << result.log;
  for (const char* line : c.notShown) EXPECT_EQ(result.log.find(line), std::string::npos) << line << "\n" << result.log;
}

INSTANTIATE_TEST_SUITE_P(
    Tutorials, ProgramTutorialFirstPanel,
    testing::Values(
        FirstPanelLeft{"GardenSkip", "garden", GardenSkipped, {},
                       {"'list' shown", "'hint' shown", "'found' shown", "'remind' shown"}},
        FirstPanelLeft{"GardenEscape", "garden", GardenEscaped, {},
                       {"'list' shown", "'hint' shown", "'found' shown", "'remind' shown"}},
        FirstPanelLeft{"GardenSecondPanelEscape", "garden", GardenSkippedOnItsSecondPanel, {},
                       {"'hint' shown", "'found' shown", "'remind' shown"}},
        FirstPanelLeft{"GardenWalkedThrough", "garden", GardenWalkedThrough, {"'found' shown", "'remind' shown"}, {}},
        FirstPanelLeft{"QuartersSkip", nullptr, QuartersSkipped, {}, {"'q_sum' shown"}},
        FirstPanelLeft{"AtticEscape", "attic", AtticDarkAfterTheFirstPanelEscaped, {"'dark' shown"}, {}}),
    [](const testing::TestParamInfo<FirstPanelLeft>& info) { return std::string(info.param.name); });

}  // namespace
