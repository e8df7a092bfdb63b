// A script that builds a string without bound must neither take the
// machine's memory nor make the real program deaf: the scripts' memory
// ceiling ends it with "not enough memory" and the log says so; one that
// tries again and again under pcall is stopped while it builds by the
// window's close button or SIGTERM. Each time the players' store is saved
// and the program ends normally. A setting that cannot be a ceiling is
// replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/script/scriptinterrupt.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// A ceiling far below the default keeps the runs small; each builder below
// would make 64 MB or more from 1 MB strings.
const char* kSettings =
    "<settings><encryptionkey>LoopTestKey1</encryptionkey><scriptmemorymax>33554432</scriptmemorymax></settings>";
const char* kRefused = "The scripts' memory ceiling of 32 MB refused";
const std::string kDoubling = "local s = string.rep('x', 1048576) while true do s = s .. s end";

TEST(ProgramScriptMemory, BuildersEndAtTheCeilingAndRetriesEndOnCloseAndOnSigterm) {
  // A retried builder is asked to end once it has been refused and has run
  // long enough to hold the program up, in whichever order those come.
  const std::string stuck = LoggedInAnyOrder(kRefused) + LoggedInAnyOrder("A script has run for ");
  const struct {
    const char* name;
    std::string build;
    std::string waitFor;  // the step before the ask
    const char* ask;
    bool stopped;  // ended by the stop check, else by the ceiling
  } cases[] = {
      {"gsub", "string.gsub(string.rep('a', 64), 'a', string.rep('x', 1048576))", Logged(kRefused), "close", false},
      {"format",
       "local b, t = string.rep('x', 1048576), {} for i = 1, 64 do t[i] = b end "
       "string.format(string.rep('%s', 64), unpack(t))",
       Logged(kRefused), "term", false},
      {"doubling", kDoubling, Logged(kRefused), "close", false},
      {"format loop",
       "local b, t, i = string.rep('x', 1048576), {}, 0 while true do i = i + 1 t[i] = string.format('%s%s', b, i) end",
       Logged(kRefused), "term", false},
      {"doubling retried, close", "while true do pcall(function() " + kDoubling + " end) end", stuck, "close", true},
      {"doubling retried, SIGTERM", "while true do pcall(function() " + kDoubling + " end) end", stuck, "term", true},
  };
  for (const auto& c : cases) {
    ProgramSandbox sandbox;
    const std::string data =
        sandbox.WriteData("return function()\n  _ALERT('building now')\n  " + c.build + "\nend\n", kSettings);
    const ProgramResult result = sandbox.Play(data, "window;" + Logged("building now") + c.waitFor + c.ask);
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << c.name << "\n" << result.output;
    EXPECT_NE(result.log.find(kRefused), std::string::npos) << c.name << "\n" << result.log;
    if (c.stopped) {
      EXPECT_NE(result.log.find("asked to end while a script ran on"), std::string::npos) << c.name << "\n"
                                                                                          << result.log;
      EXPECT_NE(result.log.find(kScriptStoppedMessage), std::string::npos) << c.name << "\n" << result.log;
    } else {
      EXPECT_NE(result.log.find("not enough memory"), std::string::npos) << c.name << "\n" << result.log;
    }
    EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) << c.name << "\n" << result.log;
  }
}

// The demo's settings with a scriptmemorymax of the given text.
std::string DemoSettingsWith(const DemoData& demo, const std::string& value) {
  std::string settings = demo.Read("settings.xml");
  settings.insert(settings.rfind("</settings>"), "<scriptmemorymax>" + value + "</scriptmemorymax>");
  return settings;
}

// A ceiling given in other units, too small for the game's first screen or
// no number at all is logged and replaced: the demo starts on its name
// question, a new player reaches the main menu and the program ends as
// asked, with no script refused anything on the way.
TEST(ProgramScriptMemory, AnUnreadableOrTinyCeilingIsReplacedAndTheMenuWorks) {
  const DemoData demo(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string notBytes = "is not a whole number of bytes; each script state may hold 256 MB (the default)";
  const std::string belowFloor = "the game's scripts need to start; each script state may hold 512 KB";
  const struct {
    const char* value;
    std::string line;
  } cases[] = {
      {"16MB", "scriptmemorymax '16MB' " + notBytes},
      {"1", "scriptmemorymax 1 is below the 512 KB " + belowFloor},
      {"4096", "scriptmemorymax 4096 is below the 512 KB " + belowFloor},
      {"65536", "scriptmemorymax 65536 is below the 512 KB " + belowFloor},
      {"plenty", "scriptmemorymax 'plenty' " + notBytes},
  };
  for (const auto& c : cases) {
    ProgramSandbox sandbox;
    const fs::path data = sandbox.LinkDemoData(demo.Read("scripts/mainloop.lua"));
    const fs::path settings = data / "assets" / "settings.xml";
    fs::remove(settings);
    std::ofstream(settings) << DemoSettingsWith(demo, c.value);
    const ProgramResult result = sandbox.Play(
        data.string(), "window;" + Settled("FirstEnterName") + "type Ash;" +
                           demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                           Settled("MainMenu") + QuitWithYes());
    EXPECT_EQ(result.exitCode, 0) << c.value << "\n" << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << c.value << "\n" << result.output;
    EXPECT_EQ(CountOf(result.log, c.line), 1u) << c.value << "\n" << result.log;
    EXPECT_EQ(result.log.find("not enough memory"), std::string::npos) << c.value << "\n" << result.log;
    EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << c.value << "\n" << result.output;
    EXPECT_EQ(result.output.find("runtime error"), std::string::npos) << c.value << "\n" << result.output;
    EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) << c.value << "\n" << result.log;
  }
}

}  // namespace
