// A script that builds a string without bound must neither take the
// machine's memory nor make the real program deaf: the scripts' memory
// ceiling ends it with "not enough memory" and the log says so; one that
// tries again and again under pcall is stopped while it builds by the
// window's close button or SIGTERM. A main loop that the ceiling ends before
// its first screen leaves nothing to play: the program says why and ends by
// itself. Each time the players' store is saved and the program ends
// normally. A setting that cannot be a ceiling is replaced.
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
// What the player is told when the ceiling leaves the game no first screen.
std::string Starved(const std::string& ceiling) {
  return "The game cannot start: its scripts need more memory than the " + ceiling +
         " each script state may hold. Raise scriptmemorymax in settings.xml, or remove it.";
}
const std::string kDoubling = "local s = string.rep('x', 1048576) while true do s = s .. s end";

TEST(ProgramScriptMemory, BuildersEndAtTheCeilingAndRetriesEndOnCloseAndOnSigterm) {
  // A retried builder is asked to end once it has been refused and has run
  // long enough to hold the program up, in whichever order those come.
  const std::string stuck = LoggedInAnyOrder(kRefused) + LoggedInAnyOrder("A script has run for ");
  // A builder ended by the ceiling ends the main loop's start: the program
  // ends by itself once it has said why.
  const std::string starved = Logged(kRefused) + Logged(Starved("32 MB"));
  const struct {
    const char* name;
    std::string build;
    std::string steps;  // after the building began
    bool stopped;       // ended by the stop check, else by the ceiling
  } cases[] = {
      {"gsub", "string.gsub(string.rep('a', 64), 'a', string.rep('x', 1048576))", starved, false},
      {"format",
       "local b, t = string.rep('x', 1048576), {} for i = 1, 64 do t[i] = b end "
       "string.format(string.rep('%s', 64), unpack(t))",
       starved, false},
      {"doubling", kDoubling, starved, false},
      {"format loop",
       "local b, t, i = string.rep('x', 1048576), {}, 0 while true do i = i + 1 t[i] = string.format('%s%s', b, i) end",
       starved, false},
      {"doubling retried, close", "while true do pcall(function() " + kDoubling + " end) end", stuck + "close", true},
      {"doubling retried, SIGTERM", "while true do pcall(function() " + kDoubling + " end) end", stuck + "term", true},
  };
  for (const auto& c : cases) {
    ProgramSandbox sandbox;
    const std::string data =
        sandbox.WriteData("return function()\n  _ALERT('building now')\n  " + c.build + "\nend\n", kSettings);
    // A program that stayed on after its last step would wait for nothing:
    // the run's ceiling ends it much earlier then.
    const ProgramResult result =
        sandbox.Play(data, "window;" + Logged("building now") + c.steps, c.stopped ? kRunCeilingMs : 2 * kScreenWaitMs);
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.log << result.output;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << c.name << "\n" << result.output;
    EXPECT_NE(result.log.find(kRefused), std::string::npos) << c.name << "\n" << result.log;
    if (c.stopped) {
      EXPECT_NE(result.log.find("asked to end while a script ran on"), std::string::npos) << c.name << "\n"
                                                                                          << result.log;
      EXPECT_NE(result.log.find(kScriptStoppedMessage), std::string::npos) << c.name << "\n" << result.log;
      // Asked to end, the program has nothing to tell.
      EXPECT_EQ(result.log.find("The game cannot start"), std::string::npos) << c.name << "\n" << result.log;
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

// A main loop whose first steps need more than the ceiling lets them opens
// no screen: rather than a black window for good, the program says why and
// ends by itself, whether what was refused stays held or was let go.
TEST(ProgramScriptMemory, AMainLoopRefusedAtStartEndsTheProgramWithAMessage) {
  const DemoData demo(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const struct {
    const char* name;
    const char* start;  // the main loop's first steps, before its menu
  } cases[] = {
      {"kept", "kept = {} for i = 1, 100000 do kept[i] = 'entry ' .. i end"},
      {"let go", "local s = string.rep('x', 2097152)"},
  };
  for (const auto& c : cases) {
    ProgramSandbox sandbox;
    const fs::path data = sandbox.LinkDemoData(std::string("return function()\n  ") + c.start +
                                               "\n  DoModal('scripts/mainmenu.lua')\n  while true do WaitForMessage() end\nend\n");
    const fs::path settings = data / "assets" / "settings.xml";
    fs::remove(settings);
    std::ofstream(settings) << DemoSettingsWith(demo, "1048576");
    // Nothing to do but wait: a program that stayed on would stop at the
    // wait, or at the run's ceiling after it.
    const ProgramResult result = sandbox.Play(data.string(), "window;" + Logged(Starved("1 MB")), 2 * kScreenWaitMs);
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.log << result.output;
    EXPECT_NE(result.log.find("The scripts' memory ceiling of 1 MB refused"), std::string::npos) << c.name << "\n"
                                                                                                  << result.log;
    EXPECT_NE(result.output.find(Starved("1 MB")), std::string::npos) << c.name << "\n" << result.output;
    EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << c.name << "\n" << result.output;
    // It ended as a quit does: the players' store was saved.
    EXPECT_TRUE(fs::exists(fs::path(sandbox.UserFolder()) / "prefs.dat")) << c.name << "\n" << result.log;
  }
}

}  // namespace
