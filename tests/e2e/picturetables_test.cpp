// The picture tables won in the real program as a player wins them: opened
// from the map, each place of each table is clicked until its right picture
// shows, each click on the picture the place shows then, and the next one
// only once the place has changed.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <map>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/minigameplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

struct PlacedPicture {
  ScreenPoint at;  // top left
  TDecodedImage picture;
};

// The sum of the channels' differences of two "RRGGBB" colours.
int ColourDistance(const std::string& a, const std::string& b) {
  const unsigned x = unsigned(std::stoul(a, nullptr, 16)), y = unsigned(std::stoul(b, nullptr, 16));
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(int((x >> shift) & 255) - int((y >> shift) & 255));
  return d;
}

// A pixel near the middle of `now` that it draws opaque where `before` drew
// nothing or a plainly different colour: seeing it tells the change has come.
bool ChangedPixel(const PlacedPicture& now, const PlacedPicture& before, ScreenPoint& at, std::string& colour) {
  const int w = now.picture.width, h = now.picture.height;
  for (int radius = 0; radius < std::max(w, h) / 2; ++radius) {
    for (int y = h / 2 - radius; y <= h / 2 + radius; ++y) {
      for (int x = w / 2 - radius; x <= w / 2 + radius; ++x) {
        if (std::max(std::abs(x - w / 2), std::abs(y - h / 2)) != radius) continue;
        const std::string mine = ColourAt(now.picture, x, y);
        if (mine.empty()) continue;
        const int bx = now.at.x + x - before.at.x, by = now.at.y + y - before.at.y;
        const std::string theirs = ColourAt(before.picture, bx, by);
        if (!theirs.empty() && ColourDistance(mine, theirs) < 120) continue;
        at = {now.at.x + x, now.at.y + y};
        colour = mine;
        return true;
      }
    }
  }
  return false;
}

TEST(ProgramMiniGamesPlayed, PictureTablesAreSetRightPlaceByPlace) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  TiXmlDocument document;
  document.Parse(demo.Read("assets/minigame6_1.xml").c_str());
  ASSERT_NE(document.RootElement(), nullptr);

  std::string steps = OpenFromMap(demo, "mg06", "MG06Window");
  int table = 0;
  for (const TiXmlElement* t = document.RootElement()->FirstChildElement("Table"); t;
       t = t->NextSiblingElement("Table")) {
    ++table;
    steps += "waitlog 60000 MG06Window: table " + std::to_string(table) + " ready;" +
             TourShot("mg06-table" + std::to_string(table));
    // The places' pictures, where the table's picture set puts them.
    std::map<std::string, PlacedPicture> placed;
    for (const TiXmlElement* g = t->FirstChildElement("gr"); g; g = g->NextSiblingElement("gr"))
      for (const TiXmlElement* i = g->FirstChildElement("Item"); i; i = i->NextSiblingElement("Item"))
        placed[i->Attribute("name")] = {};
    for (const TiXmlElement* i = t->FirstChildElement("Pict")->FirstChildElement("Item"); i;
         i = i->NextSiblingElement("Item")) {
      auto found = placed.find(i->Attribute("name"));
      if (found == placed.end()) continue;
      found->second.at = {std::atoi(i->Attribute("x")), std::atoi(i->Attribute("y"))};
      ASSERT_TRUE(DecodePicture(demo, found->first + ".png", found->second.picture)) << found->first;
    }
    for (const TiXmlElement* g = t->FirstChildElement("gr"); g; g = g->NextSiblingElement("gr")) {
      std::vector<std::string> items;
      int shown = -1, valid = -1;
      for (const TiXmlElement* i = g->FirstChildElement("Item"); i; i = i->NextSiblingElement("Item")) {
        const std::string name = i->Attribute("name");
        if (name.size() >= 2 && name.compare(name.size() - 2, 2, "_s") == 0) continue;
        if (i->Attribute("vis") && std::atoi(i->Attribute("vis"))) shown = int(items.size());
        if (i->Attribute("valid") && std::atoi(i->Attribute("valid"))) valid = int(items.size());
        items.push_back(name);
      }
      ASSERT_GE(shown, 0);
      ASSERT_GE(valid, 0);
      const int n = int(items.size());
      for (int k = shown; k != valid; k = (k + 1) % n) {
        const PlacedPicture& now = placed.at(items[size_t(k)]);
        const PlacedPicture& next = placed.at(items[size_t((k + 1) % n)]);
        ScreenPoint on{-1, -1}, seen{-1, -1};
        std::string unused, colour;
        ASSERT_TRUE(ChangedPixel(now, next, on, unused)) << items[size_t(k)];
        ASSERT_TRUE(ChangedPixel(next, now, seen, colour)) << items[size_t((k + 1) % n)];
        // The pointer leaves the place, so it hides nothing of the new picture.
        steps += Click(on, 0) + "move 417 730;" + PixelWait("waitpixel", 60000, seen, 40, colour);
      }
    }
  }
  steps += "waitlog 60000 MG06Window: level 1 won;" + TourShot("mg06-won") + PressWinMessageOk(demo) + "quit";
  const ProgramResult result = sandbox.Play(data, steps, 600000);
  EXPECT_NE(result.log.find("MG06Window: level 1 won"), std::string::npos) << result.log << result.output;
  ExpectWonWithStringTableText(result, "MG06Window", "minigameWinMsg6_1");
}

}  // namespace

namespace {

// The button a player reads as "Hint" gives the hint: the charge's own
// button of scripts/minigame.xml's "hintdef", below its star.
TEST(ProgramMiniGamesPlayed, PictureTablesHintButtonGivesTheHint) {
  MiniGamePlay play;
  const ScreenButton hint = PaneButton(play.Demo(), "buthint");
  const std::string steps = play.OpenFromMap("mg06", "MG06Window") + "waitlog 60000 MG06Window: table 1 ready;" +
                            play.Demo().Press(hint, 0) + "waitlog 60000 MG06Window: hint shown;";
  const ProgramResult result = play.Run(steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_NE(result.log.find("MG06Window: hint shown"), std::string::npos) << result.log;
}

}  // namespace

namespace {

// The Hint button lights on hover whenever it is live: at the start, and
// again once its charge is full after a hint. While it recharges it shows
// its disabled picture; the pointer that left it meanwhile leaves it plain
// when it comes back to life, and lights it again on hover.
TEST(ProgramMiniGamesPlayed, PictureTablesHintButtonLightsOnHoverWhileLive) {
  MiniGamePlay play;
  const DemoData& demo = play.Demo();
  const ScreenButton hint = PaneButton(demo, "buthint");
  ASSERT_GE(hint.pictures.size(), 2u);
  // A spot of the button right of its caption.
  const ScreenPoint spot{hint.x + hint.w * 9 / 10, hint.y + hint.h / 2};
  std::string normal, hovered;
  for (auto [picture, colour] : {std::pair{hint.pictures[0], &normal}, {hint.pictures[1], &hovered}}) {
    TDecodedImage image;
    ASSERT_TRUE(DecodePicture(demo, picture, image)) << picture;
    *colour = ColourAt(image, spot.x - hint.x, spot.y - hint.y);
    ASSERT_FALSE(colour->empty()) << picture;
  }
  const std::string away = "move 417 730;";
  const std::string over = "move " + std::to_string(hint.Centre().x) + " " + std::to_string(hint.Centre().y) + ";";
  auto shows = [&spot](const std::string& colour, int ms = kScreenWaitMs) {
    return PixelWait("waitpixel", ms, spot, 6, colour);
  };
  const std::string hoverAndLeave = over + shows(hovered) + away + shows(normal);
  const std::string steps = play.OpenFromMap("mg06", "MG06Window") + "waitlog 60000 MG06Window: table 1 ready;" +
                            away + shows(normal) + hoverAndLeave + over + shows(hovered) + TourShot("mg06-hint-hover") +
                            Click(hint.Centre(), 0) + "waitlog 60000 MG06Window: hint shown;" + away +
                            shows(normal, kLongStepWaitMs) + hoverAndLeave;
  const ProgramResult result = play.Run(steps);
  EXPECT_EQ(result.exitCode, 0) << result.log << result.output;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_NE(result.log.find("MG06Window: hint shown"), std::string::npos) << result.log;
}

}  // namespace
