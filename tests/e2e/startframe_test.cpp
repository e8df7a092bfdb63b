// The first frames of the real program where the screen paints nothing: the
// text rasteriser's start-up calibration draws its test runs through the back
// buffer, and none of them may show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramStartFrame, AScreenThatPaintsNothingShowsNoCalibrationRuns) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  fs::create_directories(data / "assets" / "scripts");
  std::ofstream(data / "assets" / "scripts" / "mainloop.lua") << "return function()\n"
                                                                 "  DoMainWindow(\"scripts/bare.lua\")\n"
                                                                 "  while true do WaitForMessage() end\n"
                                                                 "end\n";
  std::ofstream(data / "assets" / "scripts" / "bare.lua")
      << "Window{ name = \"bare\", x = 0, y = 0, w = 1024, h = 768 }()\n";
  const std::string first = sandbox.folder() / "first.ppm";
  const std::string second = sandbox.folder() / "second.ppm";
  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // The first frame the screen shows, and one after the pointer moved
  // (the cursor's presents must not bring them back either).
  run.events = "window;shot " + first + ";move 600 500;shot " + second + ";close";
  const ProgramResult result = sandbox.Run(run);
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;

  for (const std::string& path : {first, second}) {
    SCOPED_TRACE(path);
    const Frame f = ReadFrame(path);
    ASSERT_EQ(f.width, 1024) << result.log;
    // The runs lie in the top four rows, up to x = 512; nothing paints there.
    int lit = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 800; ++x) {
        const unsigned char* p = f.At(x, y);
        if (p[0] + p[1] + p[2] < 24) continue;
        if (lit++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
    EXPECT_EQ(lit, 0) << "first lit pixel at " << firstX << "," << firstY;
  }
}

}  // namespace
