// One press of Enter or Escape acts once in the real program. The key comes
// as a key-down and then as its character; a screen that acted on the one
// must not act again on the other. Each case reaches a screen as a player
// does, presses the key once, waits for the screen the press leads to, and
// counts the log lines of what the press did: the guide's panels in the
// locations and the mini-games, the mini-games' own buttons, the menus'
// dialogs and the name dialogs. (The story's screens, the letter and the
// diary among them: storyscreens_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// Where a run starts: a location's screen, or the demo's own main loop (a
// first player named, then the main menu).
enum class Start { kGarden, kAttic, kMenus };

struct OnePress {
  const char* name;
  Start start;
  // The steps from the start to the screen that takes the key.
  std::string (*reach)(const DemoData& demo);
  const char* key;  // a harness step: "enter" or "key escape"
  // The log line of what the press did: exactly once in the run.
  const char* acted;
  // The screen the press leads to, on top and settled.
  const char* after;
};

std::ostream& operator<<(std::ostream& out, const OnePress& c) { return out << c.name; }

std::string GardenWelcome(const DemoData&) {
  return LoggedInAnyOrder("scene: location 'garden' loaded") + Logged("tutor: garden: step 0 'welcome' shown") +
         Settled("MainGame");
}

std::string GardenList(const DemoData& demo) {
  return GardenWelcome(demo) + "enter;" + Logged("tutor: garden: step 1 'list' shown") + Settled("MainGame");
}

// The attic's dark corner opened before the light is found: the guide says
// that a light lies somewhere about.
std::string AtticNoLight(const DemoData& demo) {
  const LocationPlan attic(demo, "attic");
  return demo.Arrive("attic") + attic.ClickOn("scenes/attic/corner") + LoggedInAnyOrder("scene: close-up 3 opened") +
         Logged("tutor: attic: step 3 'nolight' shown") + Settled("MainGame");
}

std::string FirstName(const DemoData&) { return Settled("FirstEnterName") + "type Robin;"; }

std::string Named(const DemoData& demo) {
  return Settled("FirstEnterName") + "type Robin;" +
         demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) + Settled("MainMenu");
}

std::string NewPlayer(const DemoData& demo) {
  return Named(demo) + demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "profile")) +
         demo.PressOn("ChoosePlayerWindow", demo.DialogButton("scripts/chooseplayer.lua", "create")) +
         Settled("EditName") + "type Alex;";
}

std::string MenuScreen(const DemoData& demo, const char* button, const char* screen) {
  return Named(demo) + demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", button)) + Settled(screen);
}
std::string Credits(const DemoData& demo) { return MenuScreen(demo, "credit", "CreditsWindow"); }
std::string Options(const DemoData& demo) { return MenuScreen(demo, "option", "OptionsWindow"); }
std::string QuitQuestion(const DemoData& demo) { return MenuScreen(demo, "quit", "YesNo"); }

// A mini-game from the map, its greeting guide (the first Sudoku's) waiting
// or answered.
std::string SudokuGuide(const DemoData& demo) {
  return OpenFromMap(demo, "Sudoku", "Sudoku") + Logged("tutor: Sudoku: step 0 'q_turn' shown") + Settled("Sudoku");
}
std::string Sudoku(const DemoData& demo) { return OpenFromMap(demo, "Sudoku", "Sudoku", true); }
std::string Simon(const DemoData& demo) { return OpenFromMap(demo, "simon", "SimonEngine"); }
std::string Shooter(const DemoData& demo) { return OpenFromMap(demo, "shooter", "Shooter"); }
std::string ClothesMatch(const DemoData& demo) { return OpenFromMap(demo, "clothesmatch", "ClothesMatch"); }
std::string SimonsMenu(const DemoData& demo) { return Simon(demo) + "key escape;" + Settled("LocMenuMiniGame"); }

const OnePress kCases[] = {
    {"GardenWelcomeEnter", Start::kGarden, GardenWelcome, "enter",
     "tutor: garden: step 0 'welcome' left by its next button", "MainGame"},
    {"GardenListEscape", Start::kGarden, GardenList, "key escape",
     "tutor: garden: step 1 'list' left by its skip button", "MainGame"},
    {"AtticNoLightEnter", Start::kAttic, AtticNoLight, "enter",
     "tutor: attic: step 3 'nolight' left by its close button", "MainGame"},
    {"AtticNoLightEscape", Start::kAttic, AtticNoLight, "key escape",
     "tutor: attic: step 3 'nolight' left by its close button", "MainGame"},
    {"SudokuGuideEnter", Start::kMenus, SudokuGuide, "enter", "tutor: Sudoku: step 0 'q_turn' left by its next button",
     "Sudoku"},
    {"SudokuEscape", Start::kMenus, Sudoku, "key escape", "keys: Sudoku: its 'menu' button pressed", "LocMenuMiniGame"},
    {"SimonEscape", Start::kMenus, Simon, "key escape", "keys: SimonEngine: its 'menu' button pressed",
     "LocMenuMiniGame"},
    {"ShooterEscape", Start::kMenus, Shooter, "key escape", "keys: Shooter: its 'menu' button pressed",
     "LocMenuMiniGame"},
    {"ClothesMatchEscape", Start::kMenus, ClothesMatch, "key escape", "keys: ClothesMatch: its 'menu' button pressed",
     "LocMenuMiniGame"},
    {"MiniGameMenuEscape", Start::kMenus, SimonsMenu, "key escape",
     "keys: LocMenuMiniGame: its 'b_return' button pressed", "SimonEngine"},
    {"CreditsEnter", Start::kMenus, Credits, "enter", "keys: CreditsWindow: its 'ok' button pressed", "MainMenu"},
    {"OptionsEscape", Start::kMenus, Options, "key escape", "keys: OptionsWindow: its 'ok' button pressed",
     "MainMenu"},
    {"QuitQuestionEscape", Start::kMenus, QuitQuestion, "key escape", "keys: YesNo: its 'no' button pressed",
     "MainMenu"},
    {"FirstNameEnter", Start::kMenus, FirstName, "enter", "players: 'Robin' plays", "MainMenu"},
    {"NewPlayerEnter", Start::kMenus, NewPlayer, "enter", "players: 'Alex' plays", "ChoosePlayerWindow"},
};

class ProgramOnePress : public testing::TestWithParam<OnePress> {};

TEST_P(ProgramOnePress, ActsOnce) {
  const OnePress& c = GetParam();
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string mainLoop = c.start == Start::kGarden  ? MainLoopInto("garden")
                               : c.start == Start::kAttic ? MainLoopInto("attic")
                                                          : built.Read("scripts/mainloop.lua");
  const std::string data = sandbox.LinkDemoData(mainLoop);
  const DemoData demo(fs::path(data) / "assets");
  const std::string steps =
      "window;" + c.reach(demo) + c.key + ";" + Logged(c.acted) + Settled(c.after) + "quit";
  const ProgramResult result = sandbox.Play(data, steps);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(CountOf(result.log, c.acted), 1u) << result.log;
}

INSTANTIATE_TEST_SUITE_P(Screens, ProgramOnePress, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OnePress>& info) { return std::string(info.param.name); });

}  // namespace
