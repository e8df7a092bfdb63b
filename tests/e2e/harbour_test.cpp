// The real program plays the harbour, the tool location: the things that
// need no tool are found, then each tool is taken from the pane and used
// where it acts (the can on the dry plant, the plank over the gap, the hook
// on the letter, the key in the door), and the opened door leads to the
// lighthouse. Every place is read from the level file and the pane's
// descriptor; the saved progress afterwards holds the tools' uses.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/files/filepath.h"
#include "core/files/prefs.h"
#include "core/graphics/imagedecode.h"
#include "game/data/gameprogress.h"
#include "game/data/progressstore.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const char* kMainLoop = R"(return function()
  Pause(10)
  SetNextLocName("harbour")
  DoMainWindow("scripts/maingame.lua")
end
)";

using Point = ScreenPoint;

bool OpaquePoint(const fs::path& png, Point at, Point& out) { return OpaquePointNearCentre(png, at.x, at.y, out); }

class HarbourRun {
 public:
  explicit HarbourRun(const fs::path& assets) : assets_(assets) {
    EXPECT_TRUE(level_.LoadFile((assets / "levels" / "harbour.xml").string().c_str()));
    root_ = level_.RootElement();
    for (const TiXmlElement* item = root_->FirstChildElement("Pict")->FirstChildElement("Item"); item;
         item = item->NextSiblingElement("Item")) {
      Point p;
      if (const char* pos = item->Attribute("pos")) std::sscanf(pos, "%d,%d", &p.x, &p.y);
      placed_[item->Attribute("name")] = p;
    }
    TiXmlDocument settings;
    EXPECT_TRUE(settings.LoadFile((assets / "scripts" / "maingameres.xml").string().c_str()));
    const TiXmlElement* pane = settings.RootElement()->FirstChildElement("panetools");
    std::string descript = pane->Attribute("descript");
    descript = descript.substr(descript.find(';') + 1);
    std::sscanf(descript.c_str(), "%d,%d", &paneLeft_, &paneTop_);
    std::sscanf(pane->Attribute("panetoolsplaces"), "%d,%d", &cellWidth_, &cellHeight_);
  }
  const TiXmlElement* Root() const { return root_; }
  // A click on an opaque pixel of the named scene picture.
  void ClickPict(const std::string& name, int waitMs = 700) {
    Point click;
    ASSERT_TRUE(placed_.count(name)) << name;
    ASSERT_TRUE(OpaquePoint(assets_ / (name + ".png"), placed_[name], click)) << name;
    Click(click, waitMs);
  }
  // The pane lays its buttons out one under the other, one per cell.
  void ClickButton(int slot) { Click({paneLeft_ + cellWidth_ / 2, paneTop_ + slot * cellHeight_ + cellHeight_ / 2}, 400); }
  void Click(Point p, int waitMs) {
    steps += ";click " + std::to_string(p.x) + " " + std::to_string(p.y) + ";wait " + std::to_string(waitMs);
  }
  // The middle of a tool's place rectangle "x,y,w,h".
  Point PlaceOf(const std::string& toolId) const {
    for (const TiXmlElement* tool = root_->FirstChildElement("Tools")->FirstChildElement("Tool"); tool;
         tool = tool->NextSiblingElement("Tool")) {
      if (toolId != tool->Attribute("id") || !tool->Attribute("placeRect")) continue;
      int x = 0, y = 0, w = 0, h = 0;
      std::sscanf(tool->Attribute("placeRect"), "%d,%d,%d,%d", &x, &y, &w, &h);
      return {x + w / 2, y + h / 2};
    }
    ADD_FAILURE() << "no place for " << toolId;
    return {};
  }
  // The pictures of the list that name no tool and depend on nothing.
  std::vector<std::string> FreeItems() const {
    std::vector<std::string> names;
    for (const TiXmlElement* item = root_->FirstChildElement("Pict")->FirstChildElement("Item"); item;
         item = item->NextSiblingElement("Item")) {
      const std::string name = item->Attribute("name");
      if (name.rfind("items/", 0) == 0 && !item->Attribute("ForTool") && !item->Attribute("DependOn"))
        names.push_back(name);
    }
    return names;
  }
  std::string ToolOf(const std::string& pictName) const {
    for (const TiXmlElement* item = root_->FirstChildElement("Pict")->FirstChildElement("Item"); item;
         item = item->NextSiblingElement("Item"))
      if (pictName == item->Attribute("name") && item->Attribute("Tool")) return item->Attribute("Tool");
    return {};
  }

  std::string steps = "window;wait 2500";

 private:
  fs::path assets_;
  TiXmlDocument level_;
  const TiXmlElement* root_ = nullptr;
  std::map<std::string, Point> placed_;
  int paneLeft_ = 0, paneTop_ = 0, cellWidth_ = 0, cellHeight_ = 0;
};

TEST(HarbourProgram, ToolsArePickedUpAndUsedAndTheDoorLeadsToTheLighthouse) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(kMainLoop);
  const fs::path assets = data / "assets";
  HarbourRun play(assets);
  const std::string shotPath = (fs::path(sandbox.folder().path()) / "harbour.ppm").string();

  // The pane holds the always-present plank first. Tools found while the
  // pane hides them are sorted in right after the shown ones.
  std::vector<std::string> pane = {"PlankPlace"};
  for (const std::string& name : play.FreeItems()) {
    play.ClickPict(name);
    if (!play.ToolOf(name).empty()) pane.insert(pane.begin() + 1, play.ToolOf(name));
  }
  ASSERT_EQ(pane.size(), 3u);
  play.steps += ";wait 2000";  // the last find ends and the tools show
  auto slot = [&](const std::string& id) {
    return static_cast<int>(std::find(pane.begin(), pane.end(), id) - pane.begin());
  };
  auto used = [&](const std::string& id) { pane.erase(pane.begin() + slot(id)); };
  play.steps += ";shot " + shotPath;

  // The can on the dry plant; the flower that grows is found.
  play.ClickButton(slot("WateringCan"));
  play.ClickPict("scenes/harbour/plant_dry", 2600);
  used("WateringCan");
  play.ClickPict("items/harbour/flower");
  // The plank over the gap shows the key at the far end; the key comes into the pane.
  play.ClickButton(slot("PlankPlace"));
  play.Click(play.PlaceOf("PlankPlace"), 700);
  used("PlankPlace");
  play.ClickPict("items/harbour/key", 1200);
  pane.push_back("DoorKey");
  // The hook fishes the letter out, which finds it at once.
  play.ClickButton(slot("HookReachObject"));
  play.ClickPict("items/harbour/letter", 1200);
  used("HookReachObject");
  // The key opens the door; through it to the lighthouse.
  play.ClickButton(slot("DoorKey"));
  play.ClickPict("scenes/harbour/door_locked", 1000);
  play.ClickPict("scenes/harbour/door_open", 2500);
  // On the way the level's opening comics shows: skip it.
  play.Click({930, 721}, 3000);
  play.steps += ";quit";

  ProgramRun run;
  run.commandLine = "-wd=" + data.string();
  run.events = play.steps;
  run.timeoutMs = 120000;
  const ProgramResult result = sandbox.Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.log;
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
  ASSERT_TRUE(LoadSavedProgress(sandbox, DemoData(assets), progress)) << result.log;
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
}

}  // namespace
