// The real program under the test harness: the harness's command line is
// the one the program reads, and its input reaches the program's events.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/demoplay.h"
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
  run.timeoutMs = 4 * kScreenWaitMs;
  run.events = "window;" + Settled("FirstEnterName") + "topline;type Robin;" +
               ClickWhenSettled("FirstEnterName", nameOk) + Settled("MainMenu") + "topline;" +
               // The menu darkens before the options open: it is never settled again.
               ClickWhenSettled("MainMenu", options) + Settled("MainMenu", 3000) + Settled("OptionsWindow") +
               "topline;" +
               // A quiet wait that comes leaves out what skipif names; one that does not, not.
               Settled("OptionsWindow", 60000, true) + "skipif 1;kill;" + Settled("Nowhere", 500, true) +
               "skipif 1;topline;" + ClickWhenSettled("OptionsWindow", optionsOk) + SettledAny() + "topline;quit";
  const ProgramResult result = sandbox.Run(run);
  ASSERT_EQ(result.exitCode, 0) << result.output << result.log;
  const std::string& out = result.output;
  const size_t named = out.find("top FirstEnterName settled\n");
  const size_t menu = out.find("top MainMenu settled\n", named);
  const size_t timedOut = out.find("waittop timed out: MainMenu (top is ", menu);
  const size_t opened = out.find("top OptionsWindow settled\n", timedOut);
  const size_t again = out.find("top OptionsWindow settled\n", opened + 1);
  const size_t back = out.find("top MainMenu settled\n", again);
  EXPECT_NE(named, std::string::npos) << out;
  EXPECT_NE(menu, std::string::npos) << out;
  EXPECT_NE(timedOut, std::string::npos) << out;
  EXPECT_NE(opened, std::string::npos) << out;
  EXPECT_NE(again, std::string::npos) << out;
  EXPECT_NE(back, std::string::npos) << out;
  // The quiet wait for a window that never comes says nothing.
  EXPECT_EQ(out.find("Nowhere"), std::string::npos) << out;
  EXPECT_EQ(result.log.find("Lua"), std::string::npos) << result.log;
}

}  // namespace
