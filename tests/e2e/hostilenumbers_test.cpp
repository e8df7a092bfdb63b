// Every number of the demo's data files set to the ends of 32 bits: the real
// program bounds each where it is read, logs it, shows the screen and ends
// on a quit request. The paths lead to the main menu, into locations and
// into the mini-games. The sanitizer build ends at the first signed overflow,
// so a clean end there means no reader overflowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"
#include "tests/support/hostilenumbers.h"

namespace fs = std::filesystem;

namespace {

// A main loop that opens one screen script and ends when it closes.
std::string MainLoopOpening(const std::string& script) {
  return "return function()\n  DoMainWindow(\"" + script + "\")\n  while true do WaitForMessage() end\nend\n";
}

// Whether a bounding line of the log names the file (and the attribute, when
// given): readers name the file with or without its extension ("mg01/up",
// "assets/minigame1_1.xml").
bool LogBoundsNumbersOf(const std::string& log, const std::string& file, const std::string& attribute) {
  const std::string stem = file.substr(0, file.rfind('.'));
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::replace(line.begin(), line.end(), '\\', '/');  // animation files are named with backslashes
    if (line.find("Data: ") != std::string::npos && line.find(stem) != std::string::npos &&
        line.find(": " + attribute) != std::string::npos)
      return true;
  }
  return false;
}

struct Path {
  const char* name;
  std::string mainLoop;   // empty: the demo's own
  std::string screen;     // the top window that shows
  std::vector<std::string> files;  // read on the way there
  std::string only = {};  // the one attribute whose numbers change; empty: every number
};

TEST(ProgramHostileNumbers, EveryReaderOnThePathBoundsItsNumbers) {
  const DemoData demo(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const Path paths[] = {
      // A first start asks the new player's name over the main menu.
      {"main menu", "", "FirstEnterName", {"main.xml", "menu/pictures.xml"}},
      {"the library",
       MainLoopInto("library"),
       "MainGame",
       {"main.xml", "levels/library.xml", "scripts/maingameres.xml", "atlases/library.xml", "particles/library.xml",
        "particles/hints.xml", "scripts/hint.ini"}},
      // Its tools' place rectangles among them, and then those alone.
      {"the harbour", MainLoopInto("harbour"), "MainGame", {"levels/harbour.xml"}},
      {"the harbour's tool place", MainLoopInto("harbour"), "MainGame", {"levels/harbour.xml"}, "placeRect"},
      {"the hedge maze",
       MainLoopOpening("scripts/mg01.lua"),
       "MG01Window",
       {"assets/minigame1_1.xml", "mg01/up.xml"}},
      {"the picture tables", MainLoopOpening("scripts/mg06.lua"), "MG06Window", {"assets/minigame6_1.xml"}},
      {"the traffic junction", MainLoopOpening("scripts/mg10.lua"), "MG10Window", {"assets/minigame10_1.xml"}},
      {"the card machine", MainLoopOpening("scripts/mg11.lua"), "MG11Window", {"assets/minigame11_1.xml"}},
      {"the shooting gallery",
       MainLoopOpening("scripts/shooter.lua"),
       "Shooter",
       {"assets/shooter/shooter.xml", "shooter/anim/shot.xml"}},
      {"the rotating quarters", MainLoopOpening("scripts/sudoku.lua"), "Sudoku", {"assets/sudoku/sudoku.xml"}},
  };
  for (const char* value : {"2147483647", "-2147483648"}) {
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(path.name) + " with " + value);
      ProgramSandbox sandbox;
      const fs::path data =
          sandbox.LinkDemoData(path.mainLoop.empty() ? demo.Read("scripts/mainloop.lua") : path.mainLoop);
      for (const std::string& file : path.files) {
        const std::string text = demo.Read(file);
        ASSERT_FALSE(text.empty()) << file;
        int replaced = 0;
        const std::string hostile = hostile::ReplaceEveryNumber(text, value, &replaced, path.only);
        ASSERT_GT(replaced, 0) << file;
        const fs::path target = data / "assets" / file;
        fs::remove(target);  // a link into the build's demo data
        std::ofstream(target, std::ios::binary) << hostile;
      }
      ProgramRun run;
      run.commandLine = "-wd=" + data.string();
      // Bounded times may keep a screen busy: the screen being on top is enough.
      run.events = "window;trytop " + std::to_string(kScreenWaitMs) + " " + path.screen + ";topline;quit";
      run.timeoutMs = kRunCeilingMs;
      const ProgramResult result = sandbox.Run(run);
      EXPECT_EQ(result.exitCode, 0) << result.output << result.log;
      EXPECT_EQ(result.output.find("runtime error"), std::string::npos) << result.output;
      EXPECT_NE(result.output.find("top " + path.screen), std::string::npos) << result.output << result.log;
      for (const std::string& file : path.files)
        EXPECT_TRUE(LogBoundsNumbersOf(result.log, file, path.only)) << file << "\n" << result.log;
    }
  }
}

// The library's particle effects with every number at the top of 32 bits:
// particles as big, as many and as long-lived as the file can ask, drawn
// additively over the main menu (its lamplight is the library's dust) and
// over the library. A frame still costs what it should: the screen is not
// washed white, and a quit request ends the program at once.
TEST(ProgramHostileNumbers, HugeParticleEffectsKeepEachFrameWithinItsBudget) {
  const DemoData demo(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  int replaced = 0;
  const std::string effects = hostile::ReplaceEveryNumber(demo.Read("particles/library.xml"), "2147483647", &replaced);
  ASSERT_GT(replaced, 20);
  const struct {
    const char* name;
    std::string mainLoop;  // empty: the demo's own
    std::string screen;
  } screens[] = {
      {"main menu", "", "FirstEnterName"},
      {"the library", MainLoopInto("library"), "MainGame"},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    ProgramSandbox sandbox;
    const fs::path data =
        sandbox.LinkDemoData(screen.mainLoop.empty() ? demo.Read("scripts/mainloop.lua") : screen.mainLoop);
    const fs::path target = data / "assets" / "particles" / "library.xml";
    fs::remove(target);  // a link into the build's demo data
    std::ofstream(target, std::ios::binary) << effects;
    const std::string shot = (fs::path(sandbox.folder().path()) / "screen.ppm").string();
    const std::string state = (fs::path(sandbox.folder().path()) / "state.txt").string();
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    // Sixty frames let the effects fill up to all they may hold; each frame
    // step waits for a new frame. The last wait never comes: the program
    // must end while it waits, long before frames of seconds each let it.
    std::string frames;
    for (int i = 0; i < 60; ++i) frames += "state " + state + ";";
    run.events = "window;" + Settled(screen.screen) + frames + "shot " + shot + ";quit;" +
                 Logged("(a line nobody writes: the program ends first)", 20000);
    run.timeoutMs = kRunCeilingMs;
    const ProgramResult result = sandbox.Run(run);
    EXPECT_EQ(result.exitCode, 0) << result.output << result.log;
    EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
    const Frame frame = ReadFrame(shot);
    ASSERT_GT(frame.width, 0) << result.output;
    long white = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const unsigned char* p = frame.At(x, y);
        if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
      }
    EXPECT_LT(white, static_cast<long>(frame.width) * frame.height / 4) << white << " white pixels";
  }
}

}  // namespace
