// The real program's display: the game's cursor picture drawn at the pointer
// by the framework, and full screen following the player's preference and
// Alt+Enter. Frames are read by the harness just before they are shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/frame.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const char* kEmptyScreen = R"(Window{ name = "root", x = 0, y = 0, w = 800, h = 600 }()
)";

bool IsCursorFill(const Frame& f, int x, int y) {
  const unsigned char* p = f.At(x, y);
  return p[0] < 60 && p[1] > 200 && p[2] < 60;  // the picture's green
}

// The top-left corner of the cursor's fill in the frame; (-1, -1) when absent.
std::pair<int, int> CursorCorner(const Frame& f) {
  int minX = -1, minY = -1;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (IsCursorFill(f, x, y)) {
        if (minX < 0 || x < minX) minX = x;
        if (minY < 0 || y < minY) minY = y;
      }
  return {minX, minY};
}

TEST(ProgramDisplay, TheCursorPictureFollowsThePointerInFullScreenAndAfterAltEnter) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  fs::create_directories(data / "assets" / "scripts");
  fs::create_directories(data / "assets" / "cursor");
  std::ofstream(data / "assets" / "scripts" / "mainloop.lua") << kOneEmptyScreenLoop;
  std::ofstream(data / "assets" / "scripts" / "empty.lua") << kEmptyScreen;
  const std::string cursorgen = std::string(QX_BINARY_DIR) + "/bin/cursorgen";
  const std::string cursor = (data / "assets" / "cursor" / "cursor.png").string();
  ASSERT_EQ(std::system((cursorgen + " '" + cursor + "' arrow --size 32 --color 00FF00").c_str()), 0);

  const std::string full = sandbox.folder() / "full.ppm";
  const std::string windowed = sandbox.folder() / "windowed.ppm";
  const std::string states = sandbox.folder() / "states.txt";
  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // Each look comes with the first frame drawn after the input before it was taken.
  run.events = "window;" + SettledAny() + "state " + states + ";move 400 300;shot " + full + ";altenter;state " +
               states + ";move 300 200;shot " + windowed + ";close";
  run.timeoutMs = kRunCeilingMs;
  const ProgramResult result = sandbox.Run(run);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;

  // A new player plays in full screen; Alt+Enter gives a window of the game's size.
  std::ifstream in(states);
  int fullFlag = -1, w = 0, h = 0, windowFlag = -1, ww = 0, wh = 0;
  in >> fullFlag >> w >> h >> windowFlag >> ww >> wh;
  EXPECT_EQ(fullFlag, 1) << result.log;
  EXPECT_EQ(windowFlag, 0);
  EXPECT_EQ(ww, 1024);
  EXPECT_EQ(wh, 768);

  // The arrow's tip is its hot spot (1, 1): its outline starts there and the fill just inside.
  const Frame a = ReadFrame(full);
  ASSERT_GT(a.width, 0) << result.log;
  auto [ax, ay] = CursorCorner(a);
  EXPECT_NEAR(ax, 400, 5) << result.log;
  EXPECT_NEAR(ay, 300, 8);
  const Frame b = ReadFrame(windowed);
  ASSERT_GT(b.width, 0);
  auto [bx, by] = CursorCorner(b);
  EXPECT_NEAR(bx, 300, 5);
  EXPECT_NEAR(by, 200, 8);
}

}  // namespace
