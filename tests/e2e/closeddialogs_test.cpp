// A closed dialog leaves nothing behind: every mini-game paints its whole
// field each frame. Each game is opened from the map and started, its
// "Skip this puzzle?" question is asked and answered "No", and once the
// question has gone the place of its "No" button shows the game, not the
// button. An open dialog dims what lies under it, every one in the one way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/minigames/mg01window.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// How much the frame at the button's place looks like the button, in any
// of its looks and however dimmed: the correlation of brightness over the
// button's opaque pixels (1 for the button itself); 0 where the frame shows
// no more than a plain colour there.
double ButtonLikeness(const Frame& frame, const DemoData& demo, const ScreenButton& button) {
  double best = 0;
  for (const char* name : {"menu/dbutton.png", "menu/dbutton_pressed.png", "menu/dbutton_hover.png"}) {
    TDecodedImage picture;
    if (!DecodePicture(demo, name, picture)) {
      ADD_FAILURE() << name;
      continue;
    }
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = 0; y < button.h && y < picture.height; y += 2) {
      for (int x = 0; x < button.w && x < picture.width; x += 2) {
        const uint8_t* p = picture.Pixel(x, y);
        if (p[3] != 255) continue;
        const unsigned char* f = frame.At(button.x + x, button.y + y);
        const double a = 0.3 * p[2] + 0.59 * p[1] + 0.11 * p[0];
        const double b = 0.3 * f[0] + 0.59 * f[1] + 0.11 * f[2];
        n += 1, sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
      }
    }
    if (n < 1) continue;
    const double va = saa / n - (sa / n) * (sa / n), vb = sbb / n - (sb / n) * (sb / n);
    if (va <= 0 || vb < 16) continue;  // a plain colour is no button
    best = std::max(best, (sab / n - (sa / n) * (sb / n)) / std::sqrt(va * vb));
  }
  return best;
}

TEST(ProgramMiniGamesPlayed, AClosedDialogLeavesNoPixelsInAnyMiniGame) {
  for (const MapGame& game : kMapGames) {
    SCOPED_TRACE(game.window);
    ProgramSandbox sandbox;
    const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
    const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
    const DemoData demo(fs::path(data) / "assets");
    // This run's hedge maze lanterns hold still: no step of it meets them.
    if (std::string(game.window) == "MG01Window") {
      ASSERT_EQ(StretchDataTimes(fs::path(data) / "assets" / "assets" / "minigame1_1.xml", "effTime", 1e6), 4);
    }
    const ScreenButton skip = PaneButton(demo, "butskip");
    const ScreenButton start = PaneButton(demo, "butstart");
    const ScreenButton no = demo.DialogButton("scripts/yesno.lua", "no");
    const std::string shot = sandbox.folder() / "closed.ppm";
    // A game that waits shows its start button: it is pressed. The skip
    // button shows once a game runs.
    const std::string steps = OpenFromMap(demo, game.mapButton, game.window, game.tutorFirst) + demo.Shown(start, 0, true) +
                              IfClick(start.Centre()) + PaneButtonWhole(demo, skip) +
                              Click(skip.Centre(), 0) + demo.PressOn("YesNo", no) +
                              "move 900 20;" + Settled(game.window) + "shot " + shot + ";quit";
    const ProgramResult result = sandbox.Play(data, steps, 300000);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
    const Frame frame = ReadFrame(shot);
    ASSERT_EQ(frame.width, 1024);
    EXPECT_LT(ButtonLikeness(frame, demo, no), 0.6);
  }
}

// A dialog's frame and the frame of the same screen before it came, with a
// box of the screen that the dialog does not cover and the play does not change.
struct UnderADialog {
  const char* what;
  std::string lit, dimmed;
  ScreenBox box;
};

// Each box shows through exactly one shade: as dark as the quit question
// makes the screen, never left bright, never darkened twice.
void ExpectOneShadeUnderEach(const DemoData& demo, const std::vector<UnderADialog>& dialogs) {
  const double through = ThroughTheShade(demo);
  for (const UnderADialog& d : dialogs) {
    SCOPED_TRACE(d.what);
    const ScreenBox& b = d.box;
    const double lit = MeanBrightness(ReadFrame(d.lit), b.left, b.top, b.right, b.bottom);
    const double dimmed = MeanBrightness(ReadFrame(d.dimmed), b.left, b.top, b.right, b.bottom);
    ASSERT_GT(lit, 20) << d.lit;
    ASSERT_GE(dimmed, 0) << d.dimmed;
    EXPECT_NEAR(dimmed / lit, through, 0.06) << "brightness " << dimmed << " under the dialog, " << lit << " before";
  }
}

class ProgramDialogsDim : public ::testing::Test {
 protected:
  std::string Shot(const std::string& name) const { return sandbox.folder() / (name + ".ppm"); }
  std::string Take(const std::string& name) const { return "shot " + Shot(name) + ";"; }
  ProgramSandbox sandbox;
};

// The bottom pane of a location, right of the list's names and left of the
// menu button: below every dialog's panel and the keeper's letter.
constexpr ScreenBox kLocationPane{470, 700, 760, 760};

// In the garden: the quit question, and the "Well done!" after the last find.
TEST_F(ProgramDialogsDim, TheWinMessageOverALocationDimsItAsTheQuitQuestionDoes) {
  const std::string data = sandbox.LinkDemoData(MainLoopInto("garden"));
  const DemoData demo(fs::path(data) / "assets");
  const std::string steps = "window;" + demo.Arrive("garden") + "move 900 20;" + Settled("MainGame") + Take("lit") +
                            "close;" + Settled("scripts/quitverifywin.lua") + Take("quit") + "key escape;" +
                            Settled("MainGame") + demo.FindAllItems("garden") + "move 900 20;" +
                            Settled("scripts/infogamewin.lua") + Take("won") + "quit";
  const ProgramResult result = sandbox.Play(data, steps, 600000);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  ExpectOneShadeUnderEach(demo, {{"the quit question", Shot("lit"), Shot("quit"), kLocationPane},
                                 {"Well done!", Shot("lit"), Shot("won"), kLocationPane}});
}

// At the end of the library the keeper's letter flies in over the scene.
TEST_F(ProgramDialogsDim, TheKeepersLetterDimsTheSceneUnderIt) {
  const std::string data = sandbox.LinkDemoData(MainLoopInto("library"));
  const DemoData demo(fs::path(data) / "assets");
  ScreenButton ok;
  ASSERT_TRUE(demo.LetterOk("library", ok));
  const std::string steps = "window;" + demo.Arrive("library") + "move 900 20;" + Settled("MainGame") +
                            Take("lit") + demo.FindAllItems("library") + "move 900 20;" + demo.Shown(ok) +
                            demo.RimShown(ok) + Settled("MainGame") + Take("letter") + "quit";
  const ProgramResult result = sandbox.Play(data, steps, 600000);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  ExpectOneShadeUnderEach(demo, {{"the keeper's letter", Shot("lit"), Shot("letter"), kLocationPane}});
}

// The hedge maze, its lanterns held still: the lose message after a catch,
// Skip's question and the win message after it all dim the board alike.
TEST_F(ProgramDialogsDim, TheHedgeMazesWinAndLoseMessagesDimTheBoardAlike) {
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  ASSERT_EQ(StretchDataTimes(fs::path(data) / "assets" / "assets" / "minigame1_1.xml", "effTime", 1e6), 4);
  const DemoData demo(fs::path(data) / "assets");
  const TPixelPoint corner = MG01Maze::CellCentre({1, 13});
  const ScreenButton ok = demo.DialogButton("scripts/infos.lua", "b_ok");
  const ScreenButton skip = PaneButton(demo, "butskip");
  const ScreenButton yes = demo.DialogButton("scripts/yesno.lua", "yes");
  // A walk into the lit corner is caught.
  const std::string steps =
      OpenFromMap(demo, "mg01", "MG01Window") + demo.Press(PaneButton(demo, "butstart"), 0) + demo.Shown(skip) +
      "move 417 10;" + Settled("MG01Window") + Take("lit") + Click({corner.x, corner.y}, 0) + "move 417 10;" +
      Logged("MG01Window: caught at cell") + Settled("Infos") + Take("lost") + demo.PressOn("Infos", ok) +
      Logged("MG01Window: level 1 tried again") + Settled("MG01Window") + demo.PressOn("MG01Window", skip) +
      "move 417 10;" + Settled("YesNo") + Take("skip") + demo.PressOn("YesNo", yes) + "move 417 10;" +
      Settled("scripts/infominigamewin.lua") + Take("won") + "quit";
  const ProgramResult result = sandbox.Play(data, steps, 600000);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  // The board's top right, above the dialogs' panel, away from the lanterns' light.
  const ScreenBox board{560, 30, 800, 190};
  ExpectOneShadeUnderEach(demo, {{"the lose message", Shot("lit"), Shot("lost"), board},
                                 {"Skip's question", Shot("lit"), Shot("skip"), board},
                                 {"the win message", Shot("lit"), Shot("won"), board}});
}

}  // namespace
