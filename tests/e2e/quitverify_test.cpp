// Closing the real program's window runs the demo's quit question: "No"
// keeps the game running, "Yes" ends it. The question's answers are seen by
// a test module through the game states.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// The question is asked inside the waiting window script, or, with none
// waiting, becomes the script itself.
TEST(ProgramQuitVerify, ClosingAsksAndOnlyAYesEndsTheGame) {
  for (bool withMainLoop : {true, false}) {
    SCOPED_TRACE(withMainLoop ? "main loop script waiting" : "no script waiting");
    ProgramSandbox sandbox;
    const fs::path root(sandbox.folder().path());
    const fs::path data = root / "data";
    fs::create_directories(data / "assets" / "scripts");
    if (withMainLoop) {
      std::ofstream(data / "assets" / "scripts" / "mainloop.lua") << kOneEmptyScreenLoop;
      std::ofstream(data / "assets" / "scripts" / "empty.lua")
          << "Window{ name = 'root', x = 0, y = 0, w = 1024, h = 768 }()\n";
    }
    for (const char* script : {"quitverify.lua", "quitverifywin.lua", "menustyle.lua"})
      fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "scripts" / script, data / "assets" / "scripts" / script);
    fs::copy_file(fs::path(QX_BINARY_DIR) / "tests" / "test.qxmod", root / "bin" / "watch.qxmod");
    const fs::path journal = root / "journal.txt";
    setenv("QX_TESTMOD_JOURNAL", journal.c_str(), 1);
    ProgramRun run;
    run.commandLine = "-wd=" + data.string();
    // "No", then on the second close "Yes".
    run.events = "window;" + Logged("The game's main loop starts") + "close;" +
                 ClickWhenSettled("scripts/quitverifywin.lua", QuitAnswer(false).Centre()) + Logged("The quit question was answered: the game goes on") +
                 QuitWithYes();
    run.timeoutMs = kRunCeilingMs;
    const ProgramResult result = sandbox.Run(run);
    unsetenv("QX_TESTMOD_JOURNAL");
    ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
    const std::string seen = ReadAll(journal);
    const size_t firstAsk = seen.find("set quitverify=asking");
    const size_t stay = seen.find("set quitverify=2");
    const size_t secondAsk = seen.find("set quitverify=asking", firstAsk + 1);
    const size_t leave = seen.find("set quitverify=1");
    ASSERT_NE(firstAsk, std::string::npos) << seen << result.log;
    ASSERT_NE(stay, std::string::npos) << seen << result.log;
    ASSERT_NE(secondAsk, std::string::npos) << seen;
    ASSERT_NE(leave, std::string::npos) << seen;
    EXPECT_LT(firstAsk, stay);
    EXPECT_LT(stay, secondAsk);
    EXPECT_LT(secondAsk, leave);
  }
}

}  // namespace
