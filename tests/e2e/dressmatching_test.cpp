// The dress-matching game won in the real program as a player wins it:
// opened from the map and started, the photo is looked at while it shows
// (each photo is a figure dressed all in one colour), then each row's right
// arrow is pressed until the figure's piece shows the photo's colour, and
// Check is pressed.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

const char* const kCategories[4] = {"hat", "top", "bottom", "footwear"};  // drawn last to first

// The largest difference of one channel.
int LargestChannelGap(const std::string& a, const std::string& b) {
  const unsigned x = unsigned(std::stoul(a, nullptr, 16)), y = unsigned(std::stoul(b, nullptr, 16));
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((x >> shift) & 255) - int((y >> shift) & 255)));
  return d;
}

// A pixel of the pictures (all of one size) where every picture is opaque
// and all colours differ plainly; (-1, -1) when there is none.
ScreenPoint Telling(const std::vector<TDecodedImage>& pictures, const std::vector<const TDecodedImage*>& over = {},
                    int maxX = -1) {
  const int w = pictures[0].width, h = pictures[0].height;
  for (int radius = 0; radius < std::max(w, h); radius += 2) {
    for (int y = std::max(0, h / 2 - radius); y <= std::min(h - 1, h / 2 + radius); y += 2) {
      for (int x = std::max(0, w / 2 - radius); x <= std::min(w - 1, w / 2 + radius); x += 2) {
        if (std::max(std::abs(x - w / 2), std::abs(y - h / 2)) != radius) continue;
        bool good = maxX < 0 || x <= maxX;
        std::vector<std::string> colours;
        for (const TDecodedImage& p : pictures) {
          colours.push_back(ColourAt(p, x, y));
          good = good && !colours.back().empty();
        }
        for (size_t i = 0; good && i < colours.size(); ++i)
          for (size_t j = i + 1; good && j < colours.size(); ++j) good = LargestChannelGap(colours[i], colours[j]) > 40;
        // Nothing drawn over it.
        for (const TDecodedImage* o : over) good = good && o->Pixel(x, y)[3] == 0;
        if (good) return {x, y};
      }
    }
  }
  return {-1, -1};
}

TEST(ProgramMiniGamesPlayed, DressMatchingIsWonByDressingTheFigureLikeThePhoto) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  TiXmlDocument document;
  document.Parse(demo.Read("assets/clothesmatch/clothesmatch.xml").c_str());
  const TiXmlElement* main = document.RootElement();
  ASSERT_NE(main, nullptr);
  auto place = [&](const char* list, int index) {
    const TiXmlElement* e = main->FirstChildElement(list)->FirstChildElement();
    for (int i = 0; i < index; ++i) e = e->NextSiblingElement();
    const TiXmlAttribute* a = e->FirstAttribute();
    if (std::string(list) == "Persons") a = a->Next();  // picture, x, y
    return ScreenPoint{std::atoi(a->Value()), std::atoi(a->Next()->Value())};
  };
  const ScreenPoint photoPlace = place("Persons", 0);
  const int rightArrowX = std::atoi(main->FirstChildElement("ArrowsPositionX")->Attribute("x2"));
  const std::string pieces = main->FirstChildElement("Settings")->Attribute("hat_source");

  // Where the photo tells its colour.
  std::vector<TDecodedImage> photos(5);
  for (int d = 1; d <= 5; ++d)
    ASSERT_TRUE(DecodePicture(demo, "clothesmatch/vietnamese/foto" + std::to_string(d) + ".png", photos[size_t(d - 1)]));
  const ScreenPoint inPhoto = Telling(photos);
  ASSERT_GE(inPhoto.x, 0);
  const ScreenPoint photoPixel{photoPlace.x - photos[0].width / 2 + inPhoto.x,
                               photoPlace.y - photos[0].height / 2 + inPhoto.y};
  // Where each row's piece shows on the figure, clear of the pieces drawn
  // over it, and the colour each piece number shows there.
  std::array<ScreenPoint, 4> piecePixel;
  std::array<std::array<std::string, 6>, 4> pieceColour;
  {
    std::array<std::vector<TDecodedImage>, 4> pictures;
    for (size_t c = 0; c < 4; ++c) {
      for (int n = 0; n <= 5; ++n) {
        pictures[c].emplace_back();
        ASSERT_TRUE(DecodePicture(demo, pieces + kCategories[c] + "_" + std::to_string(n) + ".png", pictures[c].back()));
      }
    }
    for (size_t c = 0; c < 4; ++c) {
      std::vector<const TDecodedImage*> over;
      for (size_t above = 0; above < c; ++above)
        for (const TDecodedImage& p : pictures[above]) over.push_back(&p);
      const std::vector<TDecodedImage> coloured(pictures[c].begin() + 1, pictures[c].end());
      const ScreenPoint at = Telling(coloured, over);
      ASSERT_GE(at.x, 0) << kCategories[c];
      const ScreenPoint figure = place("Coords", int(c));
      piecePixel[c] = {figure.x - coloured[0].width / 2 + at.x, figure.y - coloured[0].height / 2 + at.y};
      for (size_t n = 0; n <= 5; ++n) pieceColour[c][n] = ColourAt(pictures[c][n], at.x, at.y);
    }
  }
  // The right arrows: their pressed and normal looks tell when a press has come and gone.
  TDecodedImage normal, pressed;
  ASSERT_TRUE(DecodePicture(demo, "clothesmatch/buttons/b_right.png", normal));
  ASSERT_TRUE(DecodePicture(demo, "clothesmatch/buttons/b_right_pressed.png", pressed));
  // Left of the middle: the pointer, pressing a little right of it, hides nothing there.
  const ScreenPoint inArrow = Telling({normal, pressed}, {}, normal.width / 2 - 8);
  ASSERT_GE(inArrow.x, 0);
  auto press = [&](int row) {
    const ScreenPoint centre{rightArrowX, 100 + 150 * row};
    const ScreenPoint seen{centre.x - normal.width / 2 + inArrow.x, centre.y - normal.height / 2 + inArrow.y};
    const std::string xy = std::to_string(centre.x + 8) + " " + std::to_string(centre.y);
    return "move " + xy + ";down " + xy + ";" +
           PixelWait("waitpixel", 60000, seen, 30, ColourAt(pressed, inArrow.x, inArrow.y)) + "up " + xy + ";" +
           PixelWait("waitpixel", 60000, seen, 30, ColourAt(normal, inArrow.x, inArrow.y));
  };
  auto stepCount = [](const std::string& steps) { return int(std::count(steps.begin(), steps.end(), ';')); };

  std::string steps = OpenFromMap(demo, "clothesmatch", "ClothesMatch") + demo.Press(PaneButton(demo, "butstart"), 0);
  std::string allPhotos;
  for (const TDecodedImage& p : photos) allPhotos += " " + ColourAt(p, inPhoto.x, inPhoto.y);
  steps += PixelWait("waitpixel", 60000, photoPixel, 30, allPhotos.substr(1)) + TourShot("clothesmatch-photo");
  for (int d = 1; d <= 5; ++d) {
    // Dressing for photo d: once the arrows show, each row's right arrow
    // until its piece shows the photo's colour (ten presses at most: twice
    // round the five pieces), then Check.
    std::string dressing =
        demo.Shown({rightArrowX - normal.width / 2, 100 - normal.height / 2, normal.width, normal.height,
                    {"clothesmatch/buttons/b_right.png"}},
                   60000);
    for (int row = 0; row < 4; ++row) {
      ASSERT_FALSE(pieceColour[size_t(row)][size_t(d)].empty()) << kCategories[row] << " " << d;
      std::vector<std::string> presses;
      for (int k = 0; k < 10; ++k)
        presses.push_back(press(row) + PixelWait("trypixel", 0, piecePixel[size_t(row)], 16, pieceColour[size_t(row)][size_t(d)]));
      for (size_t k = 0; k < presses.size(); ++k) {
        dressing += presses[k];
        // The later presses, each but the last with its own skipif.
        int rest = 0;
        for (size_t j = k + 1; j < presses.size(); ++j) rest += stepCount(presses[j]) + (j + 1 < presses.size() ? 1 : 0);
        if (rest > 0) dressing += "skipif " + std::to_string(rest) + ";";
      }
    }
    dressing += TourShot("clothesmatch-dressed") +
                demo.Press(demo.Descriptor("assets/clothesmatch/clothesmatch.xml", "butverify"), 0) +
                "waitlog 60000 ClothesMatch: won;" + TourShot("clothesmatch-won");
    // Photo d shows: the dressing for it; another photo: none.
    const std::string colour = ColourAt(photos[size_t(d - 1)], inPhoto.x, inPhoto.y);
    steps += PixelWait("trypixel", 0, photoPixel, 30, colour) + "skipif 2;" +
             PixelWait("trypixel", 5000, {0, 0}, 255, "000000") + UnlessCame(dressing);
  }
  steps += PressWinMessageOk(demo) + "quit";
  const ProgramResult result = sandbox.Play(data, steps, 600000);
  EXPECT_NE(result.log.find("ClothesMatch: won"), std::string::npos) << result.log << result.output;
  ExpectWonWithStringTableText(result, "ClothesMatch", "minigameClothesMatchWinMsg");
}

}  // namespace
