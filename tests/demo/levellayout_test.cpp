// The demo's locations as built: each hides its listed things among more
// decoys than it lists, no picture drawn later covers the point where a
// player (and the end-to-end play) clicks a listed thing, and each listed
// thing takes a click wherever a player sees it.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/support/seenonthing.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(QX_BINARY_DIR) / "demo" / "assets";

struct Placed {
  std::string name;
  int x = 0, y = 0, screen = 1;
  int sensitiveAlpha = 0;  // the hit test takes a pixel whose alpha is above it
  bool selectable = true, byRect = false;
  bool hasRole = false;  // a coin, a tool, a tool's target, a portal, a close-up's door or a dependant
};

struct Level {
  std::vector<Placed> pictures;  // in drawing order
  std::set<std::string> listed;
};

bool Decode(const fs::path& png, TDecodedImage& image) {
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  TMemoryImageSource source(bytes.data(), bytes.size());
  return DecodePng(source, image);
}

// The built pictures by name, each decoded once; null for a name that is no
// picture file (an atlas part, an animation).
class Pictures {
 public:
  const TDecodedImage* operator()(const std::string& name) {
    auto it = images_.find(name);
    if (it == images_.end()) {
      TDecodedImage decoded;
      if (!Decode(kAssets / (name + ".png"), decoded)) decoded.Reset();
      it = images_.emplace(name, std::move(decoded)).first;
    }
    return it->second.width > 0 ? &it->second : nullptr;
  }

 private:
  std::map<std::string, TDecodedImage> images_;
};

Level Read(const std::string& location) {
  Level level;
  TiXmlDocument doc((kAssets / "levels" / (location + ".xml")).string());
  if (!doc.LoadFile()) {
    ADD_FAILURE() << location << ".xml does not load";
    return level;
  }
  const TiXmlElement* root = doc.RootElement();
  const TiXmlElement* pict = root->FirstChildElement("Pict");
  for (const TiXmlElement* item = pict ? pict->FirstChildElement("Item") : nullptr; item;
       item = item->NextSiblingElement("Item")) {
    Placed p;
    p.name = item->Attribute("name") ? item->Attribute("name") : "";
    if (const char* pos = item->Attribute("pos")) std::sscanf(pos, "%d,%d", &p.x, &p.y);
    item->QueryIntAttribute("screen", &p.screen);
    item->QueryIntAttribute("SensitiveAlpha", &p.sensitiveAlpha);
    p.selectable = !item->Attribute("CanSelect") || std::string(item->Attribute("CanSelect")) != "0";
    p.byRect = item->Attribute("HitByRect") != nullptr;
    for (const char* role : {"coin", "Tool", "ForTool", "PortalPict", "switch_to_screen", "DependOn"})
      p.hasRole = p.hasRole || item->Attribute(role) != nullptr;
    level.pictures.push_back(p);
  }
  for (const TiXmlElement* list = root->FirstChildElement("List"); list; list = list->NextSiblingElement("List"))
    for (const TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
      std::stringstream names(item->Attribute("name") ? item->Attribute("name") : "");
      for (std::string name; std::getline(names, name, ',');) level.listed.insert(name);
    }
  return level;
}

const char* const kLocations[] = {"garden", "library", "attic", "harbour", "lighthouse"};

class DemoLocation : public testing::TestWithParam<const char*> {};

TEST_P(DemoLocation, HidesItsListedThingsAmongMoreDecoys) {
  const Level level = Read(GetParam());
  std::set<std::string> placedListed;
  int decoys = 0;
  for (const Placed& p : level.pictures) {
    if (level.listed.count(p.name)) placedListed.insert(p.name);
    else if (p.selectable && !p.hasRole) ++decoys;
  }
  EXPECT_EQ(placedListed.size(), level.listed.size()) << GetParam() << " lists things it does not place";
  EXPECT_GT(decoys, int(level.listed.size())) << GetParam() << ": " << decoys << " decoys for "
                                               << level.listed.size() << " listed pictures";
}

// The click point is the listed picture's opaque pixel nearest its middle (the
// middle itself for pictures hit by their rectangle), as the play tests take it.
TEST_P(DemoLocation, NoPictureDrawnLaterCoversAListedThingsClickPoint) {
  const Level level = Read(GetParam());
  Pictures image;
  std::set<std::string> checked;
  for (size_t i = 0; i < level.pictures.size(); ++i) {
    const Placed& item = level.pictures[i];
    if (!level.listed.count(item.name) || !checked.insert(item.name).second) continue;
    const TDecodedImage* picture = image(item.name);
    ASSERT_NE(picture, nullptr) << item.name << ".png is missing";
    int cx = picture->width / 2, cy = picture->height / 2;
    if (!item.byRect) {
      long best = -1;
      for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
          if (picture->Pixel(x, y)[3] < 200) continue;
          const long d = long(x - picture->width / 2) * (x - picture->width / 2) +
                         long(y - picture->height / 2) * (y - picture->height / 2);
          if (best < 0 || d < best) best = d, cx = x, cy = y;
        }
      ASSERT_GE(best, 0) << item.name << " has no opaque pixel";
    }
    const int sx = item.x + cx, sy = item.y + cy;
    for (size_t j = i + 1; j < level.pictures.size(); ++j) {
      const Placed& over = level.pictures[j];
      if (over.screen != item.screen || over.name == item.name) continue;
      const TDecodedImage* cover = image(over.name);
      if (!cover) continue;  // atlas parts and animations lie behind the things to find
      const int lx = sx - over.x, ly = sy - over.y;
      if (lx < 0 || ly < 0 || lx >= cover->width || ly >= cover->height) continue;
      EXPECT_LT(cover->Pixel(lx, ly)[3], 40)
          << GetParam() << ": " << over.name << " covers " << item.name << " at " << sx << "," << sy;
    }
  }
  EXPECT_EQ(checked.size(), level.listed.size());
}

// A person clicks a thing to find wherever it is seen: on its drawn pixels
// and on a spot it encloses (seenonthing.h). The scene's hit test takes the
// topmost selectable picture whose alpha at the point is above its
// SensitiveAlpha, or whose box holds it when it is hit by its box; a spot
// where a picture drawn later shows is that picture's for the eye.
TEST_P(DemoLocation, EveryListedThingTakesAClickAnywhereItIsSeen) {
  const Level level = Read(GetParam());
  Pictures image;
  // The picture's pixel under a point of the scene, or null.
  auto pixel = [&](const Placed& p, int sx, int sy) -> const uint8_t* {
    const TDecodedImage* picture = image(p.name);
    const int lx = sx - p.x, ly = sy - p.y;
    if (!picture || lx < 0 || ly < 0 || lx >= picture->width || ly >= picture->height) return nullptr;
    return picture->Pixel(lx, ly);
  };
  for (size_t i = 0; i < level.pictures.size(); ++i) {
    const Placed& thing = level.pictures[i];
    if (!level.listed.count(thing.name) || thing.byRect) continue;
    const TDecodedImage* picture = image(thing.name);
    ASSERT_NE(picture, nullptr) << thing.name << ".png is missing";
    const std::vector<uint8_t> on = seen::OnThing(*picture);
    int seenSpots = 0, missed = 0, taken = 0;
    std::string example;
    for (int y = 0; y < picture->height; ++y)
      for (int x = 0; x < picture->width; ++x) {
        if (!on[size_t(y) * size_t(picture->width) + size_t(x)]) continue;
        const int sx = thing.x + x, sy = thing.y + y;
        const Placed* takenBy = nullptr;
        bool hidden = false;
        for (size_t j = i + 1; j < level.pictures.size() && !hidden; ++j) {
          const Placed& over = level.pictures[j];
          if (over.screen != thing.screen || over.name == thing.name) continue;
          const uint8_t* p = pixel(over, sx, sy);
          if (!p) continue;
          hidden = p[3] >= seen::kDrawnAlpha;
          if (!takenBy && over.selectable && (over.byRect || p[3] > over.sensitiveAlpha)) takenBy = &over;
        }
        if (hidden) continue;
        ++seenSpots;
        if (takenBy) {
          if (taken++ == 0) example = takenBy->name + " takes " + std::to_string(x) + "," + std::to_string(y);
        } else if (picture->Pixel(x, y)[3] <= thing.sensitiveAlpha) {
          if (missed++ == 0 && example.empty()) example = "a click at " + std::to_string(x) + "," + std::to_string(y) + " misses";
        }
      }
    EXPECT_GT(seenSpots, 0) << thing.name << " is nowhere to be seen";
    EXPECT_EQ(missed + taken, 0) << GetParam() << ": " << thing.name << ": of " << seenSpots << " spots where it is seen, "
                                  << missed << " miss and " << taken << " go to a picture over it (" << example << ")";
  }
}

// A person clicks a thing where it looks to be, also in the middle of a ring,
// a crescent, a gear or a letter: the scene's hit test takes any pixel whose
// alpha is above 0, and each such thing has one at its middle. Its corners
// stay clear: a click beside it misses.
TEST(DemoHollowThings, TakeAClickInTheirMiddle) {
  for (const char* name : {"items/ring", "items/moon", "items/harbour/lifering", "items/note_a", "items/note_b",
                           "items/lighthouse/gear", "items/tile_a", "items/tile_c"}) {
    TDecodedImage picture;
    ASSERT_TRUE(Decode(kAssets / (std::string(name) + ".png"), picture)) << name;
    EXPECT_GT(picture.Pixel(picture.width / 2, picture.height / 2)[3], 0) << name;
    EXPECT_EQ(picture.Pixel(0, 0)[3], 0) << name;
    EXPECT_EQ(picture.Pixel(picture.width - 1, picture.height - 1)[3], 0) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoLocation, testing::ValuesIn(kLocations));

}  // namespace
