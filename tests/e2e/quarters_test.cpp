// The rotating quarters won by play: opened from the map, the tutorial read
// through, then each quarter clicked (on its middle or on a stone) until the
// stone in its first cell is the one the solved board has there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/minigameplay.h"

namespace {

// The solved board's value in the first cell (top left) of each quarter,
// quarters in reading order. The four values of a quarter differ, so that
// stone in place means the quarter is.
const int kSolvedFirstCell[4] = {1, 4, 3, 2};

struct Offset {
  int x = 0, y = 0;
};

// The attribute values of an element in document order.
std::vector<std::string> Values(const TiXmlElement& e) {
  std::vector<std::string> values;
  for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) values.push_back(a->Value());
  return values;
}

// The stone's pixel at `r` above its centre, as each quarter turn of the
// stone puts it, seen through the quarter's glass (drawn over the stones):
// "RRGGBB ..." for the pixel waits; empty when a turn of it is not opaque.
std::string TurnedColours(const DemoData& demo, const std::string& figure, int r, const std::string& glass,
                          Offset cell) {
  const PictureSize f = SizeOf(demo, figure), g = SizeOf(demo, glass);
  const Offset turns[4] = {{0, -r}, {-r, 0}, {0, r}, {r, 0}};  // where the screen point lies in the picture
  const Rgba over = PicturePixel(demo, glass, g.w / 2 + cell.x, g.h / 2 + cell.y - r);
  auto mix = [&over](int under, int top) { return (top * over.a + under * (255 - over.a)) / 255; };
  std::string colours;
  for (const Offset& t : turns) {
    const Rgba stone = PicturePixel(demo, figure, f.w / 2 + t.x, f.h / 2 + t.y);
    if (stone.a != 255) return {};
    colours +=
        (colours.empty() ? "" : " ") + Hex({mix(stone.r, over.r), mix(stone.g, over.g), mix(stone.b, over.b), 255});
  }
  return colours;
}

bool Near(const std::string& a, const std::string& b) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(std::stoi(a.substr(size_t(i) * 2, 2), nullptr, 16) -
                 std::stoi(b.substr(size_t(i) * 2, 2), nullptr, 16)) > 40)
      return false;
  }
  return true;
}

TEST(ProgramMiniGamesPlayed, QuartersAreTurnedUntilEveryRowAndColumnAddsUpToTen) {
  MiniGamePlay play;
  const DemoData& demo = play.Demo();
  const DemoXml data(demo, "assets/sudoku/sudoku.xml");
  const std::string folder =
      data.Child("Settings").Attribute("sourcefolder") ? data.Child("Settings").Attribute("sourcefolder") : "";
  std::vector<ScreenPoint> centres;
  std::string glass;
  for (const TiXmlElement* b = data.Child("Buttons").FirstChildElement(); b; b = b->NextSiblingElement()) {
    const std::vector<std::string> v = Values(*b);
    ASSERT_GE(v.size(), 3u);
    glass = folder + v[0];
    centres.push_back({std::atoi(v[1].c_str()), std::atoi(v[2].c_str())});
  }
  std::vector<Offset> cells;
  for (const TiXmlElement* c = data.Child("Coords").FirstChildElement(); c; c = c->NextSiblingElement()) {
    const std::vector<std::string> v = Values(*c);
    ASSERT_GE(v.size(), 2u);
    cells.push_back({std::atoi(v[0].c_str()), std::atoi(v[1].c_str())});
  }
  ASSERT_EQ(centres.size(), 4u);
  ASSERT_EQ(cells.size(), 4u);

  // The tutorial's two steps, read through with Next and closed.
  TiXmlDocument mainXml;
  mainXml.Parse(demo.Read("main.xml").c_str());
  const TiXmlElement* panel = mainXml.RootElement()->FirstChildElement("gamepanel");
  ASSERT_NE(panel, nullptr);
  int panelX = 0, panelY = 0;
  panel->QueryIntAttribute("xEnd", &panelX);
  panel->QueryIntAttribute("yEnd", &panelY);
  ScreenButton next = demo.Descriptor("main.xml", "but_tutor_next");
  ScreenButton close = demo.Descriptor("main.xml", "but_tutor_x");
  for (ScreenButton* b : {&next, &close}) b->x += panelX, b->y += panelY;
  std::string steps = play.OpenFromMap("Sudoku", "Sudoku") + "waitlog " + std::to_string(kScreenWaitMs) +
                      " tutor: Sudoku: step 0;" + demo.PressOn("Sudoku", next) + "waitlog " +
                      std::to_string(kScreenWaitMs) + " tutor: Sudoku: step 1;" + demo.PressOn("Sudoku", close);
  std::string gone = demo.Shown(close, kScreenWaitMs);
  gone.replace(0, gone.find(' '), "gonepixel");
  steps += gone + Settled("Sudoku") + TourShot("sudoku-played-start");

  // A point on each stone's ring, where every turn of a stone is opaque
  // and no turn of one value looks like any turn of another.
  int radius = 0;
  std::vector<std::string> looks(5);
  for (int r = 22; r > 8 && radius == 0; --r) {
    bool apart = true;
    for (int v = 1; v <= 4; ++v) {
      looks[size_t(v)] = TurnedColours(demo, folder + "figure" + std::to_string(v) + ".png", r, glass, cells[0]);
      apart = apart && !looks[size_t(v)].empty();
    }
    for (int v = 1; apart && v <= 4; ++v)
      for (int w = v + 1; w <= 4; ++w)
        for (size_t i = 0; i < looks[size_t(v)].size(); i += 7)
          for (size_t j = 0; j < looks[size_t(w)].size(); j += 7)
            apart = apart && !Near(looks[size_t(v)].substr(i, 6), looks[size_t(w)].substr(j, 6));
    if (apart) radius = r;
  }
  ASSERT_NE(radius, 0) << "the stones cannot be told apart by one pixel";
  for (int k = 0; k < 4; ++k) {
    const ScreenPoint stone{centres[size_t(k)].x + cells[0].x, centres[size_t(k)].y + cells[0].y - radius};
    const std::string inPlace = PixelIs(stone, looks[size_t(kSolvedFirstCell[k])], 0, true);
    for (int round = 0; round < 3; ++round) {
      // The middle of the quarter, or one of its stones.
      const ScreenPoint at = round == 1
                                 ? ScreenPoint{centres[size_t(k)].x + cells[1].x, centres[size_t(k)].y + cells[1].y}
                                 : centres[size_t(k)];
      const std::string turn = "click " + std::to_string(at.x) + " " + std::to_string(at.y) + ";waitlog " +
                               std::to_string(kScreenWaitMs) + " Sudoku: quarter " + std::to_string(k + 1) + " turned;";
      const std::string unlessSolved = "trylog 0 the board is solved;" + UnlessCame(turn);
      steps += round == 0 ? unlessSolved : inPlace + UnlessCame(unlessSolved);
    }
    if (k == 1) steps += TourShot("sudoku-played");
  }
  // The game logs its win once the door has opened and its message shows.
  steps += "waitlog " + std::to_string(kScreenWaitMs) + " the board is solved;waitlog " +
           std::to_string(kScreenWaitMs) + " Sudoku: won;" + play.CloseWinMessage("sudoku-played-won");
  const ProgramResult result = play.Run(steps);
  play.ExpectWonByPlay(result, "Sudoku", "Sudoku: won", "minigameSudokuWinMsg");
}

}  // namespace
