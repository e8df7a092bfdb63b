// A script frozen in an error handler that loops, or in a pattern match that
// would take ages, must not make the real program deaf: the window's close
// request stops it, the players' store is saved and the program ends normally.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const char* kSettings = R"(<settings><encryptionkey>LoopTestKey1</encryptionkey></settings>)";

TEST(ProgramScriptFreeze, AFrozenHandlerOrPatternEndsOnClose) {
  const struct {
    const char* name;
    const char* freeze;  // the statement that never ends by itself
  } cases[] = {
      {"looping error handler", "xpcall(function() error('x') end, function(e) while true do end end)"},
      {"pattern find", "string.find(string.rep('a', 3000), string.rep('a-', 12) .. 'b')"},
      {"pattern gsub", "string.gsub(string.rep('a', 3000), string.rep('a-', 12) .. 'b', '')"},
  };
  for (const auto& c : cases) {
    ProgramSandbox sandbox;
    const fs::path data = fs::path(sandbox.folder().path()) / "data";
    fs::create_directories(data / "assets" / "scripts");
    // The log line tells the test the freeze has begun.
    std::ofstream(data / "assets" / "scripts" / "mainloop.lua")
        << "return function()\n  _ALERT('freezing now')\n  " << c.freeze << "\nend\n";
    std::ofstream(data / "assets" / "settings.xml") << kSettings;
    const ProgramResult result = sandbox.Play(data.string(), "window;waitlog 120000 freezing now;close", 300000);
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << c.name << "\n" << result.output;
    EXPECT_NE(result.log.find("asked to end while a script ran on"), std::string::npos) << c.name << "\n"
                                                                                        << result.log;
    EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) << c.name << "\n" << result.log;
  }
}

}  // namespace
