// Every number of the demo's data files set to the ends of 32 bits: the real
// program bounds each where it is read, logs it, shows the screen and ends
// on a quit request. The sanitizer build ends at the first signed overflow,
// so a clean end there means no reader overflowed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"
#include "tests/support/hostilenumbers.h"

namespace fs = std::filesystem;

namespace {

struct Path {
  const char* name;
  std::string mainLoop;   // empty: the demo's own
  std::string screen;     // the top window that shows
  std::vector<std::string> files;  // read on the way there
};

TEST(ProgramHostileNumbers, EveryReaderOnThePathBoundsItsNumbers) {
  const DemoData demo(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const Path paths[] = {
      // A first start asks the new player's name over the main menu.
      {"main menu", "", "FirstEnterName", {"main.xml", "menu/pictures.xml"}},
      {"the library",
       MainLoopInto("library"),
       "MainGame",
       {"main.xml", "levels/library.xml", "scripts/maingameres.xml", "atlases/library.xml", "atlases/manor.xml",
        "particles/library.xml", "particles/effects.xml", "particles/hints.xml", "scripts/hint.ini"}},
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
        const std::string hostile = hostile::ReplaceEveryNumber(text, value, &replaced);
        ASSERT_GT(replaced, 0) << file;
        const fs::path target = data / "assets" / file;
        fs::remove(target);  // a link into the build's demo data
        std::ofstream(target, std::ios::binary) << hostile;
      }
      ProgramRun run;
      run.commandLine = "-wd=" + data.string();
      // Bounded times may keep a screen busy: the screen being on top is enough.
      run.events = "window;trytop " + std::to_string(kScreenWaitMs) + " " + path.screen + ";topline;quit";
      run.timeoutMs = 2 * kScreenWaitMs;
      const ProgramResult result = sandbox.Run(run);
      EXPECT_EQ(result.exitCode, 0) << result.output << result.log;
      EXPECT_EQ(result.output.find("runtime error"), std::string::npos) << result.output;
      EXPECT_NE(result.output.find("top " + path.screen), std::string::npos) << result.output << result.log;
      EXPECT_NE(result.log.find("is out of range"), std::string::npos) << result.log;
    }
  }
}

}  // namespace
