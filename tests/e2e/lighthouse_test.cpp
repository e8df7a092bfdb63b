// The real program in the lighthouse, the last location: its lamp stands
// dark while the keeper's things lie about, and shines once they are found,
// before the finish message says that it shines again.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

TEST(LighthouseProgram, ItsLampIsDarkUntilTheKeepersThingsAreFoundThenShines) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("lighthouse"));
  const DemoData demo(data / "assets");
  const LocationPlan lighthouse(demo, "lighthouse");
  // The lamp's glass, in the middle of the lit lamp's picture.
  const ScreenBox lit = lighthouse.BoxOf("scenes/lighthouse/lamp_lit");
  const auto [cx, cy] = lit.Centre();
  const auto glass = [&](const Frame& frame) { return MeanBrightness(frame, cx - 12, cy - 6, cx + 12, cy + 6); };
  const std::string dark = (fs::path(sandbox.folder().path()) / "dark.ppm").string();
  const std::string shining = (fs::path(sandbox.folder().path()) / "lit.ppm").string();
  // The keeper's things are the first list; the pairs come in after them.
  const std::vector<std::string> finds = demo.ItemFinds("lighthouse");
  TiXmlDocument level;
  level.Parse(demo.Read("levels/lighthouse.xml").c_str());
  const TiXmlElement* first = level.RootElement() ? level.RootElement()->FirstChildElement("List") : nullptr;
  ASSERT_NE(first, nullptr);
  size_t things = 0;
  for (const TiXmlElement* item = first->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) ++things;
  ASSERT_LT(things, finds.size());
  std::string steps = "window;" + demo.Arrive("lighthouse") + Settled("MainGame") + "shot " + dark + ";";
  for (size_t i = 0; i < things; ++i) steps += finds[i];
  steps += Logged("scene: list 1 'lighthouse_pairs' comes in") + Settled("MainGame") + "shot " + shining + ";quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  const Frame before = ReadFrame(dark), after = ReadFrame(shining);
  ASSERT_EQ(before.width, 1024) << result.log;
  ASSERT_EQ(after.width, 1024) << result.log;
  // Dark glass under the evening sky, then a bright yellow light (0-255).
  EXPECT_LT(glass(before), 100) << "the lamp shines before anything is found";
  EXPECT_GT(glass(after), 200) << "the lamp is dark once the keeper's things are found";
  const unsigned char* light = after.At(cx, cy);
  EXPECT_GT(light[0], light[2] + 60) << "the light is not yellow";
  if (const char* keep = std::getenv("QX_KEEP_SHOTS")) {
    fs::copy_file(dark, fs::path(keep) / "lighthouse-dark.ppm", fs::copy_options::overwrite_existing);
    fs::copy_file(shining, fs::path(keep) / "lighthouse-lit.ppm", fs::copy_options::overwrite_existing);
  }
}

}  // namespace
