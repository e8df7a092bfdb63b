// The real program opens each of the grid walk, mosaic, notes, shooting
// gallery, rotating quarters, picture-cycling tables, card machine and dress
// matching through its screen script with the demo data, starts it and finds
// everything it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramMiniGames, EachOpensFromItsScriptWithItsDemoData) {
  struct Case {
    const char* script;
    const char* name;
  };
  const Case cases[] = {{"scripts/mg01.lua", "MG01Window"},
                        {"scripts/mg09.lua", "MG09Window"},
                        {"scripts/simon.lua", "SimonEngine"},
                        {"scripts/shooter.lua", "Shooter"},
                        {"scripts/sudoku.lua", "Sudoku"},
                        {"scripts/mg06.lua", "MG06Window"},
                        {"scripts/mg11.lua", "MG11Window"},
                        {"scripts/clothesmatch.lua", "ClothesMatch"}};
  for (const Case& c : cases) {
    ProgramSandbox sandbox;
    const fs::path data = fs::path(sandbox.folder().path()) / "data";
    const fs::path assets = data / "assets";
    fs::create_directories(data);
    fs::copy(fs::path(QX_BINARY_DIR) / "demo" / "assets", assets, fs::copy_options::recursive);
    std::ofstream(assets / "scripts" / "mainloop.lua")
        << "return function()\n  DoMainWindow(\"" << c.script << "\")\nend\n";
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    // The start button of the side pane, then a few clicks on the field.
    run.events = "window;wait 1200;click 929 610;wait 1500;click 300 300;wait 200;click 500 560;wait 800;close;wait 1500;click 427 441";
    const ProgramResult result = sandbox.Run(run);
    EXPECT_EQ(result.exitCode, 0) << c.name << result.log << result.output;
    EXPECT_EQ(result.log.find(std::string("ERROR: ") + c.name), std::string::npos) << c.name << result.log;
    EXPECT_EQ(result.log.find("cannot be loaded"), std::string::npos) << c.name << result.log;
    EXPECT_EQ(result.log.find("is missing"), std::string::npos) << c.name << result.log;
  }
}

}  // namespace
