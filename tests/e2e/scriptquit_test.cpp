// A script that loops for ever, even through pcall, must not make the real
// program deaf: the window's close button and SIGTERM each stop the script,
// the players' store is saved and the program ends normally.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const char* kLoopingMainLoop = R"(-- Never yields, and catches every error it can.
return function()
  local n = 0
  while true do
    pcall(function() while true do n = n + 1 end end)
    n = n + 1
  end
end
)";

TEST(ProgramScriptQuit, ALoopingScriptEndsOnCloseAndOnSigterm) {
  // Each ask comes once the program has logged the script as stuck.
  const std::string started = "window;" + Logged("A script has run for ");
  const struct {
    const char* name;
    std::string events;
  } cases[] = {
      {"close button", started + "close"},
      {"SIGTERM", started + "term"},
  };
  for (const auto& c : cases) {
    ProgramSandbox sandbox;
    const ProgramResult result = sandbox.Play(sandbox.WriteData(kLoopingMainLoop, kKeyOnlySettings), c.events);
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << c.name << "\n" << result.log << result.output;
    EXPECT_NE(result.log.find("asked to end while a script ran on"), std::string::npos) << c.name << "\n" << result.log;
    EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) << c.name << "\n" << result.log;
  }
}

}  // namespace
