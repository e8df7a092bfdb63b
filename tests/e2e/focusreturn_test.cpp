// After another program takes the focus and gives it back, every screen
// goes on as before: the main menu opens its dialogs, a dialog's buttons
// still light and fade, the map opens a puzzle, a puzzle and a location
// that paused meanwhile resume at a click and play on, the comics play on
// and the diary leads on to the next location. The game runs on an X server
// under a window manager, full screen or in a window; the other program is
// xmessage, which the window manager gives the focus, closed by a click on
// its button or ended as a program is. The game is played through the
// harness's steps, which the test sends as it goes (tests/e2e/livesteps.h).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/e2e/barexserver.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/fullscreenplay.h"
#include "tests/e2e/livesteps.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/minigameplay.h"
#include "tests/e2e/otherprogram.h"
#include "tests/e2e/picturefile.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kInactiveLine = "main loop: the program is inactive";
constexpr const char* kActiveLine = "main loop: the program is active";
// A display of the game's own size shows it full screen unscaled, so that
// the harness's places are the display's; a larger one holds its window.
constexpr int kWindowDisplayWidth = 1280, kWindowDisplayHeight = 1024;
// The click that gives a window the focus back is not taken, nor one within
// 0.4 s of it (core/shell/application.h): a person's next click comes later.
constexpr int kFirstClickPaceMs = 1000;

// What a case plays: the screen reached, what it writes to the log while
// the program is inactive (empty: nothing), and the play that follows the
// focus's return, each step waiting for its result.
struct FocusCase {
  const char* name;
  bool fullScreen;
  // Else the other program is ended, as when a notification goes by itself.
  bool closedByItsButton;
  // A location entered straight from the start; empty: the demo's own start.
  const char* location;
  std::function<std::string(const DemoData&)> reach;
  std::function<std::string(const DemoData&)> whileInactive;
  std::function<std::string(const DemoData&)> playOn;
};

void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

std::string NamedOnTheMenu(const DemoData& demo) {
  return Settled("FirstEnterName") + "type Robin;" +
         demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) + Settled("MainMenu");
}

std::string PlayersOpened(const DemoData& demo) {
  return demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "profile")) + Settled("ChoosePlayerWindow");
}

std::string OnThePlayersDialog(const DemoData& demo) { return NamedOnTheMenu(demo) + PlayersOpened(demo); }

// The dialog's OK lights under the pointer and fades back once it has
// gone. Its picture's left end is looked at, away from the caption, whose
// colour changes at once; the hover picture differs from the normal one by
// the mean of the channels' differences there.
std::string OkLightsAndFades(const DemoData& demo) {
  const ScreenButton ok = demo.DialogButton("scripts/chooseplayer.lua", "ok");
  constexpr int kLeft = 4, kRight = 40, kRim = 8;
  TDecodedImage normal, hover;
  const bool decoded = DecodePngFile(demo.Assets() / "menu/dbutton.png", normal) &&
                       DecodePngFile(demo.Assets() / "menu/dbutton_hover.png", hover) && normal.width == hover.width &&
                       normal.height == hover.height && normal.height > 2 * kRim && normal.width > kRight;
  EXPECT_TRUE(decoded) << "the dialog button's normal and hover pictures differ in size or cannot be read";
  if (!decoded) return {};
  double difference = 0;
  int count = 0;
  for (int y = kRim; y < normal.height - kRim; ++y)
    for (int x = kLeft; x < kRight; ++x)
      for (int c = 0; c < 3; ++c, ++count) difference += std::abs(normal.Pixel(x, y)[c] - hover.Pixel(x, y)[c]);
  const int delta = int(difference / count);
  EXPECT_GE(delta, 8) << "the hover picture hardly differs from the normal one";
  const ScreenPoint away{40, 60};  // the wall at the top left, dimmed under the dialog
  return "move " + std::to_string(away.x) + " " + std::to_string(away.y) + ";" + Settled("ChoosePlayerWindow") +
         Mark("ok", {ok.x + kLeft, ok.y + kRim, ok.x + kRight, ok.y + ok.h - kRim}) + "move " +
         std::to_string(ok.Centre().x) + " " + std::to_string(ok.Centre().y) + ";" + Changed("ok", delta / 2) +
         "move " + std::to_string(away.x) + " " + std::to_string(away.y) + ";" + Unchanged("ok", delta / 4) +
         demo.PressOn("ChoosePlayerWindow", ok) + Settled("MainMenu");
}

std::string OnTheMap(const DemoData& demo) {
  return NamedOnTheMenu(demo) + demo.PressOn("MainMenu", demo.WindowButton("scripts/mainmenu.lua", "map")) +
         Settled("Map");
}

std::string APuzzleFromTheMap(const DemoData& demo) {
  return demo.PressOn("Map", MapGameButton(demo, "mg06")) + demo.PressOn("Map", MapMenuButton(demo, "map_go")) +
         Logged("MG06Window: level ") + Settled("MG06Window");
}

// The rotating quarters' first quarter: its middle, where a click turns it.
ScreenPoint FirstQuarter(const DemoData& demo) {
  const DemoXml quarters(demo, "assets/sudoku/sudoku.xml");
  const TiXmlElement* b = quarters.Child("Buttons").FirstChildElement("b");
  ScreenPoint p;
  EXPECT_TRUE(b && b->QueryIntAttribute("x", &p.x) == TIXML_SUCCESS && b->QueryIntAttribute("y", &p.y) == TIXML_SUCCESS)
      << "the quarters have no first button";
  return p;
}

std::string QuarterTurnsAfterTheResume(const DemoData& demo) {
  const ScreenPoint quarter = FirstQuarter(demo);
  return Click(quarter) + Logged("Sudoku: resumed") + ClickWhenSettled("Sudoku", quarter) +
         Logged("Sudoku: quarter 1 turned");
}

std::string InTheAttic(const DemoData& demo) { return demo.Arrive("attic"); }

std::string ThingFoundAfterTheResume(const DemoData& demo) {
  const LocationPlan attic(demo, "attic");
  const std::string thing = attic.FreeItems().empty() ? std::string() : attic.FreeItems().front();
  EXPECT_FALSE(thing.empty()) << "the attic has nothing to find without a tool";
  return Click(attic.PointOn(thing)) + Logged("scene: resumed") + attic.Find(thing);
}

std::string InTheComics(const DemoData& demo) {
  return NamedOnTheMenu(demo) + demo.PressOn("MainMenu", demo.MenuButton("scripts/mainmenu.lua", "play")) +
         Settled("ComicsSpl");
}

std::string ComicsSkippedIntoTheGarden(const DemoData& demo) {
  return demo.PressOn("ComicsSpl", demo.Descriptor("scripts/splashstart.lua", "butskip")) + demo.Arrive("garden");
}

// The garden played to its win, and the diary that follows turned to the library's page.
std::string InTheDiary(const DemoData& demo) {
  return InTheComics(demo) + ComicsSkippedIntoTheGarden(demo) + demo.FindAllItems("garden") +
         demo.ConfirmWin("garden") + LoggedInAnyOrder("diary: page 'library' turned to") + Settled("DiaryWin");
}

std::string DiaryClosedIntoTheLibrary(const DemoData& demo) {
  return demo.PressOn("DiaryWin", demo.DialogButton("scripts/diarywin.lua", "butclose")) + demo.Arrive("library");
}

std::string NothingToWaitFor(const DemoData&) { return {}; }
std::string ScenePaused(const DemoData&) { return Logged("scene: paused"); }
std::string SudokuPaused(const DemoData&) { return Logged("Sudoku: paused"); }
std::string PuzzleOpened(const DemoData& demo) { return OpenFromMap(demo, "Sudoku", "Sudoku", true); }

const FocusCase kFocusCases[] = {
    {"MainMenuFullScreen", true, true, "", NamedOnTheMenu, NothingToWaitFor, PlayersOpened},
    {"MainMenuInAWindow", false, false, "", NamedOnTheMenu, NothingToWaitFor, PlayersOpened},
    {"PlayersDialog", true, true, "", OnThePlayersDialog, NothingToWaitFor, OkLightsAndFades},
    {"Map", true, false, "", OnTheMap, NothingToWaitFor, APuzzleFromTheMap},
    {"Puzzle", true, true, "", PuzzleOpened, SudokuPaused, QuarterTurnsAfterTheResume},
    {"LocationInAWindow", false, true, "attic", InTheAttic, ScenePaused, ThingFoundAfterTheResume},
    {"Diary", true, true, "", InTheDiary, NothingToWaitFor, DiaryClosedIntoTheLibrary},
};

class ProgramFocusReturn : public ::testing::TestWithParam<FocusCase> {};

TEST_P(ProgramFocusReturn, TheScreenGoesOnAsBefore) {
  const FocusCase& c = GetParam();
  const int width = c.fullScreen ? kGameWidth : kWindowDisplayWidth;
  const int height = c.fullScreen ? kGameHeight : kWindowDisplayHeight;
  BareXServer server(width, height);
  if (!server.Started()) GTEST_SKIP() << server.Why();
  XWindowManager manager(server.Name());
  if (!manager.Started()) GTEST_SKIP() << manager.Why();
  if (FindProgram("xmessage").empty()) GTEST_SKIP() << "xmessage is not installed (Debian package x11-utils)";
  XPerson person(server.Name());
  ASSERT_TRUE(person.Ready()) << "no X test extension on " << server.Name();

  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string location = c.location;
  const std::string data =
      sandbox.LinkDemoData(location.empty() ? built.Read("scripts/mainloop.lua") : MainLoopInto(location));
  // The comics stand still unless skipped: the play never races their end.
  for (const fs::path& scene : StoryScenes(fs::path(data) / "assets")) SlowCutScene(scene, 100);
  const DemoData demo(fs::path(data) / "assets");
  const ProgramLog log(sandbox);

  LiveSteps live(sandbox);
  ProgramRun run = OnTheServer(server, data, kRunCeilingMs);
  run.events = "window;" + live.Follow() + "quit;";
  const int pid = sandbox.Start(run);
  ASSERT_GT(pid, 0);
  live.Watch(pid);
  auto finish = [&] {
    kill(pid, SIGTERM);
    return sandbox.Finish(pid, run);
  };
  // Waits until the log holds the line more often than it did.
  auto loggedAgain = [&](const char* line, size_t before) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepCeilingMs);
    for (;;) {
      if (CountOf(log.Text(), line) > before) return true;
      if (std::chrono::steady_clock::now() >= until || live.ProgramEnded()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  };

  if (!c.fullScreen) {
    // In a window from the first frame on, by a person's Alt+Enter.
    live.Look("the first frame");
    person.AltEnter();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepCeilingMs);
    bool windowed = false;
    auto inAWindow = [&](const XPlace& p) {
      return p.width >= kGameWidth && p.width < width && p.height >= kGameHeight && p.height < height;
    };
    while (!windowed && std::chrono::steady_clock::now() < until) {
      for (const XPlace& p : person.TopWindows()) windowed = windowed || inAWindow(p);
      if (!windowed) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!windowed) {
      const ProgramResult r = finish();
      FAIL() << "Alt+Enter never put the game in a window\n" << r.log << r.output;
    }
  }
  live.Send(c.reach(demo));
  if (!live.Played("the steps to the screen")) {
    const ProgramResult r = finish();
    FAIL() << "the screen was never reached\n" << r.log << r.output;
  }

  // The other program takes the focus; the game draws and (where it does)
  // pauses meanwhile.
  const size_t inactiveBefore = CountOf(log.Text(), kInactiveLine);
  const size_t activeBefore = CountOf(log.Text(), kActiveLine);
  OtherProgram other(server.Name());
  std::string failure;
  if (!other.Started()) failure = other.Why();
  if (failure.empty() && !other.WaitForFocus(kStepCeilingMs)) failure = "xmessage never got the focus";
  if (failure.empty() && !loggedAgain(kInactiveLine, inactiveBefore))
    failure = "the game never said that it became inactive";
  if (failure.empty()) {
    live.Send(c.whileInactive(demo));
    if (!live.Played("a frame drawn while the game is inactive")) failure = "no frame came while the game was inactive";
  }
  // It goes, and the game has the focus again.
  if (failure.empty()) {
    XPlace button;
    if (!c.closedByItsButton) {
      other.End();
    } else if (other.Button(button)) {
      person.Click(button.x + button.width / 2, button.y + button.height / 2);
    } else {
      failure = "xmessage showed no button";
    }
  }
  if (failure.empty() && !other.WaitEnded(kStepCeilingMs)) failure = "xmessage did not end";
  // The pointer rests off the game's buttons: only the steps move it there.
  person.MoveTo(0, 0);
  if (failure.empty() && !loggedAgain(kActiveLine, activeBefore))
    failure = "the game never said that it became active again";
  if (!failure.empty()) {
    const ProgramResult r = finish();
    FAIL() << failure << "\n" << r.log << r.output;
  }

  live.Send(Wait(kFirstClickPaceMs) + c.playOn(demo));
  live.End();
  const ProgramResult result = sandbox.Finish(pid, run);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
}

INSTANTIATE_TEST_SUITE_P(Screens, ProgramFocusReturn, ::testing::ValuesIn(kFocusCases),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

}  // namespace
