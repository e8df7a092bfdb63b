// The real program plays the first demo location to its end: every picture of
// its lists is clicked where the level file puts it, the win message is
// confirmed, and after the exit the saved progress shows the location passed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/data/gameprogress.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ScenePlayProgram, TheFirstLocationIsPlayedToItsEnd) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("garden"));
  const DemoData demo(data / "assets");
  // The tutorial's panel opens over the first visit; then each list in turn.
  // The win message's OK saves the won location as the scene leaves; "quit"
  // ends the program without its question.
  const std::string steps = "window;" + demo.Arrive("garden") + demo.FindAllItems("garden") +
                            demo.ConfirmWin("garden") + Logged("scene: loading location") + "quit";

  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  EXPECT_NE(result.log.find("scene: loading location 'garden'"), std::string::npos) << result.log;

  GameProgress_t progress;
  ASSERT_TRUE(LoadSavedProgress(sandbox, demo, progress)) << result.log;
  EXPECT_EQ(progress.GetLocInfo("garden").state, 1) << result.log;
}

}  // namespace
