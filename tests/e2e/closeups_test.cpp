// The real program in the attic: the flash light found and taken up lights
// the dark corner's close-up, the key found there opens the chest, the
// chest's close-up gives up a treasure and is closed with its button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(CloseUpsProgram, TheAtticsCloseUpsAreLitOpenedEmptiedAndClosed) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("attic"));
  const DemoData demo(data / "assets");
  const LocationPlan attic(demo, "attic");
  const std::string shots = sandbox.folder().path();
  std::string steps = "window;" + demo.Arrive("attic") + AtticIntoTheChest(attic, shots) + attic.Find("items/gem");
  // Its close button returns to the scene with the ring still inside.
  steps += ClickWhenSettled("MainGame", demo.Descriptor("scripts/maingameres.xml", "but_x").Centre()) +
           Logged("scene: close-up 2 closed") + Settled("MainGame") + "shot " + shots + "/scene.png;quit";

  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log;
  // Every tool button and screen waited for came.
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  const std::string& log = result.log;
  auto seen = [&log](const std::string& line) { return log.find(line) != std::string::npos; };
  EXPECT_TRUE(seen("scene: loading location 'attic'")) << log;
  EXPECT_TRUE(seen("scene: 'items/flashlight' found")) << log;
  EXPECT_TRUE(seen("scene: close-up 3 opened")) << log;
  EXPECT_TRUE(seen("scene: 'items/key' found")) << log;
  EXPECT_TRUE(seen("scene: 'items/moon' found")) << log;
  EXPECT_TRUE(seen("scene: close-up 3 is empty, back on the scene")) << log;
  EXPECT_TRUE(seen("scene: close-up 2 opened")) << log;
  EXPECT_TRUE(seen("scene: 'items/gem' found")) << log;
  EXPECT_TRUE(seen("scene: close-up 2 closed")) << log;
  EXPECT_FALSE(seen("scene: 'items/ring' found")) << log;
  // The order matters: the chest opens only after the key was found in the dark.
  EXPECT_LT(log.find("scene: 'items/key' found"), log.find("scene: close-up 2 opened"));
  for (const char* shot : {"dark.png", "chest.png", "scene.png"})
    EXPECT_TRUE(fs::exists(fs::path(shots) / shot)) << shot;
  // QX_KEEP_SHOTS=folder keeps the pictures and the log for a look.
  if (const char* keep = std::getenv("QX_KEEP_SHOTS")) {
    for (const char* shot : {"dark.png", "chest.png", "scene.png"})
      fs::copy_file(fs::path(shots) / shot, fs::path(keep) / shot, fs::copy_options::overwrite_existing);
    std::ofstream(fs::path(keep) / "closeups.log") << log;
  }
}

}  // namespace
