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

const char* kMainLoop = R"(return function()
  -- The game registers its script functions once this script has started.
  Pause(10)
  SetNextLocName("garden")
  DoMainWindow("scripts/maingame.lua")
end
)";

TEST(ProgramScene, TheGardenLoadsAndItsPicturesAreDrawn) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(kMainLoop);
  const std::string shotPath = (fs::path(sandbox.folder().path()) / "garden.ppm").string();

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  // The tutorial's panel opens over the first visit: its skip button closes it first.
  run.events = "window;wait 1500;click 168 161;wait 1000;shot " + shotPath + ";wait 300;quit";
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_NE(result.log.find("scene: loading location 'garden'"), std::string::npos) << result.log;
  // Every picture the level places is loaded.
  const DemoData demo(data / "assets");
  TiXmlDocument level;
  level.Parse(demo.Read("levels/garden.xml").c_str());
  const TiXmlElement* pict = level.RootElement() ? level.RootElement()->FirstChildElement("Pict") : nullptr;
  ASSERT_NE(pict, nullptr);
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
  // Two things to find show as their pictures draw them, at the points a player clicks.
  const LocationPlan garden(demo, "garden");
  for (const char* name : {"items/umbrella", "items/kite"}) {
    const ScreenPoint at = garden.PointOn(name);
    std::ifstream in(demo.Assets() / (std::string(name) + ".png"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TMemoryImageSource source(bytes.data(), bytes.size());
    TDecodedImage picture;
    ASSERT_TRUE(DecodePng(source, picture)) << name;
    int left = 0, top = 0;
    for (const TiXmlElement* item = pict->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item"))
      if (item->Attribute("name") == std::string(name)) std::sscanf(item->Attribute("pos"), "%d,%d", &left, &top);
    const uint8_t* want = picture.Pixel(at.x - left, at.y - top);
    const unsigned char* got = shot.At(at.x, at.y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(got[c]), int(want[c]), 40) << name << " channel " << c;
  }
  // The painted background is neither black nor one flat colour. (Points
  // inside 800 x 600 from the bottom left: the offscreen frame is only filled
  // there.)
  const unsigned char* a = shot.At(20, 200);
  const unsigned char* b = shot.At(700, 600);
  EXPECT_GT(int(a[0]) + a[1] + a[2], 60);
  EXPECT_NE(int(a[0]) * 65536 + a[1] * 256 + a[2], int(b[0]) * 65536 + b[1] * 256 + b[2]);
}

}  // namespace
