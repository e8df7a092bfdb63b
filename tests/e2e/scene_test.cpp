// The real program opens a demo location (garden) straight from its main
// loop script and draws it: the scene's log lines and a screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const char* kMainLoop = R"(return function()
  -- The game registers its script functions once this script has started.
  Pause(10)
  SetNextLocName("garden")
  DoMainWindow("scripts/maingame.lua")
end
)";

TEST(ProgramScene, TheGardenLoadsAndItsPicturesAreDrawn) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(kMainLoop);
  const std::string shotPath = (fs::path(sandbox.folder().path()) / "garden.ppm").string();

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // The tutorial's panel opens over the first visit: its skip button closes
  // it, and the frame is taken once the scene is settled.
  run.events = "window;" + DemoData(data / "assets").Arrive("garden") + "shot " + shotPath + ";quit";
  run.timeoutMs = kRunCeilingMs;
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  EXPECT_NE(result.log.find("scene: loading location 'garden'"), std::string::npos) << result.log;
  EXPECT_NE(result.log.find("scene: location 'garden' loaded: 14 picture(s)"), std::string::npos) << result.log;
  EXPECT_NE(result.log.find("scene: 2 list(s), current list 0"), std::string::npos) << result.log;

  const Frame shot = ReadFrame(shotPath);
  ASSERT_GT(shot.width, 0) << "no screenshot\n" << result.log << result.output;
  ASSERT_EQ(shot.width, 1024);
  ASSERT_EQ(shot.height, 768);
  // The red umbrella at (130, 380) and the yellow star at (600, 160), 64 x 64 each.
  const unsigned char* umbrella = shot.At(130 + 32, 380 + 20);
  EXPECT_GT(umbrella[0], 150);
  EXPECT_LT(umbrella[1], 100);
  const unsigned char* star = shot.At(600 + 32, 160 + 32);
  EXPECT_GT(star[0], 180);
  EXPECT_GT(star[1], 150);
  EXPECT_LT(star[2], 120);
  // The painted background is neither black nor one flat colour. (Points
  // inside 800 x 600 from the bottom left: the offscreen frame is only filled
  // there.)
  const unsigned char* a = shot.At(20, 200);
  const unsigned char* b = shot.At(700, 600);
  EXPECT_GT(int(a[0]) + a[1] + a[2], 60);
  EXPECT_NE(int(a[0]) * 65536 + a[1] * 256 + a[2], int(b[0]) * 65536 + b[1] * 256 + b[2]);
}

}  // namespace
