// The real program's start-up switches: the lines they log before the log
// has its folder reach the log file too, and the portal switches, which
// nothing on this platform can serve, each say so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/programrun.h"

namespace {

TEST(ProgramStartSwitches, EarlyLinesAndThePortalSwitchesReachTheLog) {
  struct Case {
    std::string switches;
    std::string line;  // the switch's line, in the log once
  };
  const Case cases[] = {
      {"-msn", "portal hosting is not available on this platform"},
      {"-zylom", "portal hosting is not available on this platform"},
      {"-pq=1", "-pq=: no game portal can host the program on this platform"},
  };
  for (const Case& c : cases) {
    ProgramSandbox sandbox;
    const std::string data = sandbox.folder() / "data";
    std::filesystem::create_directories(data);
    ProgramRun run;
    run.commandLine = "-wd=" + data + " " + c.switches;
    run.events = "window;close";
    const ProgramResult result = sandbox.Run(run);
    EXPECT_EQ(result.exitCode, 0) << c.switches << "\n" << result.log << result.output;
    EXPECT_EQ(CountOf(result.log, "Switching current directory to: " + data), 1u)
        << c.switches << "\n" << result.log;
    EXPECT_EQ(CountOf(result.log, c.line), 1u) << c.switches << "\n" << result.log << result.output;
    // The early lines come first, before the application's own.
    EXPECT_LT(result.log.find("Switching current directory"), result.log.find("Quillmere Application, version"))
        << c.switches << "\n" << result.log;
  }
}

}  // namespace
