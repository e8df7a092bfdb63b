// A main-menu script that fails leaves no screen, yet the real program still
// ends as a person asks it to: the error is logged, the window's close button
// brings the quit question (whose "Yes" ends the program, or the program ends
// when nothing is left to ask it) and a quit request ends it at once. The
// error is logged once: the script it ended is not resumed again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramBrokenMenuScript, TheProgramStillEndsOnCloseAndOnQuit) {
  const DemoData demo(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  // "Yes" of the quit question. Without the menu the question's window keeps
  // its script's name, so the wait is for its button's picture and a settled screen.
  const ScreenButton yes = demo.DialogButton("scripts/quitverifywin.lua", "yes");
  const std::string closeAndAnswer = "close;" + demo.Shown(yes, kScreenWaitMs) + "waitsettled " +
                                     std::to_string(kScreenWaitMs) + ";" + Click(yes.Centre(), 0);
  const struct {
    const char* name;
    std::string script;
    const char* error;  // what the log tells of it
  } scripts[] = {
      {"syntax error", "Window{ name = 'MainMenu' x = }()\n", "mainmenu.lua:1: `}' expected"},
      {"runtime error", "local menu = nil\nmenu.open = 1\n", "mainmenu.lua:2: attempt to index"},
      {"damaged bytes", std::string("\x1bLua\x50\x01\x04\x08\x04\x08\0\xff\xfe\x80garbage", 20), "mainmenu.lua: bad instruction"},
  };
  const struct {
    const char* name;
    std::string steps;
  } endings[] = {{"close button", closeAndAnswer}, {"quit request", "quit"}};
  for (const auto& c : scripts) {
    for (const auto& end : endings) {
      SCOPED_TRACE(std::string(c.name) + ", " + end.name);
      ProgramSandbox sandbox;
      const fs::path data = sandbox.LinkDemoData(demo.Read("scripts/mainloop.lua"));
      const fs::path menu = data / "assets" / "scripts" / "mainmenu.lua";
      fs::remove(menu);  // a link into the build's demo data
      std::ofstream(menu, std::ios::binary) << c.script;
      ProgramRun run;
      run.commandLine = "-wd=" + data.string();
      run.events = "window;waitlog " + std::to_string(kScreenWaitMs) + " mainmenu.lua;" + end.steps;
      run.timeoutMs = kRunCeilingMs;
      const ProgramResult result = sandbox.Run(run);
      EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
      EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
      // The error is told once; the script that died of it is not resumed again.
      EXPECT_EQ(CountOf(result.log, c.error), 1u) << result.log;
      EXPECT_EQ(result.log.find("cannot resume non-suspended coroutine"), std::string::npos) << result.log;
    }
  }
}

}  // namespace
