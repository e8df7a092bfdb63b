// The real program plays the first demo location to its end: every picture of
// its lists is clicked where the level file puts it, the win message is
// confirmed, and after the exit the saved progress shows the location passed.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/filepath.h"
#include "core/files/prefs.h"
#include "core/graphics/imagedecode.h"
#include "game/data/gameprogress.h"
#include "game/data/progressstore.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const char* kMainLoop = R"(-- Straight into the first location.
return function()
  Pause(10)
  SetNextLocName("garden")
  DoMainWindow("scripts/maingame.lua")
end
)";

using Point = ScreenPoint;


std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(part);
  return parts;
}

TEST(ScenePlayProgram, TheFirstLocationIsPlayedToItsEnd) {
  ProgramSandbox sandbox;
  const fs::path data = fs::path(sandbox.folder().path()) / "data";
  fs::copy(fs::path(QX_BINARY_DIR) / "demo", data, fs::copy_options::recursive);
  const fs::path assets = data / "assets";
  std::ofstream(assets / "scripts" / "mainloop.lua") << kMainLoop;

  TiXmlDocument level;
  ASSERT_TRUE(level.LoadFile((assets / "levels" / "garden.xml").string().c_str()));
  const TiXmlElement* root = level.RootElement();
  ASSERT_NE(root, nullptr);
  std::map<std::string, Point> placed;
  for (const TiXmlElement* item = root->FirstChildElement("Pict")->FirstChildElement("Item"); item;
       item = item->NextSiblingElement("Item")) {
    Point p;
    if (const char* pos = item->Attribute("pos")) std::sscanf(pos, "%d,%d", &p.x, &p.y);
    placed.emplace(item->Attribute("name"), p);
  }
  // Each list in turn: its pictures, then time for its entries to fade and
  // the next list to type in.
  // The tutorial's skip button first: its panel opens over the first visit.
  std::string steps = "window;wait 2500;click 168 161;wait 800";
  int lists = 0;
  for (const TiXmlElement* list = root->FirstChildElement("List"); list; list = list->NextSiblingElement("List")) {
    ++lists;
    for (const TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
      for (const std::string& name : Split(item->Attribute("name"))) {
        ASSERT_TRUE(placed.count(name)) << name;
        Point click;
        ASSERT_TRUE(OpaquePointNearCentre(assets / (name + ".png"), placed[name].x, placed[name].y, click)) << name;
        steps += ";click " + std::to_string(click.x) + " " + std::to_string(click.y) + ";wait 700";
      }
    }
    steps += ";wait 4000";
  }
  ASSERT_GE(lists, 1);
  // The win message's OK, then time to leave; "quit" ends the program without its question.
  steps += ";click 512 468;wait 3000;quit";

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  run.events = steps;
  run.timeoutMs = 120000;
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log;
  EXPECT_NE(result.log.find("scene: loading location 'garden'"), std::string::npos) << result.log;

  GameProgress_t progress;
  ASSERT_TRUE(LoadSavedProgress(sandbox, DemoData(assets), progress)) << result.log;
  EXPECT_EQ(progress.GetLocInfo("garden").state, 1) << result.log;
}

}  // namespace
