// The real program opens the traffic junction game from a script and the
// player wins it by switching two lights.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramTrafficJunction, TwoLightsSwitchedBringTheRedCarToTheFinish) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  const fs::path assets = data / "assets";
  fs::create_directories(data);
  // The demo's generated and hand-written data, with a first screen that is the game.
  fs::copy(fs::path(QX_BINARY_DIR) / "demo" / "assets", assets, fs::copy_options::recursive);
  const fs::path fixtures = fs::path(QX_SOURCE_DIR) / "tests" / "e2e" / "fixtures" / "mg10";
  fs::create_directories(assets / "scripts");
  fs::copy_file(fixtures / "mainloop.lua", assets / "scripts" / "mainloop.lua", fs::copy_options::overwrite_existing);

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // The light where the red car turns north first, then the one it waits
  // at, each clicked on the settled game; the win comes some seconds later.
  // Closing asks the demo's quit question, and its yes ends the run.
  run.events = "window;" + ClickWhenSettled("MG10Window", {480, 420}) + ClickWhenSettled("MG10Window", {200, 420}) +
               Logged("MG10Window: level 1 won") + QuitWithYes();
  run.timeoutMs = kRunCeilingMs;
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  EXPECT_NE(result.log.find("MG10Window: level 1 won"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("ERROR: MG10Window"), std::string::npos) << result.log;
}

}  // namespace
