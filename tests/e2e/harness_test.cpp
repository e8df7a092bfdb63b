// The real program under the test harness: the harness's command line is
// the one the program reads, and its input reaches the program's events.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/programrun.h"

namespace {

// The program started on an empty data folder, played by the given steps.
ProgramResult RunOnEmptyData(ProgramSandbox& sandbox, const std::string& data, const std::string& events) {
  std::filesystem::create_directories(data);
  ProgramRun run;
  run.commandLine = "-wd=" + data;
  run.events = events;
  return sandbox.Run(run);
}

TEST(Harness, ReplacesTheCommandLineAndClosesTheWindow) {
  ProgramSandbox sandbox;
  const std::string data = sandbox.folder() / "data";
  const ProgramResult result = RunOnEmptyData(sandbox, data, "window;wait 200;close");
  EXPECT_EQ(result.exitCode, 0) << result.log;
  // The switch is read before the log has its folder: the line goes to stderr.
  EXPECT_NE(result.output.find("Switching current directory to: " + data), std::string::npos) << result.output;
  EXPECT_NE(result.log.find("Quillmere Application, version"), std::string::npos) << result.log;
}

// A wait that sees its text leaves out the steps "skipif" names; one that
// times out leaves them in, and only "waitlog" reports the time-out.
TEST(Harness, SkipsStepsAfterAWaitThatCame) {
  ProgramSandbox sandbox;
  const ProgramResult result = RunOnEmptyData(
      sandbox, sandbox.folder() / "data",
      "window;trylog 5000 Quillmere Application, version;skipif 2;kill;kill;"
      "trylog 200 a line never logged;skipif 1;waitlog 200 another line never logged;wait 200;close");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find("a line never logged"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("waitlog timed out: another line never logged"), std::string::npos) << result.output;
}

}  // namespace
