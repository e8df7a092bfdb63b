// Damaged data files never crash the real program: it starts, logs what it
// refused and ends normally on the window's close button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramDamagedData, DeeplyNestedSettingsStartAndEndNormally) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  fs::create_directories(data / "assets");
  {
    std::ofstream settings(data / "assets" / "settings.xml");
    settings << "<settings>";
    for (int i = 0; i < 40000; ++i) settings << "<a>";
    for (int i = 0; i < 40000; ++i) settings << "</a>";
    settings << "</settings>";
  }
  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  run.events = "window;" + Logged("The game's main loop starts") + "close";
  run.timeoutMs = kRunCeilingMs;
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_NE(result.log.find("settings.xml is damaged"), std::string::npos) << result.log;
}

}  // namespace
