// The mosaic won by play: opened from the map, each tile taken from the
// front of the tray, carried onto its own outline and laid there. The first
// tile is first dropped on a wrong place, where it stays loose, then taken
// from the board again; the spot it left shows the field again.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// The pixel of `top` that looks least like `under` when both are drawn with
// their top left at `at`, clear of the pointer's picture at `pointer`: its
// screen point and `top`'s colour there.
bool DifferentPixel(const DemoData& demo, const std::string& top, const std::string& under, ScreenPoint at,
                    ScreenPoint pointer, ScreenPoint& screen, std::string& colour) {
  TDecodedImage mine, theirs;
  if (!DecodePicture(demo, top + ".png", mine) || !DecodePicture(demo, under + ".png", theirs)) return false;
  int most = -1;
  for (int y = 0; y < std::min(mine.height, theirs.height); y += 2) {
    for (int x = 0; x < std::min(mine.width, theirs.width); x += 2) {
      const int sx = at.x + x, sy = at.y + y;
      if (sx >= pointer.x - 4 && sx < pointer.x + 48 && sy >= pointer.y - 4 && sy < pointer.y + 48) continue;
      const uint8_t *a = mine.Pixel(x, y), *b = theirs.Pixel(x, y);
      if (a[3] != 255 || b[3] != 255) continue;
      const int difference = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
      if (difference > most) {
        most = difference;
        screen = {sx, sy};
        colour = Hex({a[2], a[1], a[0], 255});
      }
    }
  }
  return most > 120;
}

// A tile laid on its outline goes under the loose tiles: one left loose on
// that outline before stays on top of it. A click there takes the loose tile
// (the laid one under it does not stop the search), and once it is laid on
// its own outline the first one shows whole.
TEST(ProgramMiniGamesPlayed, MosaicLaysATileUnderALooseOneAndTakesTheLooseOne) {
  MiniGamePlay play;
  const DemoData& demo = play.Demo();
  const DemoXml level(demo, "assets/minigame9_1.xml");
  const TiXmlElement& common = level.Child("Common");
  const ScreenPoint origin = Pair(common.Attribute("mosaic_pos"));
  const ScreenPoint trayFront = Pair(common.Attribute("preview_pos"));
  const std::string field = common.Attribute("mosaic_back") ? common.Attribute("mosaic_back") : "";
  std::vector<Tile> tiles;
  for (const TiXmlElement* t = level.Child("Types").FirstChildElement("Type"); t && tiles.size() < 2;
       t = t->NextSiblingElement("Type")) {
    Tile tile;
    t->QueryIntAttribute("num", &tile.num);
    tile.img = t->Attribute("img");
    tile.set = t->Attribute("set");
    tile.preview = t->Attribute("preview");
    tiles.push_back(tile);
  }
  ASSERT_EQ(tiles.size(), 2u);
  // Where each of the two first tiles belongs (each place takes one number).
  auto placeOf = [&](int num) {
    for (const TiXmlElement* p = level.Child("Mosaic").FirstChildElement("Part"); p; p = p->NextSiblingElement("Part")) {
      if (std::atoi(p->Attribute("types_nums")) != num) continue;
      ScreenPoint at;
      p->QueryIntAttribute("x", &at.x);
      p->QueryIntAttribute("y", &at.y);
      return ScreenPoint{at.x + origin.x, at.y + origin.y};
    }
    ADD_FAILURE() << "no place takes tile " << num;
    return ScreenPoint{};
  };
  const ScreenPoint own0 = placeOf(tiles[0].num), own1 = placeOf(tiles[1].num);

  std::string steps = play.OpenFromMap("mg09", "MG09Window");
  ScreenPoint pointer, topLeft;
  // Taken from the front of the tray, a tile is centred on the pointer.
  auto take = [&](const Tile& tile) {
    const PictureSize preview = SizeOf(demo, tile.preview), size = SizeOf(demo, tile.img);
    pointer = {trayFront.x + preview.w / 2, trayFront.y + preview.h / 2};
    topLeft = {pointer.x - size.w / 2, pointer.y - size.h / 2};
    steps += Click(pointer, 0);
  };
  // The pointer moves the tile by as much as it moves itself.
  auto carryTo = [&](ScreenPoint where) {
    pointer = {pointer.x + where.x - topLeft.x, pointer.y + where.y - topLeft.y};
    topLeft = where;
    steps += Click(pointer, 0);
  };
  // The first tile dropped loose on the second one's outline...
  take(tiles[0]);
  carryTo(own1);
  const TellingPixel loose = TellingPoint(demo, tiles[0].img, field, own1, pointer);
  steps += PixelIs(loose.screen, loose.picture, kScreenWaitMs);
  // ... then the second tile laid there goes under it.
  take(tiles[1]);
  carryTo(own1);
  ScreenPoint seen;
  std::string loosePixel;
  ASSERT_TRUE(DifferentPixel(demo, tiles[0].img, tiles[1].set, own1, pointer, seen, loosePixel));
  steps += PixelIs(seen, loosePixel, kScreenWaitMs) + TourShot("mg09-laid-under");
  // The loose tile is taken from over the laid one, where it lies, and laid
  // on its own outline: the laid one shows there now.
  const PictureSize size0 = SizeOf(demo, tiles[0].img);
  pointer = {own1.x + size0.w / 2, own1.y + size0.h / 2};
  topLeft = own1;
  steps += Click(pointer, 0);
  carryTo(own0);
  const TellingPixel own = TellingPoint(demo, tiles[0].set, field, own0, pointer);
  std::string laidPixel;
  ASSERT_TRUE(DifferentPixel(demo, tiles[1].set, tiles[0].img, own1, pointer, seen, laidPixel));
  steps += PixelIs(own.screen, own.picture, kScreenWaitMs) + PixelIs(seen, laidPixel, kScreenWaitMs);
  const ProgramResult result = play.Run(steps);
  EXPECT_EQ(result.exitCode, 0) << result.output << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
}

}  // namespace
