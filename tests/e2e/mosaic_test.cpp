// The mosaic won by play: opened from the map, each tile taken from the
// front of the tray, carried onto its own outline and laid there. The first
// tile is first dropped on a wrong place, where it stays loose, then taken
// from the board again; the spot it left shows the field again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/minigameplay.h"

namespace {

struct Tile {
  int num = 0;
  std::string img, set, preview;
};

struct Place {
  ScreenPoint at;
  std::vector<int> nums;
};

ScreenPoint Pair(const char* text) {
  float x = 0, y = 0;
  EXPECT_TRUE(text && std::sscanf(text, "%f , %f", &x, &y) == 2) << (text ? text : "none");
  return {int(x), int(y)};
}

TEST(ProgramMiniGamesPlayed, MosaicTilesAreLaidEachOnItsOwnOutline) {
  MiniGamePlay play;
  const DemoData& demo = play.Demo();
  const DemoXml level(demo, "assets/minigame9_1.xml");
  const TiXmlElement& common = level.Child("Common");
  const ScreenPoint origin = Pair(common.Attribute("mosaic_pos"));
  const ScreenPoint trayFront = Pair(common.Attribute("preview_pos"));
  const std::string field = common.Attribute("mosaic_back") ? common.Attribute("mosaic_back") : "";
  std::vector<Tile> tiles;
  for (const TiXmlElement* t = level.Child("Types").FirstChildElement("Type"); t; t = t->NextSiblingElement("Type")) {
    Tile tile;
    t->QueryIntAttribute("num", &tile.num);
    for (auto [attribute, name] : {std::pair{"img", &tile.img}, {"set", &tile.set}, {"preview", &tile.preview}}) {
      ASSERT_TRUE(t->Attribute(attribute)) << attribute;
      *name = t->Attribute(attribute);
    }
    tiles.push_back(tile);
  }
  std::vector<Place> places;
  for (const TiXmlElement* p = level.Child("Mosaic").FirstChildElement("Part"); p; p = p->NextSiblingElement("Part")) {
    Place place;
    p->QueryIntAttribute("x", &place.at.x);
    p->QueryIntAttribute("y", &place.at.y);
    place.at.x += origin.x;
    place.at.y += origin.y;
    const std::string nums = p->Attribute("types_nums") ? p->Attribute("types_nums") : "";
    for (size_t from = 0; from < nums.size();) {
      const size_t end = std::min(nums.find(';', from), nums.size());
      place.nums.push_back(std::atoi(nums.substr(from, end - from).c_str()));
      from = end + 1;
    }
    places.push_back(place);
  }
  ASSERT_GE(tiles.size(), 2u);
  auto placeOf = [&places](int num) {
    for (size_t i = 0; i < places.size(); ++i)
      for (int n : places[i].nums)
        if (n == num) return i;
    ADD_FAILURE() << "no place takes tile " << num;
    return size_t(0);
  };

  std::string steps = play.OpenFromMap("mg09", "MG09Window") + TourShot("mg09-played-start");
  for (size_t i = 0; i < tiles.size(); ++i) {
    const Tile& tile = tiles[i];
    // The laid tiles have left the tray: this one is at its front. Taken, it
    // is centred on the pointer.
    const PictureSize preview = SizeOf(demo, tile.preview), size = SizeOf(demo, tile.img);
    const ScreenPoint take{trayFront.x + preview.w / 2, trayFront.y + preview.h / 2};
    ScreenPoint pointer = take, topLeft{take.x - size.w / 2, take.y - size.h / 2};
    steps += Click(take, 0);
    // The pointer moves the tile by as much as it moves itself.
    auto carryTo = [&](ScreenPoint where) {
      pointer = {pointer.x + where.x - topLeft.x, pointer.y + where.y - topLeft.y};
      topLeft = where;
      steps += Click(pointer, 0);
    };
    const ScreenPoint own = places[placeOf(tile.num)].at;
    if (i == 0) {
      // Dropped on another tile's outline it stays loose there, and a click
      // on it takes it again where it lies.
      const ScreenPoint wrong = places[(placeOf(tile.num) + 1) % places.size()].at;
      carryTo(wrong);
      const TellingPixel loose =
          TellingPoint(demo, tile.img, field, wrong, {wrong.x + size.w / 2, wrong.y + size.h / 2});
      steps += PixelIs(loose.screen, loose.picture, kScreenWaitMs);
      pointer = {wrong.x + size.w / 2, wrong.y + size.h / 2};
      steps += Click(pointer, 0);
      carryTo(own);
      steps += PixelIs(loose.screen, loose.field, kScreenWaitMs);
    } else {
      carryTo(own);
    }
    const TellingPixel laid = TellingPoint(demo, tile.set, field, own, pointer);
    steps += PixelIs(laid.screen, laid.picture, kScreenWaitMs);
    if (i == tiles.size() / 2) steps += TourShot("mg09-played");
  }
  steps += "waitlog " + std::to_string(kScreenWaitMs) + " MG09Window: level 1 won;" +
           play.CloseWinMessage("mg09-played-won");
  const ProgramResult result = play.Run(steps);
  play.ExpectWonByPlay(result, "MG09Window", "MG09Window: level 1 won", "minigameWinMsg9_1");
}

}  // namespace
