// The real program in the attic: the flash light found and taken up lights
// the dark corner's close-up, the key found there opens the chest, the
// chest's close-up gives up a treasure and is closed with its button.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const char* kMainLoop = R"(-- Straight into the attic.
return function()
  Pause(10)
  SetNextLocName("attic")
  DoMainWindow("scripts/maingame.lua")
end
)";

struct Point {
  int x = 0, y = 0;
};

std::string At(const Point& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

TEST(CloseUpsProgram, TheAtticsCloseUpsAreLitOpenedEmptiedAndClosed) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  const fs::path assets = data / "assets";
  std::ofstream(assets / "scripts" / "mainloop.lua") << kMainLoop;

  TiXmlDocument level;
  ASSERT_TRUE(level.LoadFile((assets / "levels" / "attic.xml").string().c_str()));
  const TiXmlElement* root = level.RootElement();
  ASSERT_NE(root, nullptr);
  std::map<int, Point> offsets;
  int n = 2;
  for (const TiXmlElement* s = root->FirstChildElement("ScreenInfo")->FirstChildElement("screen"); s;
       s = s->NextSiblingElement("screen"), ++n) {
    Point o;
    s->QueryIntAttribute("dx", &o.x);
    s->QueryIntAttribute("dy", &o.y);
    offsets[n] = o;
  }
  // The middle of each picture as the level places it (64 x 64 items).
  std::map<std::string, Point> centre;
  for (const TiXmlElement* item = root->FirstChildElement("Pict")->FirstChildElement("Item"); item;
       item = item->NextSiblingElement("Item")) {
    Point p;
    if (const char* pos = item->Attribute("pos")) std::sscanf(pos, "%d,%d", &p.x, &p.y);
    int screen = 1;
    item->QueryIntAttribute("screen", &screen);
    p.x += offsets[screen].x + 32;
    p.y += offsets[screen].y + 32;
    centre[item->Attribute("name")] = p;
  }
  const Point chest{560 + 85, 400 + 55}, corner{40 + 95, 60 + 75}, toolButton{944 + 32, 32};
  const std::string shots = sandbox.folder().path();
  std::string steps = "window;wait 2500";
  // The flash light flies to the pane; taken up, it opens the dark corner.
  steps += ";click " + At({400 + 42, 520 + 18}) + ";wait 2500";
  steps += ";click " + At(toolButton) + ";wait 300";
  steps += ";click " + At(corner) + ";wait 1000";
  steps += ";move " + At(centre["items/key"]) + ";wait 300;shot " + shots + "/dark.png";
  // The key and the moon charm are found by its light; the emptied close-up closes itself.
  steps += ";click " + At(centre["items/key"]) + ";wait 2500";
  steps += ";move " + At(centre["items/moon"]) + ";wait 200";
  steps += ";click " + At(centre["items/moon"]) + ";wait 3000";
  // The key, taken up, opens the chest; the open chest opens its close-up.
  steps += ";click " + At(toolButton) + ";wait 300";
  steps += ";click " + At(chest) + ";wait 1000";
  steps += ";click " + At(chest) + ";wait 1000;shot " + shots + "/chest.png";
  steps += ";click " + At(centre["items/gem"]) + ";wait 2500";
  // Its close button returns to the scene with the locket still inside.
  steps += ";click 732 94;wait 1000;shot " + shots + "/scene.png;quit";

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  run.events = steps;
  run.timeoutMs = 120000;
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log;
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
  EXPECT_FALSE(seen("scene: 'items/locket' found")) << log;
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

}  // namespace
