// The real program in the attic: the flash light found and taken up lights
// the dark corner's close-up, the key found there opens the chest, the
// chest's close-up gives up a treasure and is closed with its button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(CloseUpsProgram, TheAtticsCloseUpsAreLitOpenedEmptiedAndClosed) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("attic"));
  const DemoData demo(data / "assets");
  const LocationPlan attic(demo, "attic");
  const std::string shots = sandbox.folder().path();
  std::string steps = "window;" + demo.Arrive("attic") + AtticIntoTheChest(attic, shots) + attic.Find("items/gem");
  // Its close button returns to the scene with the ring still inside.
  steps += ClickWhenSettled("MainGame", demo.Descriptor("scripts/maingameres.xml", "but_x").Centre()) +
           Logged("scene: close-up 2 closed") + Settled("MainGame") + "shot " + shots + "/scene.png;quit";

  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log;
  // Every tool button and screen waited for came.
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  const std::string& log = result.log;
  auto seen = [&log](const std::string& line) { return log.find(line) != std::string::npos; };
  EXPECT_TRUE(seen("scene: loading location 'attic'")) << log;
  EXPECT_TRUE(seen("scene: 'items/flashlight' found")) << log;
  EXPECT_TRUE(seen("scene: close-up 3 opened")) << log;
  EXPECT_TRUE(seen("scene: 'items/key' found")) << log;
  EXPECT_TRUE(seen("scene: 'items/moon' found")) << log;
  EXPECT_TRUE(seen("scene: close-up 3 is empty, back on the scene")) << log;
  EXPECT_TRUE(seen("scene: close-up 2 opened")) << log;
  EXPECT_TRUE(seen("scene: 'items/gem' found")) << log;
  EXPECT_TRUE(seen("scene: close-up 2 closed")) << log;
  EXPECT_FALSE(seen("scene: 'items/ring' found")) << log;
  // The order matters: the chest opens only after the key was found in the dark.
  EXPECT_LT(log.find("scene: 'items/key' found"), log.find("scene: close-up 2 opened"));
  for (const char* shot : {"dark.png", "chest.png", "scene.png"})
    EXPECT_TRUE(fs::exists(fs::path(shots) / shot)) << shot;
  // QX_KEEP_SHOTS=folder keeps the pictures and the log for a look.
  if (const char* keep = std::getenv("QX_KEEP_SHOTS")) {
    for (const char* shot : {"dark.png", "chest.png", "scene.png"})
      fs::copy_file(fs::path(shots) / shot, fs::path(keep) / shot, fs::copy_options::overwrite_existing);
    std::ofstream(fs::path(keep) / "closeups.log") << log;
  }
}

// A miss inside an open close-up leaves it open, also where a picture of
// the scene lies beneath it: with the flash light in hand, a click on an
// empty spot of the dark corner's close-up (over a thing of the scene) keeps
// the close-up and the light, and the key is then found by its light.
TEST(CloseUpsProgram, AMissInsideTheDarkCornerKeepsItOpenAndTheLightInHand) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("attic"));
  const DemoData demo(data / "assets");
  const LocationPlan attic(demo, "attic");
  // A thing of the scene beneath the round close-up, clear of the close-up's own pictures.
  const ScreenBox round = attic.BoxOf("closeups/corner_inside");
  const auto [cx, cy] = round.Centre();
  const int r = (round.right - round.left) / 2;
  std::string beneath;
  ScreenPoint miss;
  for (const char* decoy : {"decoys/attic/doll", "decoys/attic/yarn", "decoys/attic/radio", "decoys/attic/suitcase",
                            "decoys/attic/lantern"}) {
    const ScreenPoint p = attic.PointOn(decoy);
    bool clear = (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) < (r - 20) * (r - 20);
    for (const char* own : {"decoys/attic/web", "decoys/attic/mouse2", "decoys/attic/sock2", "items/key", "items/moon"}) {
      const ScreenBox b = attic.BoxOf(own);
      clear = clear && !(p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom);
    }
    if (!clear) continue;
    beneath = decoy;
    miss = p;
    break;
  }
  ASSERT_FALSE(beneath.empty()) << "no thing of the scene lies beneath the dark corner's close-up";

  std::string steps = "window;" + demo.Arrive("attic");
  for (const std::string& name : attic.FreeItems()) steps += attic.Find(name);
  steps += attic.TakeTool(0, "FlashLight") + attic.ClickOn("scenes/attic/corner") + Logged("scene: close-up 3 opened") +
           ClickWhenSettled("MainGame", miss) + attic.MoveOn("items/key") + attic.Find("items/key") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << beneath << "\n" << result.output << result.log;
  EXPECT_NE(result.log.find("scene: 'items/key' found"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("scene: '" + beneath + "'"), std::string::npos) << result.log;
}

// The flash light found before the other things lying about waits hidden in
// the pane: the dark corner still opens, and a click there on the key, which
// only the light takes, is refused and brings the guide, who says why the
// light does not show yet. Once the rest is found the light shows, and the
// key is found by its light.
TEST(CloseUpsProgram, TheKeyClickedWhileTheLightWaitsHiddenBringsTheGuide) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("attic"));
  const DemoData demo(data / "assets");
  const LocationPlan attic(demo, "attic");
  const std::string dark = AtticDarkWithTheLightHidden(attic);
  ASSERT_FALSE(dark.empty());
  // The guide's panel closes with its close button (main.xml's game panel).
  ScreenButton close = demo.Descriptor("main.xml", "but_tutor_x");
  close.x += 10, close.y += 10;
  // A tour keeps the dark corner as it opens before the light is in hand,
  // with the list below it written whole.
  std::string steps = "window;" + demo.Arrive("attic") + Logged("scene: list 0 'attic_items' written") + dark + Settled("MainGame") + TourShot("attic-dark") + demo.PressOn("MainGame", close) +
                      Settled("MainGame") + attic.ClickOn("items/key") +
                      Logged("tutor: attic: step 1 'light' shown", 60000) + Settled("MainGame") + "shot " +
                      (fs::path(sandbox.folder().path()) / "guide.ppm").string() + ";" + demo.PressOn("MainGame", close) +
                      Settled("MainGame");
  // Back on the scene through the close-up's close button, the rest found.
  steps += ClickWhenSettled("MainGame", demo.Descriptor("scripts/maingameres.xml", "but_x").Centre()) +
           Logged("scene: close-up 3 closed");
  const std::vector<std::string> things = attic.FreeItems();  // the flash light last
  for (size_t i = 0; i + 1 < things.size(); ++i) steps += attic.Find(things[i]);
  steps += attic.TakeTool(0, "FlashLight") + attic.ClickOn("scenes/attic/corner") + Logged("scene: close-up 3 opened") +
           attic.MoveOn("items/key") + attic.Find("items/key") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  // The refused click found nothing: the key is found once, by the light.
  const size_t found = result.log.find("scene: 'items/key' found");
  ASSERT_NE(found, std::string::npos) << result.log;
  EXPECT_GT(found, result.log.find("tutor: attic: step 1 'light' shown")) << result.log;
  // QX_KEEP_SHOTS=folder keeps the guide's panel for a look.
  if (const char* keep = std::getenv("QX_KEEP_SHOTS"))
    fs::copy_file(fs::path(sandbox.folder().path()) / "guide.ppm", fs::path(keep) / "attic-guide.ppm",
                  fs::copy_options::overwrite_existing);
}

// The dark corner promises a close-up with the magnifier before the flash
// light is found: a click there opens it, dark, and the guide says that a
// light is needed and where it comes from. Closed again, the corner opens
// once more with the light in hand, and the key is found by its light.
TEST(CloseUpsProgram, TheDarkCornerClickedBeforeTheLightIsFoundOpensWithTheGuide) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("attic"));
  const DemoData demo(data / "assets");
  const LocationPlan attic(demo, "attic");
  ScreenButton close = demo.Descriptor("main.xml", "but_tutor_x");
  close.x += 10, close.y += 10;
  const std::string guide = (fs::path(sandbox.folder().path()) / "guide.ppm").string();
  std::string steps = "window;" + demo.Arrive("attic") + attic.ClickOn("scenes/attic/corner") +
                      LoggedInAnyOrder("scene: close-up 3 opened") + Logged("tutor: attic: step 3 'nolight' shown") +
                      Settled("MainGame") + "shot " + guide + ";" + demo.PressOn("MainGame", close) +
                      Settled("MainGame") +
                      ClickWhenSettled("MainGame", demo.Descriptor("scripts/maingameres.xml", "but_x").Centre()) +
                      Logged("scene: close-up 3 closed");
  for (const std::string& name : attic.FreeItems()) steps += attic.Find(name);
  steps += attic.TakeTool(0, "FlashLight") + attic.ClickOn("scenes/attic/corner") + Logged("scene: close-up 3 opened") +
           attic.MoveOn("items/key") + attic.Find("items/key") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  // The guide came once, before the light was found.
  const std::string guideLine = "tutor: attic: step 3 'nolight' shown";
  const size_t shown = result.log.find(guideLine);
  ASSERT_NE(shown, std::string::npos) << result.log;
  EXPECT_LT(shown, result.log.find("scene: 'items/flashlight' found")) << result.log;
  EXPECT_EQ(result.log.find(guideLine, shown + guideLine.size()), std::string::npos) << result.log;
  EXPECT_NE(result.log.find("scene: 'items/key' found"), std::string::npos) << result.log;
  if (const char* keep = std::getenv("QX_KEEP_SHOTS"))
    fs::copy_file(guide, fs::path(keep) / "attic-nolight-guide.ppm", fs::copy_options::overwrite_existing);
}

// The flash light found first waits hidden in the pane: in the dark corner
// the guide's words hold while the pane is still empty, and the hint button
// pressed there brings the guide, who says why the light does not show yet.
TEST(CloseUpsProgram, TheHintInTheDarkCornerWhileTheLightWaitsHiddenBringsTheGuide) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("attic"));
  const DemoData demo(data / "assets");
  const LocationPlan attic(demo, "attic");
  const std::string dark = AtticDarkWithTheLightHidden(attic);
  ASSERT_FALSE(dark.empty());
  ScreenButton close = demo.Descriptor("main.xml", "but_tutor_x");
  close.x += 10, close.y += 10;
  const ScreenButton hint = demo.Descriptor("scripts/maingameres.xml", "buthint");
  const std::string guide = (fs::path(sandbox.folder().path()) / "guide.ppm").string();
  const std::string steps =
      "window;" + demo.Arrive("attic") + dark + demo.PressOn("MainGame", close) + Settled("MainGame") + demo.PressOn("MainGame", hint) +
      Logged("tutor: attic: step 2 'hint' shown") + Settled("MainGame") + "shot " + guide + ";" +
      demo.PressOn("MainGame", close) + Settled("MainGame") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  // The spent hint showed the guide's step.
  const size_t spent = result.log.find("scene: hint given by the tutorial");
  EXPECT_NE(spent, std::string::npos) << result.log;
  EXPECT_LT(result.log.find("tutor: attic: step 2 'hint' shown"), spent) << result.log;
  // The guide met in the dark corner with the pane still empty says when the
  // light comes, not that it lies in the pane.
  const std::string strings = demo.Read("strings.xml");
  const size_t row = strings.find(">tut_attic_dark<");
  ASSERT_NE(row, std::string::npos);
  const std::string words = strings.substr(row, strings.find("</Row>", row) - row);
  EXPECT_NE(words.find("once the things lying about"), std::string::npos) << words;
  if (const char* keep = std::getenv("QX_KEEP_SHOTS"))
    fs::copy_file(guide, fs::path(keep) / "attic-hint-guide.ppm", fs::copy_options::overwrite_existing);
}

}  // namespace
