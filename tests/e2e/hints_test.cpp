// The real program in the garden: the hint button shows a hint on an unfound
// item, and the scene goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/frame.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramHints, TheHintButtonInTheGardenShowsAHint) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("garden"));
  const std::string after = (fs::path(sandbox.folder().path()) / "after.ppm").string();

  // The hint button lies at 904,646 (100 x 100), right of the list pane;
  // the first visit's tutorial is skipped first.
  const std::string steps = "window;" + DemoData(data / "assets").Arrive("garden") +
                            ClickWhenSettled("MainGame", {954, 696}) + Logged("scene: hint shown at 'items/") +
                            "shot " + after + ";quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_NE(result.log.find("scene: hint shown at 'items/"), std::string::npos) << result.log;

  // The frame after the press still shows the scene (the hint did not end it).
  const Frame spent = ReadFrame(after);
  EXPECT_EQ(spent.width, 1024) << result.log;
}

// While the guide's welcome panel dims the scene the hint button is not live:
// a press on it spends nothing, and the hint comes when the guide's step
// about the button asks for the press.
TEST(ProgramHints, TheDimmedHintButtonUnderTheGuidesPanelSpendsNothing) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("garden"));
  const DemoData demo(data / "assets");
  const ScreenPoint hint = demo.Descriptor("scripts/maingameres.xml", "buthint").Centre();
  // The panel's next button (main.xml "gamepanel").
  ScreenButton next = demo.Descriptor("main.xml", "but_tutor_next");
  next.x += 10, next.y += 10;
  const std::string steps = "window;" + Logged("tutor: garden: step 0 'welcome' shown") +
                            ClickWhenSettled("MainGame", hint) +
                            demo.PressOn("MainGame", next) + Logged("tutor: garden: step 1 'list' shown") +
                            demo.PressOn("MainGame", next) + Logged("tutor: garden: step 2 'hint' shown") +
                            ClickWhenSettled("MainGame", hint) + Logged("scene: hint shown at 'items/") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  // One hint, spent on the guide's step about the button.
  const size_t shown = result.log.find("scene: hint shown at 'items/");
  ASSERT_NE(shown, std::string::npos) << result.log;
  EXPECT_GT(shown, result.log.find("tutor: garden: step 2 'hint' shown")) << result.log;
  EXPECT_EQ(result.log.find("scene: hint shown at", shown + 1), std::string::npos) << result.log;
}

}  // namespace
