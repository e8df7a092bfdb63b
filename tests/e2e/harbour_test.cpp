// The real program plays the harbour, the tool location: the things that
// need no tool are found, then each tool is taken from the pane and used
// where it acts (the watering can on the wilted rose, the plank over the gap, the hook
// on the letter, the key in the door), and the opened door leads by the
// diary to the lighthouse. Every place is read from the level file and the pane's
// descriptor; the saved progress afterwards holds the tools' uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "game/data/gameprogress.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/picturefile.h"
#include "tests/e2e/programrun.h"
#include "tests/support/seenonthing.h"

namespace fs = std::filesystem;

namespace {

TEST(HarbourProgram, ToolsArePickedUpAndUsedAndTheDoorLeadsToTheLighthouse) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopIntoStory("harbour"));
  const fs::path assets = data / "assets";
  const DemoData demo(assets);
  const std::string shotPath = (fs::path(sandbox.folder().path()) / "harbour.ppm").string();
  // The comics plays on until its skip button is pressed, however slow the machine.
  for (const fs::path& scene : StoryScenes(assets)) SlowCutScene(scene, 1000);
  // The door unlocked under the resting pointer shows its footsteps cursor
  // there at once, drawn with its top-left corner at the pointer.
  const LocationPlan plan(demo, "harbour");
  const ScreenPoint rest = plan.PointOn("scenes/harbour/door_locked");
  ScreenButton footsteps{rest.x, rest.y, 0, 0, {"cursor/footsteps.png"}};
  ASSERT_TRUE(PngSize(assets / "cursor/footsteps.png", footsteps.w, footsteps.h));
  // The door leads to the diary, which loads the lighthouse.
  const std::string steps = "window;" + demo.Arrive("harbour") +
                            HarbourToTheOpenDoor(plan, shotPath, demo.Shown(footsteps)) +
                            Logged("scene: loading location 'lighthouse'") + "quit";

  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  // Every tool button and screen waited for came.
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  EXPECT_NE(result.log.find("scene: loading location 'harbour'"), std::string::npos) << result.log;
  EXPECT_NE(result.log.find("scene: loading location 'lighthouse'"), std::string::npos) << result.log;

  // Once the free things are found the pane at the right shows its picture
  // below the three tools.
  const Frame shot = ReadFrame(shotPath);
  ASSERT_EQ(shot.width, 1024) << result.log;
  const unsigned char* paneColour = shot.At(988, 560);
  EXPECT_GT(paneColour[0], 150);
  EXPECT_GT(paneColour[1], 120);
  EXPECT_GT(paneColour[0], paneColour[2]);  // warm wood, not the sea

  GameProgress_t progress;
  ASSERT_TRUE(LoadSavedProgress(sandbox, demo, progress)) << result.log;
  const LocInfo_t& harbour = progress.GetLocInfo("harbour");
  EXPECT_EQ(harbour.state, 1) << result.log;
  std::vector<std::string> usedTools;
  for (const ToolUse_t& use : harbour.usedTools) {
    usedTools.push_back(use.toolId.CStr());
    EXPECT_EQ(use.screenId, 1) << use.toolId.CStr();
  }
  std::sort(usedTools.begin(), usedTools.end());
  EXPECT_EQ(usedTools, (std::vector<std::string>{"DoorKey", "HookReachObject", "PlankPlace", "WateringCan"}))
      << result.log;
  // Each use is one line of the log.
  for (const std::string& tool : usedTools) {
    const std::string line = "scene: tool '" + tool + "' used on";
    size_t lines = 0;
    for (size_t at = result.log.find(line); at != std::string::npos; at = result.log.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << tool << "\n" << result.log;
  }
}

// A person clicks a ring where it looks to be: in its middle, over its hole.
// The life ring is found by that click.
TEST(HarbourProgram, TheLifeRingIsFoundByAClickInItsMiddle) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopIntoStory("harbour"));
  const DemoData demo(data / "assets");
  for (const fs::path& scene : StoryScenes(data / "assets")) SlowCutScene(scene, 1000);
  const LocationPlan harbour(demo, "harbour");
  const ScreenBox ring = harbour.BoxOf("items/harbour/lifering");
  const ScreenPoint middle = ring.Centre();
  const std::string steps = "window;" + demo.Arrive("harbour") + ClickWhenSettled("MainGame", middle) +
                            Logged("scene: 'items/harbour/lifering' found") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_NE(result.log.find("scene: 'items/harbour/lifering' found"), std::string::npos) << result.log;
}

// A person clicks a thing where it looks to be, also inside a curve it
// encloses: the boat hook is found by a click in the middle of its curve,
// where its picture draws nothing.
TEST(HarbourProgram, TheBoatHookIsFoundByAClickInTheMiddleOfItsCurve) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("harbour"));
  const DemoData demo(data / "assets");
  for (const fs::path& scene : StoryScenes(data / "assets")) SlowCutScene(scene, 1000);
  const LocationPlan harbour(demo, "harbour");
  TDecodedImage hook;
  ASSERT_TRUE(DecodePngFile(demo.Assets() / "items/harbour/hook.png", hook));
  int x = 0, y = 0;
  ASSERT_TRUE(seen::EnclosedSpotNearItsMiddle(hook, x, y)) << "the hook encloses no spot";
  ASSERT_LT(hook.Pixel(x, y)[3], seen::kDrawnAlpha);
  const ScreenBox box = harbour.BoxOf("items/harbour/hook");
  const std::string steps = "window;" + demo.Arrive("harbour") + ClickWhenSettled("MainGame", {box.left + x, box.top + y}) +
                            Logged("scene: 'items/harbour/hook' found") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_NE(result.log.find("scene: 'items/harbour/hook' found"), std::string::npos) << result.log;
}

// The letter needs the boat hook. Found while other things still lie free,
// the hook waits hidden in the pane: a click on the letter then is refused
// aloud and tells the guide that the tool is there but hidden, who explains.
TEST(HarbourProgram, TheLetterClickedWhileTheHookWaitsHiddenBringsTheGuide) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopIntoStory("harbour"));
  const DemoData demo(data / "assets");
  const LocationPlan harbour(demo, "harbour");
  std::string steps = "window;" + demo.Arrive("harbour");
  int toolsFound = 0;
  for (const std::string& name : harbour.FreeItems()) {
    if (harbour.ToolOf(name) != "HookReachObject") continue;
    steps += harbour.Find(name);
    ++toolsFound;
  }
  ASSERT_EQ(toolsFound, 1);
  // The guide's step waits for the event; a minute is far beyond a settled scene's answer.
  const std::string guide = (fs::path(sandbox.folder().path()) / "guide.ppm").string();
  steps += harbour.ClickOn("items/harbour/letter") + Logged("tutor: harbour: step 0 'hook' shown", 60000) +
           Settled("MainGame") + "shot " + guide + ";quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_EQ(result.log.find("scene: 'items/harbour/letter' found"), std::string::npos) << result.log;
  // QX_KEEP_SHOTS=folder keeps the guide's panel for a look.
  if (const char* keep = std::getenv("QX_KEEP_SHOTS"))
    fs::copy_file(guide, fs::path(keep) / "harbour-guide.ppm", fs::copy_options::overwrite_existing);
}

}  // namespace
