// Plug-in modules of the real program: a module beside the program is loaded
// at start-up and sees the game's states; one among the data is not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramModules, AModuleBesideTheProgramIsLoadedAndCalled) {
  ProgramSandbox sandbox;
  const fs::path root(sandbox.folder().path());
  const fs::path data = root / "data";
  fs::create_directories(data / "assets");
  const fs::path module = fs::path(QX_BINARY_DIR) / "tests" / "test.qxmod";
  fs::copy_file(module, root / "bin" / "watch.qxmod");
  fs::copy_file(module, data / "assets" / "stray.qxmod");
  const fs::path journal = root / "journal.txt";
  setenv("QX_TESTMOD_JOURNAL", journal.c_str(), 1);
  const ProgramResult result = sandbox.Play(data.string(), "window;" + Logged("The game's main loop starts") + "close");
  unsetenv("QX_TESTMOD_JOURNAL");
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  const std::string seen = ReadAll(journal);
  // Created once (the stray copy among the data is never offered), then told the start-up facts.
  EXPECT_EQ(seen.rfind("create\n", 0), 0u) << seen;
  EXPECT_EQ(seen.find("create\n", 1), std::string::npos) << seen;
  EXPECT_NE(seen.find("set cmdline=-wd=" + data.string()), std::string::npos) << seen;
  EXPECT_NE(seen.find("destroy"), std::string::npos) << seen;
  EXPECT_NE(result.log.find("1 plug-in module(s) loaded"), std::string::npos) << result.log;
}

}  // namespace
