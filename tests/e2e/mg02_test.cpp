// The real program opens the letters game through its screen script and the
// player spells the demo's word with clicks.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/demoplay.h"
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
  // Each letter of LIGHT from the demo level's row below onto its faded twin
  // (assets/minigame2_1.xml), each click on the settled game.
  const struct {
    char letter;
    ScreenPoint from, to;
  } moves[] = {{'L', {555, 640}, {217, 285}},
               {'I', {300, 550}, {317, 285}},
               {'G', {725, 640}, {417, 285}},
               {'H', {130, 550}, {517, 285}},
               {'T', {640, 550}, {617, 285}}};
  run.events = "window;";
  for (const auto& move : moves)
    run.events += ClickWhenSettled("MG02Window", move.from) + ClickWhenSettled("MG02Window", move.to) +
                  Logged(std::string("MG02Window: '") + move.letter + "' put in place");
  // Closing asks the demo's quit question: its yes ends the run.
  run.events += Logged("MG02Window: level 1 won") + QuitWithYes();
  run.timeoutMs = kRunCeilingMs;
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  EXPECT_NE(result.log.find("MG02Window: level 1 won"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("ERROR: MG02Window"), std::string::npos) << result.log;
}

}  // namespace
