// A script frozen in an error handler that loops, or in a pattern match that
// would take ages, must not make the real program deaf: the window's close
// button and SIGTERM each stop it, the players' store is saved and the
// program ends normally.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramScriptFreeze, AFrozenHandlerOrPatternEndsOnCloseAndOnSigterm) {
  const struct {
    const char* name;
    const char* freeze;  // the statement that never ends by itself
  } freezes[] = {
      {"looping error handler", "xpcall(function() error('x') end, function(e) while true do end end)"},
      {"pattern find", "string.find(string.rep('a', 3000), string.rep('a-', 12) .. 'b')"},
      {"pattern gsub", "string.gsub(string.rep('a', 3000), string.rep('a-', 12) .. 'b', '')"},
  };
  // Each ask comes once the log tells the freeze has begun.
  const struct {
    const char* name;
    const char* step;
  } asks[] = {{"close button", "close"}, {"SIGTERM", "term"}};
  for (const auto& f : freezes) {
    for (const auto& a : asks) {
      const std::string name = std::string(f.name) + ", " + a.name;
      ProgramSandbox sandbox;
      const std::string data = sandbox.WriteData(
          std::string("return function()\n  _ALERT('freezing now')\n  ") + f.freeze + "\nend\n", kKeyOnlySettings);
      const ProgramResult result = sandbox.Play(data, "window;" + Logged("freezing now") + a.step);
      EXPECT_EQ(result.exitCode, 0) << name << "\n" << result.log << result.output;
      EXPECT_EQ(result.output.find("timed out"), std::string::npos) << name << "\n" << result.output;
      EXPECT_NE(result.log.find("asked to end while a script ran on"), std::string::npos) << name << "\n"
                                                                                          << result.log;
      // Stopped by the check, not ended some other way.
      EXPECT_NE(result.log.find("script stopped: the program is ending"), std::string::npos) << name << "\n"
                                                                                             << result.log;
      EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) << name << "\n" << result.log;
    }
  }
}

}  // namespace
