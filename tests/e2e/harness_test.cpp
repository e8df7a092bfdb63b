// The real program under the test harness: the harness's command line is
// the one the program reads, and its input reaches the program's events.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/fixtures/stuckstep.h"
#include "tests/e2e/livesteps.h"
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
  // The switch is read before the log has its folder: the line goes to stderr as well.
  EXPECT_NE(result.output.find("Switching current directory to: " + data), std::string::npos) << result.output;
  EXPECT_NE(result.log.find("Quillmere Application, version"), std::string::npos) << result.log;
}

// A wait that sees its text leaves out the steps "skipif" names; a quiet
// one that times out leaves them in and says nothing.
TEST(Harness, SkipsStepsAfterAWaitThatCame) {
  ProgramSandbox sandbox;
  const ProgramResult result = RunOnEmptyData(
      sandbox, sandbox.folder() / "data",
      "window;trylog 5000 Quillmere Application, version;skipif 2;kill;kill;"
      "trylog 200 a line never logged;skipunless 1;kill;wait 200;close");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find("a line never logged"), std::string::npos) << result.output;
}

// Steps a test sends while the program runs are played as they come, each
// look gives the frame drawn after them, and the steps after "follow" go on
// once the test ends its part: here the window is closed by them.
TEST(Harness, PlaysTheStepsATestSendsWhileItRuns) {
  ProgramSandbox sandbox;
  const std::string data = sandbox.folder() / "data";
  std::filesystem::create_directories(data);
  LiveSteps live(sandbox);
  ProgramRun run;
  run.commandLine = "-wd=" + data;
  run.events = "window;" + live.Follow() + "close";
  const int pid = sandbox.Start(run);
  ASSERT_GT(pid, 0);
  live.Watch(pid);
  EXPECT_GT(live.Look("a first frame").width, 0);
  // A condition within the sent steps leaves out the next one.
  live.Send("trylog 60000 Quillmere Application, version;skipif 1;kill;");
  EXPECT_GT(live.Look("a frame after the log line").width, 0);
  live.End();
  const ProgramResult result = sandbox.Finish(pid, run);
  EXPECT_EQ(result.exitCode, 0) << result.output << result.log;
}

// The program started on the demo and played to its name dialog.
struct DemoRun {
  ProgramSandbox sandbox;
  std::string data = sandbox.LinkDemoData(
      DemoData(std::filesystem::path(QX_BINARY_DIR) / "demo" / "assets").Read("scripts/mainloop.lua"));
  ProgramRun Steps(const std::string& steps) const {
    ProgramRun run;
    run.commandLine = "-wd=" + data;
    run.events = "window;" + Settled("FirstEnterName") + steps;
    return run;
  }
};

// A reporting wait that runs out ends the run at once, before the steps
// after it: its report names the step and what it waited for, quotes the
// log's last lines and keeps a frame of the screen then.
TEST(Harness, AStuckStepEndsTheRunWithItsReport) {
  struct Case {
    const char* step;
    const char* saw;
  } const cases[] = {
      // Long enough for frames to come on a busy machine: the report names
      // what the frames showed.
      {"waitlog 300 a line never logged", "waitlog timed out: a line never logged"},
      {"waittop 3000 MainMenu", "waittop timed out: MainMenu (top is FirstEnterName)"},
      {"waitpixel 3000 5 5 0 123456", "waitpixel timed out at 5 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    DemoRun demo;
    ProgramRun run = demo.Steps(std::string(c.step) + ";kill;");
    run.stuckStepFails = false;
    const ProgramResult result = demo.sandbox.Run(run);
    // Not killed by the next step: ended by the harness.
    EXPECT_EQ(result.exitCode, kStuckStepExitCode) << result.output;
    const std::string& report = result.stuckStep;
    EXPECT_EQ(report.find(std::string("harness: stuck at step 3 \"") + c.step + "\": " + c.saw), 0u) << result.output;
    EXPECT_NE(report.find("the last lines of the log:\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  | "), std::string::npos) << report;
    const std::string kept = "harness: the screen then: ";
    const size_t at = report.find(kept);
    ASSERT_NE(at, std::string::npos) << report;
    const std::string frame = report.substr(at + kept.size(), report.find('\n', at) - at - kept.size());
    std::ifstream in(frame, std::ios::binary);
    std::string magic(2, ' ');
    in.read(magic.data(), 2);
    EXPECT_EQ(magic, "P6") << frame;
    std::filesystem::remove(frame);
  }
}

// Unless the test asks to read the report itself, a stuck step fails the
// running test with the report.
TEST(Harness, AStuckStepFailsTheTest) {
  DemoRun demo;
  EXPECT_NONFATAL_FAILURE(demo.sandbox.Run(demo.Steps("waitlog 300 a line never logged;")),
                          "stuck at step 3 \"waitlog 300 a line never logged\"");
}

// A first start of the demo: the name dialog comes over the main menu; a
// name closes it and the menu lightens; "Options" darkens the menu and opens
// the options over it. A wait for a settled window passes only once that
// window is on top and still, and names what was on top when it times out.
TEST(Harness, WaitsForTheTopWindowToSettle) {
  ProgramSandbox sandbox;
  const std::filesystem::path demo = std::filesystem::path(QX_BINARY_DIR) / "demo";
  std::string mainLoop = DemoData(demo / "assets").Read("scripts/mainloop.lua");
  const std::string data = sandbox.LinkDemoData(mainLoop);
  const DemoData play(std::filesystem::path(data) / "assets");
  const ScreenPoint nameOk = play.DialogButton("scripts/firstentername.lua", "ok").Centre();
  const ScreenPoint options = play.MenuButton("scripts/mainmenu.lua", "option").Centre();
  const ScreenPoint optionsOk = play.DialogButton("scripts/options.lua", "ok").Centre();

  ProgramRun run;
  run.commandLine = "-wd=" + data;
  run.events = "window;" + Settled("FirstEnterName") + "topline;type Robin;" +
               ClickWhenSettled("FirstEnterName", nameOk) + Settled("MainMenu") + "topline;" +
               // The menu darkens before the options open: it is never settled again.
               ClickWhenSettled("MainMenu", options) + Settled("MainMenu", 3000, true) + "skipunless 1;kill;" +
               Settled("OptionsWindow") + "topline;" +
               // A quiet wait that comes leaves out what skipif names; one that does not, not.
               Settled("OptionsWindow", 60000, true) + "skipif 1;kill;" + Settled("Nowhere", 500, true) +
               "skipif 1;topline;" +
               // Any of several windows: the one that came decides what is played.
               "waittopof 60000 Nowhere|OptionsWindow;skipunlesstop 1 Nowhere;kill;skipunlesstop 1 OptionsWindow;" +
               "topline;" + ClickWhenSettled("OptionsWindow", optionsOk) + SettledAny() + "topline;" +
               // The options have gone: a wait for them is stuck, and names the window on top.
               Settled("OptionsWindow", 3000) + "quit";
  run.stuckStepFails = false;
  const ProgramResult result = sandbox.Run(run);
  ASSERT_EQ(result.exitCode, kStuckStepExitCode) << result.output << result.log;
  const std::string& out = result.output;
  const size_t named = out.find("top FirstEnterName settled\n");
  const size_t menu = out.find("top MainMenu settled\n", named);
  const size_t opened = out.find("top OptionsWindow settled\n", menu);
  const size_t again = out.find("top OptionsWindow settled\n", opened + 1);
  const size_t ofSeveral = out.find("top OptionsWindow settled\n", again + 1);
  const size_t back = out.find("top MainMenu settled\n", ofSeveral);
  const size_t timedOut = out.find("waittop timed out: OptionsWindow (top is MainMenu)", back);
  EXPECT_NE(named, std::string::npos) << out;
  EXPECT_NE(menu, std::string::npos) << out;
  EXPECT_NE(opened, std::string::npos) << out;
  EXPECT_NE(again, std::string::npos) << out;
  EXPECT_NE(ofSeveral, std::string::npos) << out;
  EXPECT_NE(back, std::string::npos) << out;
  EXPECT_NE(timedOut, std::string::npos) << out;
  // The quiet wait for a window that never comes says nothing.
  EXPECT_EQ(out.find("Nowhere"), std::string::npos) << out;
  EXPECT_EQ(result.log.find("Lua"), std::string::npos) << result.log;
}

}  // namespace
