// The list under a scene writes a thing in the list's colour when the player
// can take it now, and in the colour of things not yet to be taken while it
// waits for a tool or for another thing: the real program's list, as a
// player sees it, against what the play shows.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

bool ParseRgb(const char* text, Rgb& out) { return text && std::sscanf(text, "%d,%d,%d", &out.r, &out.g, &out.b) == 3; }

// The cells of a location's first list as they lie on the screen (the list
// is shuffled, so which thing a cell names is not known), and its two colours.
struct ListLook {
  std::vector<ScreenBox> cells;
  Rgb takeable, notYet;
};

ListLook ReadListLook(const DemoData& demo, const std::string& location) {
  ListLook look;
  TiXmlDocument level, scene;
  level.Parse(demo.Read("levels/" + location + ".xml").c_str());
  scene.Parse(demo.Read("scripts/maingameres.xml").c_str());
  const TiXmlElement* list = level.RootElement() ? level.RootElement()->FirstChildElement("List") : nullptr;
  int x = 0, y = 0, w = 0, h = 0, rows = 1, shiftX = 0, shiftY = 0;
  if (!list || !scene.RootElement() || !ParseRgb(list->Attribute("color"), look.takeable) ||
      !ParseRgb(scene.RootElement()->Attribute("inaccessibleColor"), look.notYet) || !list->Attribute("rect") ||
      std::sscanf(list->Attribute("rect"), "%d,%d,%d,%d", &x, &y, &w, &h) != 4) {
    ADD_FAILURE() << location << ": no list with its colours";
    return look;
  }
  list->QueryIntAttribute("numRows", &rows);
  list->QueryIntAttribute("lineShiftX", &shiftX);
  list->QueryIntAttribute("lineShiftY", &shiftY);
  int count = 0;
  for (const TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) ++count;
  // Cells fill columns from the top.
  for (int k = 0; k < count; ++k) {
    const int left = x + k / rows * shiftX, top = y + k % rows * shiftY;
    look.cells.push_back({left, top, left + w, top + h});
  }
  return look;
}

// The name of a location's first list.
std::string ListName(const DemoData& demo, const std::string& location) {
  TiXmlDocument level;
  level.Parse(demo.Read("levels/" + location + ".xml").c_str());
  const TiXmlElement* list = level.RootElement() ? level.RootElement()->FirstChildElement("List") : nullptr;
  return list && list->Attribute("name") ? list->Attribute("name") : "";
}

// Which of the two colours a cell's letters are written in: 't' takeable,
// 'n' not yet, '?' neither clearly (no letters, or the found look).
char CellColour(const Frame& frame, const ScreenBox& box, const ListLook& look) {
  auto near = [](const unsigned char* p, const Rgb& c) {
    return std::abs(p[0] - c.r) < 16 && std::abs(p[1] - c.g) < 16 && std::abs(p[2] - c.b) < 16;
  };
  int takeable = 0, notYet = 0;
  for (int y = box.top; y < box.bottom && y < frame.height; ++y)
    for (int x = box.left; x < box.right && x < frame.width; ++x) {
      takeable += near(frame.At(x, y), look.takeable);
      notYet += near(frame.At(x, y), look.notYet);
    }
  if (takeable > 20 && takeable > 3 * notYet) return 't';
  if (notYet > 20 && notYet > 3 * takeable) return 'n';
  return '?';
}

// Each cell's colour, in the order of the cells.
std::string CellColours(const Frame& frame, const ListLook& look) {
  std::string colours;
  for (const ScreenBox& cell : look.cells) colours += CellColour(frame, cell, look);
  return colours;
}

int CountOf(const std::string& colours, char colour) { return int(std::count(colours.begin(), colours.end(), colour)); }

// QX_KEEP_SHOTS=folder keeps a frame for a look.
void KeepShot(const std::string& shot, const std::string& name) {
  if (const char* keep = std::getenv("QX_KEEP_SHOTS"))
    fs::copy_file(shot, fs::path(keep) / name, fs::copy_options::overwrite_existing);
}

// On arrival at the harbour the rose comes back only with the watering
// can's water, the key shows only once the plank lies over the gap and the
// letter waits for the boat hook: none of them can be taken yet. The things
// lying free can. Once the water has brought the rose back it can be taken,
// the key not yet.
TEST(ProgramListColours, TheHarboursListGreysWhatNoClickTakesYet) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("harbour"));
  const DemoData demo(data / "assets");
  for (const fs::path& scene : StoryScenes(data / "assets")) SlowCutScene(scene, 1000);
  const LocationPlan harbour(demo, "harbour");
  const ListLook look = ReadListLook(demo, "harbour");
  ASSERT_EQ(look.cells.size(), 9u);
  const std::string arrival = (fs::path(sandbox.folder().path()) / "list.ppm").string();
  const std::string watered = (fs::path(sandbox.folder().path()) / "watered.ppm").string();
  std::string steps = "window;" + demo.Arrive("harbour") + Logged("scene: list 0 'harbour_items' written") +
                      Settled("MainGame") + "shot " + arrival + ";";
  for (const std::string& name : harbour.FreeItems()) steps += harbour.Find(name);
  // The watering can is the pane's second tool, after the plank.
  steps += harbour.TakeTool(1, "WateringCan") + harbour.ClickOn("scenes/harbour/plant_dry") +
           Logged("scene: tool 'WateringCan' has done its work") + Settled("MainGame") + "shot " + watered + ";quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  const Frame first = ReadFrame(arrival), after = ReadFrame(watered);
  ASSERT_EQ(first.width, 1024) << result.log;
  ASSERT_EQ(after.width, 1024) << result.log;
  KeepShot(arrival, "harbour-list.ppm");
  KeepShot(watered, "harbour-watered.ppm");
  // On arrival: the six things lying free, and the rose, the key and the letter not yet.
  const std::string colours = CellColours(first, look);
  EXPECT_EQ(CountOf(colours, 't'), 6) << colours;
  EXPECT_EQ(CountOf(colours, 'n'), 3) << colours;
  // Left after the water: the rose it brought back and the letter, which the
  // hook in the pane reaches, and the key beyond the gap.
  const std::string left = CellColours(after, look);
  EXPECT_EQ(CountOf(left, 't'), 2) << left;
  EXPECT_EQ(CountOf(left, 'n'), 1) << left;
}

// The flash light in hand lights the dark corner: the key there can be
// taken, and stays so when the moon beside it is found first.
TEST(ProgramListColours, TheAtticsKeyStaysTakeableInTheLitCornerAfterTheMoon) {
  ProgramSandbox sandbox;
  const fs::path data = sandbox.LinkDemoData(MainLoopInto("attic"));
  const DemoData demo(data / "assets");
  const LocationPlan attic(demo, "attic");
  const ListLook look = ReadListLook(demo, "attic");
  ASSERT_FALSE(look.cells.empty());
  const std::string shot = (fs::path(sandbox.folder().path()) / "list.ppm").string();
  std::string steps = "window;" + demo.Arrive("attic") + Logged("scene: list 0 'attic_items' written");
  for (const std::string& name : attic.FreeItems()) steps += attic.Find(name);
  steps += attic.TakeTool(0, "FlashLight") + attic.ClickOn("scenes/attic/corner") + Logged("scene: close-up 3 opened") +
           attic.MoveOn("items/moon") + attic.Find("items/moon") + Settled("MainGame") + "shot " + shot + ";" +
           attic.MoveOn("items/key") + attic.Find("items/key") + "quit";
  const ProgramResult result = sandbox.Play(data.string(), steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  const Frame frame = ReadFrame(shot);
  ASSERT_EQ(frame.width, 1024) << result.log;
  KeepShot(shot, "attic-list.ppm");
  // Left are the key, the moon on its way out and the chest's two treasures,
  // which wait for the key: the key alone is in the takeable colour.
  const std::string colours = CellColours(frame, look);
  EXPECT_EQ(CountOf(colours, 't'), 1) << colours;
  EXPECT_EQ(CountOf(colours, 'n'), 2) << colours;
}

// Every location's first list on arrival, on a first visit and again after
// leaving it for the main menu and coming back: what needs a tool, a thing
// still hidden or the other entries found first is in the colour of things
// not yet to be taken, the rest in the list's. In the library the secret
// drawer, which a click opens only once the other four are found, turns to
// the list's colour then.
struct ArrivalColours {
  const char* location;
  int takeable, notYet;
  int afterFinds;     // the first list's finds made then (in list order), 0 for none
  int takeableAfter;  // what is left takeable after them (nothing is left not yet)
};

std::ostream& operator<<(std::ostream& out, const ArrivalColours& c) { return out << c.location; }

class ProgramListColoursOnArrival : public testing::TestWithParam<ArrivalColours> {};

TEST_P(ProgramListColoursOnArrival, OnAFirstVisitAndOnAReturn) {
  const ArrivalColours& c = GetParam();
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const fs::path data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(data / "assets");
  for (const fs::path& scene : StoryScenes(data / "assets")) SlowCutScene(scene, 1000);
  const ListLook look = ReadListLook(demo, c.location);
  const ScreenButton play = demo.MenuButton("scripts/mainmenu.lua", "play");

  // A player whose story waits in the location, unvisited.
  ProgramResult result = sandbox.Play(data.string(), "window;" + Settled("FirstEnterName") + "type Ann;" +
                                                         demo.PressOn("FirstEnterName", demo.DialogButton("scripts/firstentername.lua", "ok")) +
                                                         Settled("MainMenu") + "quit");
  ASSERT_EQ(result.exitCode, 0) << result.log << result.output;
  ASSERT_TRUE(ChangeSavedProgress(sandbox, demo, [&](GameProgress_t& p) {
    p.firstRun = 0;
    p.AddComicsName("splash/level1.xml");
    p.AddComicsName("splash/level2.xml");
    p.lastNotCompletedLocation = c.location;
  }));

  const std::string written = "scene: list 0 '" + ListName(demo, c.location) + "' written";
  const auto shot = [&sandbox](const std::string& name) { return (fs::path(sandbox.folder().path()) / name).string(); };
  std::string steps = "window;" + demo.PressOn("MainMenu", play) + demo.Arrive(c.location) + Logged(written) +
                      Settled("MainGame") + "shot " + shot("first.ppm") + ";" + demo.LeaveToMainMenu() +
                      demo.PressOn("MainMenu", play) + demo.Arrive(c.location) + Logged(written) + Settled("MainGame") +
                      "shot " + shot("again.ppm") + ";";
  const std::vector<std::string> finds = demo.ItemFinds(c.location);
  for (int i = 0; i < c.afterFinds; ++i) steps += finds.at(size_t(i));
  result = sandbox.Play(data.string(), steps + Settled("MainGame") + "shot " + shot("after.ppm") + ";quit");
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;

  for (const char* visit : {"first.ppm", "again.ppm"}) {
    SCOPED_TRACE(visit);
    const Frame frame = ReadFrame(shot(visit));
    ASSERT_EQ(frame.width, 1024) << result.log;
    KeepShot(shot(visit), std::string(c.location) + "-" + visit);
    const std::string colours = CellColours(frame, look);
    EXPECT_EQ(CountOf(colours, 't'), c.takeable) << colours;
    EXPECT_EQ(CountOf(colours, 'n'), c.notYet) << colours;
  }
  if (c.afterFinds == 0) return;
  const Frame after = ReadFrame(shot("after.ppm"));
  ASSERT_EQ(after.width, 1024) << result.log;
  KeepShot(shot("after.ppm"), std::string(c.location) + "-after.ppm");
  const std::string left = CellColours(after, look);
  EXPECT_EQ(CountOf(left, 't'), c.takeableAfter) << left;
  EXPECT_EQ(CountOf(left, 'n'), 0) << left;
}

// The garden's and the lighthouse's things all lie free; the library's five
// wait for nothing but the drawer, which waits for the other four (of its
// first six listed things, those the shuffle keeps); the attic's key waits
// for the flash light and the moon too, the chest's two treasures for the
// key; the harbour's rose, key and letter for the can, the plank and the hook.
INSTANTIATE_TEST_SUITE_P(Locations, ProgramListColoursOnArrival,
                         testing::Values(ArrivalColours{"garden", 5, 0, 0, 0}, ArrivalColours{"library", 4, 1, 6, 1},
                                         ArrivalColours{"attic", 5, 4, 0, 0}, ArrivalColours{"harbour", 6, 3, 0, 0},
                                         ArrivalColours{"lighthouse", 5, 0, 0, 0}),
                         [](const testing::TestParamInfo<ArrivalColours>& info) {
                           return std::string(info.param.location);
                         });

}  // namespace
