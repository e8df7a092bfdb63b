// The real program opens a demo location (garden) straight from its main
// loop script and draws it: the scene's log lines and a screenshot.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// Where a listed thing is clicked and the colour its picture has there.
struct Probe {
  const char* name;
  ScreenPoint at;
  int rgb[3] = {0, 0, 0};
};

TEST(ProgramScene, TheGardenLoadsAndItsPicturesAreDrawn) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("garden"));
  const std::string shotPath = (fs::path(sandbox.folder().path()) / "garden.ppm").string();
  const DemoData demo(data / "assets");
  TiXmlDocument level;
  level.Parse(demo.Read("levels/garden.xml").c_str());
  const TiXmlElement* pict = level.RootElement() ? level.RootElement()->FirstChildElement("Pict") : nullptr;
  ASSERT_NE(pict, nullptr);

  // Two things to find, each to show as its picture draws it at the point a player clicks.
  const LocationPlan garden(demo, "garden");
  Probe probes[] = {{"items/umbrella", {}}, {"items/kite", {}}};
  for (Probe& probe : probes) {
    probe.at = garden.PointOn(probe.name);
    std::ifstream in(demo.Assets() / (std::string(probe.name) + ".png"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TMemoryImageSource source(bytes.data(), bytes.size());
    TDecodedImage picture;
    ASSERT_TRUE(DecodePng(source, picture)) << probe.name;
    int left = 0, top = 0;
    for (const TiXmlElement* item = pict->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item"))
      if (item->Attribute("name") == std::string(probe.name)) std::sscanf(item->Attribute("pos"), "%d,%d", &left, &top);
    const uint8_t* rgba = picture.Pixel(probe.at.x - left, probe.at.y - top);
    for (int c = 0; c < 3; ++c) probe.rgb[c] = rgba[2 - c];  // decoded blue first
  }
  char colour[8];
  std::snprintf(colour, sizeof colour, "%02x%02x%02x", probes[0].rgb[0], probes[0].rgb[1], probes[0].rgb[2]);

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // The tutorial's panel opens over the first visit, its shadow over the
  // scene: its skip button closes it; the frame is taken once the scene is
  // settled and shows the umbrella's colour.
  const std::string umbrella =
      std::to_string(probes[0].at.x) + " " + std::to_string(probes[0].at.y) + " 40 " + colour + ";";
  run.events = "window;" + demo.Arrive("garden") + "waitpixel " + std::to_string(kScreenWaitMs) + " " + umbrella +
               "shot " + shotPath + ";quit";
  run.timeoutMs = kRunCeilingMs;
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output;
  EXPECT_NE(result.log.find("scene: loading location 'garden'"), std::string::npos) << result.log;
  // Every picture the level places is loaded.
  int pictures = 0;
  for (const TiXmlElement* item = pict->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item"))
    ++pictures;
  EXPECT_NE(result.log.find("scene: location 'garden' loaded: " + std::to_string(pictures) + " picture(s)"),
            std::string::npos)
      << result.log;
  EXPECT_NE(result.log.find("scene: 2 list(s), current list 0"), std::string::npos) << result.log;

  const Frame shot = ReadFrame(shotPath);
  ASSERT_GT(shot.width, 0) << "no screenshot\n" << result.log << result.output;
  ASSERT_EQ(shot.width, 1024);
  ASSERT_EQ(shot.height, 768);
  for (const Probe& probe : probes) {
    const unsigned char* got = shot.At(probe.at.x, probe.at.y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(got[c]), probe.rgb[c], 40) << probe.name << " channel " << c;
  }
  // The painted background is neither black nor one flat colour. (Points
  // inside 800 x 600 from the bottom left: the offscreen frame is only filled
  // there.)
  const unsigned char* a = shot.At(20, 200);
  const unsigned char* b = shot.At(700, 600);
  EXPECT_GT(int(a[0]) + a[1] + a[2], 60);
  EXPECT_NE(int(a[0]) * 65536 + a[1] * 256 + a[2], int(b[0]) * 65536 + b[1] * 256 + b[2]);
}

// The main loop's first steps run as the program starts, before its first
// wait: the game's own functions are there already.
TEST(ProgramScene, AMainLoopCallsTheGamesFunctionsBeforeItsFirstWait) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(
      "return function()\n  AddLocInfoPassBefore(\"harbour\")\n  SetNextLocName(\"harbour\")\n"
      "  DoMainWindow(\"scripts/maingame.lua\")\n  while true do WaitForMessage() end\nend\n");
  const ProgramResult result =
      sandbox.Play(data.string(), "window;" + Logged("scene: location 'harbour' loaded") + "quit");
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_EQ(result.log.find("attempt to call"), std::string::npos) << result.log;
}

}  // namespace
