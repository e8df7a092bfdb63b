// A closed dialog leaves nothing behind: every mini-game paints its whole
// field each frame. Each game is opened from the map and started, its
// "Skip this puzzle?" question is asked and answered "No", and once the
// question has gone the place of its "No" button shows the game, not the
// button.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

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

}  // namespace
