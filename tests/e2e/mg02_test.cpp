// The real program opens the letters game through its screen script and the
// player spells the demo's word with clicks.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramLettersGame, TheWordIsSpelledWithClicksAndWon) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  const fs::path assets = data / "assets";
  fs::create_directories(data);
  fs::copy(fs::path(QX_BINARY_DIR) / "demo" / "assets", assets, fs::copy_options::recursive);
  const fs::path fixtures = fs::path(QX_SOURCE_DIR) / "tests" / "e2e" / "fixtures" / "mg02";
  fs::create_directories(assets / "scripts");
  fs::copy_file(fixtures / "mainloop.lua", assets / "scripts" / "mainloop.lua", fs::copy_options::overwrite_existing);

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // Each letter of LIGHT from the demo level's row below onto its faded twin.
  run.events =
      "window;wait 1500;"
      "click 555 640;wait 150;click 217 285;wait 150;"
      "click 300 550;wait 150;click 317 285;wait 150;"
      "click 725 640;wait 150;click 417 285;wait 150;"
      "click 130 550;wait 150;click 517 285;wait 150;"
      "click 640 550;wait 150;click 617 285;wait 2500;close;wait 1500;click 427 441";
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_NE(result.log.find("MG02Window: level 1 won"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("ERROR: MG02Window"), std::string::npos) << result.log;
}

}  // namespace
