// The hedge maze in full screen under a window manager, on a display of
// another shape than the game's (bars above and below), played by a person
// through the X server: every path drawn is a cell the walker can stand on
// and every such cell is drawn as path, and a click on a drawn path walks
// him to that cell, drawn on his way there all along and standing on it at
// the end.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/minigames/mg01window.h"
#include "tests/e2e/barexserver.h"
#include "tests/e2e/demoplay.h"
#include "tests/e2e/fullscreenplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/mazewalker.h"
#include "tests/e2e/minigameplay.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// The field's width: the side pane covers the maze's right-hand columns.
constexpr int kFieldWidth = 834;
// The walker's steps follow the game's frames: on a busy machine, whose
// frames come slowly, a walk across the maze takes a minute or more.
constexpr int kWalkCeilingMs = 120000;

// Where the display shows the walker: the game point he stands on, found
// from his coat; none when he is not seen.
std::optional<TPixelPoint> WalkerOnDisplay(XPerson& person, const Placement& at, const WalkerPicture& walker) {
  const int top = at.Y(0), width = at.X(kFieldWidth), height = at.Y(kGameHeight - 1) - top;
  const std::vector<ScreenColour> field = person.LookAt(0, top, width, height);
  int left = width, right = -1, bottom = -1, count = 0;
  for (size_t i = 0; i < field.size(); ++i) {
    if (!WalkerCoat(field[i].r, field[i].g, field[i].b)) continue;
    const int x = int(i % size_t(width)), y = int(i / size_t(width));
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
    ++count;
  }
  if (count < 20) return std::nullopt;
  // Back from the display to the game's pixels.
  const double gameX = ((left + right) / 2.0 - at.left) / at.scale - 0.5;
  const double coatBottom = (bottom + top - at.top) / at.scale - 0.5;
  return TPixelPoint{int(std::lround(gameX)), int(std::lround(walker.PointY(coatBottom)))};
}

// How far a point lies from a walk: the straight lines between the centres
// of its cells.
double DistanceFromWay(const TPixelPoint& p, const std::vector<MG01Cell_t>& way) {
  double nearest = 1e9;
  for (size_t i = 0; i < way.size(); ++i) {
    const TPixelPoint a = MG01Maze::CellCentre(way[i]), b = MG01Maze::CellCentre(way[i + 1 < way.size() ? i + 1 : i]);
    const double x = std::clamp(double(p.x), double(std::min(a.x, b.x)), double(std::max(a.x, b.x)));
    const double y = std::clamp(double(p.y), double(std::min(a.y, b.y)), double(std::max(a.y, b.y)));
    nearest = std::min(nearest, std::hypot(p.x - x, p.y - y));
  }
  return nearest;
}

TEST_F(FullScreenUnderAWindowManager, TheHedgeMazeShowsItsCellsAndWalksToTheOneClicked) {
  const BareXServer& server = Server();
  XPerson& person = Person();

  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  // The lanterns hold still, lighting the four outer corners: no click
  // below races them.
  ASSERT_EQ(StretchDataTimes(fs::path(data) / "assets" / "assets" / "minigame1_1.xml", "effTime", 1e6), 4);
  const DemoData demo(fs::path(data) / "assets");
  // The key lies on the cell its picture's corner is in.
  int keyX = 0, keyY = 0;
  ASSERT_EQ(
      std::sscanf(DemoXml(demo, "assets/minigame1_1.xml").Child("KeyPict").Attribute("pos"), "%d,%d", &keyX, &keyY), 2);
  const MG01Cell_t key = MG01Maze::PointToCell(keyX, keyY);
  const ScreenButton map = demo.WindowButton("scripts/mainmenu.lua", "map");
  const ScreenButton mapPanel = PictureAt(demo, "menu/tallpanel.png", 162, 134);
  const ScreenButton maze = MapGameButton(demo, "mg01");
  const ScreenButton play = MapMenuButton(demo, "map_go");
  const ScreenButton start = PaneButton(demo, "butstart");
  const ScreenButton skip = PaneButton(demo, "butskip");
  // The panel's margin left of the puzzles' tiles: the map stands there
  // until its shadow darkens it away.
  const Sign mapStands = SignInside(demo, mapPanel, 0.05, 0.5);
  const Sign mapShown = SignOf(demo, map),
             playShown = SignInside(demo, play, 0.15, 0.5), startShown = SignOf(demo, start),
             skipShown = SignOf(demo, skip);

  const ProgramRun run = OnTheServer(server, data, 600000);
  const int pid = sandbox.Start(run);
  ASSERT_GT(pid, 0);
  const ProgramLog log(sandbox);
  const FullScreenHands hands(person);
  const Placement& at = hands.at;
  auto finish = [&] {
    kill(pid, SIGTERM);
    return sandbox.Finish(pid, run);
  };
  auto rest = [&] { person.MoveTo(at.X(930), at.Y(400)); };  // on the side pane

  // A new player's name, the map, the maze's button and Play, then Start.
  std::string stage = "the name dialog";
  bool there = hands.EnterName(demo, "robin", log);
  if (there) {
    stage = "the map";
    // It takes clicks once its shadow has gone, which the program says.
    there = hands.Press(map, mapShown, [&](int ms) { return log.WaitFor("shadow: scripts/map.lua shown", ms); }) &&
            hands.Shows(mapStands, kStepCeilingMs) && hands.Shows(playShown, 0);
  }
  if (there) {
    stage = "the maze chosen on the map and played";
    // The maze's tile chooses it, Play opens it. Both are pressed again only
    // while the map stands as it was: on a busy machine the map takes
    // seconds to go once Play is taken, and a click that reaches the maze
    // before its Start closes its guide and starts the walk.
    const std::string opened = "MG01Window: level 1 opened from the map";
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepCeilingMs);
    bool leaving = false;
    while (!leaving && std::chrono::steady_clock::now() < until) {
      person.Click(at.X(maze.Centre().x), at.Y(maze.Centre().y));
      person.Click(at.X(play.Centre().x), at.Y(play.Centre().y));
      rest();
      leaving = hands.Gone(mapStands, 5000) || log.Says(opened);
    }
    there = leaving && log.WaitFor(opened, kStepCeilingMs) && hands.Shows(startShown, kStepCeilingMs);
  }
  if (there) {
    stage = "the maze started";
    there = hands.Press(start, startShown, [&](int ms) { return hands.Shows(skipShown, ms); });
  }
  if (!there) {
    const std::string seen = person.LastSeen();
    const ProgramResult r = finish();
    FAIL() << stage << " did not come: saw " << seen << "\n" << r.log << r.output;
  }
  rest();

  // Each cell's middle, as the display shows it: sand (red above green) on
  // a path, leaves (green above red) on a hedge. The walker stands on the
  // start and the key's picture covers its cell.
  const std::vector<ScreenColour> screen = person.LookAt(0, 0, kScreenWidth, kScreenHeight);
  ASSERT_EQ(screen.size(), size_t(kScreenWidth) * kScreenHeight);
  for (int32_t r = 0; r < MG01Maze::kSize; ++r) {
    for (int32_t c = 0; c < MG01Maze::kSize; ++c) {
      const MG01Cell_t cell{c, r};
      const TPixelPoint centre = MG01Maze::CellCentre(cell);
      if (centre.x >= kFieldWidth || cell == MG01Cell_t{6, 13} || cell == key) continue;
      int red = 0, green = 0;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          const ScreenColour& seen = screen[size_t(at.Y(centre.y) + dy) * kScreenWidth + size_t(at.X(centre.x) + dx)];
          red += seen.r;
          green += seen.g;
        }
      }
      EXPECT_EQ(red > green, MG01Maze::IsFree(cell))
          << "cell " << c << "," << r << " is drawn as " << (red > green ? "path" : "hedge");
    }
  }

  // Clicks on the drawn paths, from the start along the dark blocks: the
  // joint of the bottom path and the middle one right of the start first.
  const MG01Cell_t clicks[] = {{9, 13}, {9, 12}, {9, 11}, {9, 10}, {11, 9}, {13, 5},
                               {13, 3}, {10, 4}, {5, 5},  {2, 4},  {1, 10}, {6, 9}};
  const std::string logFile = fs::path(sandbox.UserFolder()) / "logfile.txt";
  size_t logged = ReadAll(logFile).size();
  const WalkerPicture walker(demo);
  MG01Cell_t from{6, 13};
  std::string failure;
  for (const MG01Cell_t& cell : clicks) {
    const TPixelPoint centre = MG01Maze::CellCentre(cell);
    person.Click(at.X(centre.x), at.Y(centre.y));
    rest();
    // The click names the cell: "walks from C,R to C,R".
    const std::string walk = " to " + std::to_string(cell.column) + "," + std::to_string(cell.row);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWalkCeilingMs);
    std::string log = ReadAll(logFile);
    size_t line = std::string::npos;
    while ((line = log.find("MG01Window: walks from", logged)) == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      log = ReadAll(logFile);
    }
    const size_t end = line == std::string::npos ? line : log.find('\n', line);
    std::string said = line == std::string::npos ? std::string() : log.substr(line, end - line);
    while (!said.empty() && said.back() == '\r') said.pop_back();
    if (said.size() < walk.size() || said.compare(said.size() - walk.size(), walk.size(), walk) != 0) {
      failure = "a click on the drawn cell " + std::to_string(cell.column) + "," + std::to_string(cell.row) +
                (said.empty() ? " walked nobody" : " was taken as: " + said);
      break;
    }
    logged = end == std::string::npos ? log.size() : end;
    // He walks there, drawn on his way all along (his steps bob a pixel or
    // two), and is drawn standing on it.
    const std::vector<MG01Cell_t> way = MG01Maze::FindPath(from, cell);
    bool arrived = false;
    double off = 0;
    TPixelPoint offAt;
    std::optional<TPixelPoint> last;
    while (!arrived && std::chrono::steady_clock::now() < until) {
      // A look takes the whole field from the X server: looks back to back
      // starved the game's walk on a busy machine.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::optional<TPixelPoint> seen = WalkerOnDisplay(person, at, walker);
      if (!seen) continue;
      last = seen;
      const double distance = DistanceFromWay(*seen, way);
      if (distance > off) off = distance, offAt = *seen;
      arrived = std::abs(seen->x - centre.x) <= 2 && std::abs(seen->y - centre.y) <= 2;
    }
    const std::string cells = std::to_string(from.column) + "," + std::to_string(from.row) + " to " +
                              std::to_string(cell.column) + "," + std::to_string(cell.row);
    if (off > 6) {
      failure = "walking from " + cells + ", the walker was drawn at " + std::to_string(offAt.x) + "," +
                std::to_string(offAt.y) + ", " + std::to_string(int(off)) + " pixels off his way";
      break;
    }
    if (!arrived) {
      failure = "the walker was never drawn standing on the cell he was sent to, walking from " + cells +
                (last ? "; last seen at " + std::to_string(last->x) + "," + std::to_string(last->y) + ", the cell's middle is " +
                            std::to_string(centre.x) + "," + std::to_string(centre.y)
                      : "; never seen");
      break;
    }
    from = cell;
  }
  const ProgramResult result = finish();
  EXPECT_TRUE(failure.empty()) << failure << "\n" << result.log;
  EXPECT_EQ(result.log.find("MG01Window: caught"), std::string::npos) << result.log;
}

}  // namespace
