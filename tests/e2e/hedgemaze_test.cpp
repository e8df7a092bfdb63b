// The hedge maze won in the real program by a player's clicks: opened from
// the map, started, and walked to the key and the gate by a plan made from
// the level's lanterns. Each step waits until a lantern's light is seen to
// move onto its next block, then clicks the next stop of the way. The
// lanterns do not wait for the player: a player they catch is shown the lose
// message, and the test plays that too.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"
#include "tests/game/minigames/mazeplan.h"

namespace fs = std::filesystem;

namespace {

struct MazeLevel {
  std::vector<MG01Tower_t> towers;
  MG01Cell_t key;
  TPixelRect keyBox, gateBox;
  int32_t width = 834, height = 768, lightAdd = 40;
};

MazeLevel ReadLevel(const DemoData& demo, int level) {
  MazeLevel out;
  TiXmlDocument document;
  document.Parse(demo.Read("assets/minigame1_" + std::to_string(level) + ".xml").c_str());
  const TiXmlElement* root = document.RootElement();
  if (!root) {
    ADD_FAILURE() << "no hedge maze level " << level;
    return out;
  }
  const TiXmlElement* common = root->FirstChildElement("Common");
  common->QueryIntAttribute("backgroundW", &out.width);
  common->QueryIntAttribute("backgroundH", &out.height);
  common->QueryIntAttribute("lightAdd", &out.lightAdd);
  for (const TiXmlElement* e = root->FirstChildElement("Towers")->FirstChildElement("Tower"); e;
       e = e->NextSiblingElement("Tower")) {
    MG01Tower_t tower;
    e->QueryIntAttribute("state", &tower.state);
    e->QueryFloatAttribute("effTime", &tower.effTime);
    tower.column = tower.state % 2;
    tower.row = tower.state / 2;
    out.towers.push_back(tower);
  }
  auto box = [&](const char* element) {
    int x = 0, y = 0;
    std::sscanf(root->FirstChildElement(element)->Attribute("pos"), "%d,%d", &x, &y);
    return TPixelRect(x - 60, y - 60, x + 60, y + 60);
  };
  out.keyBox = box("KeyPict");
  out.gateBox = box("GatePict");
  out.key = MG01Maze::PointToCell(out.keyBox.left + 60, out.keyBox.top + 60);
  return out;
}

// "RRGGBB" brighter by `add` in each channel, as the lit copies of the
// quarters draw it.
std::string LitHex(const std::string& colour, int add) {
  const unsigned value = unsigned(std::stoul(colour, nullptr, 16));
  int channels[3];
  for (int k = 0; k < 3; ++k) channels[k] = std::min(255, int((value >> (16 - 8 * k)) & 255) + add);
  char lit[8];
  std::snprintf(lit, sizeof lit, "%02x%02x%02x", channels[0], channels[1], channels[2]);
  return lit;
}

// Where the light of a lattice point shows, and its lit colour: a pixel of
// hedge near the light's centre that no walker, key or gate covers, as the
// lit copy of its quarter draws it (the quarter's picture, brighter).
std::string LitPixelWait(const DemoData& demo, const MazeLevel& level, const MG01Cell_t& light,
                         const char* verb = "trypixel") {
  const int quarter = light.column / 2 + 2 * (light.row / 2);
  const std::string tile = std::string("MG01/back") + char('0' + quarter / 2) + char('0' + quarter % 2) + ".png";
  TDecodedImage picture;
  if (!DecodePicture(demo, tile, picture)) {
    ADD_FAILURE() << "cannot read " << tile;
    return {};
  }
  const TPixelPoint centre = MG01Maze::LightCentre(light);
  const int tileW = picture.width, tileH = picture.height;
  const int left = (quarter & 1) ? level.width / 2 : level.width / 2 - tileW;
  const int top = (quarter & 2) ? level.height / 2 : level.height / 2 - tileH;
  auto covered = [&](int x, int y) {
    if (level.keyBox.Contains({x, y}) || level.gateBox.Contains({x, y})) return true;
    for (int32_t r = 0; r < MG01Maze::kSize; ++r) {
      for (int32_t c = 0; c < MG01Maze::kSize; ++c) {
        if (!MG01Maze::IsFree({c, r})) continue;
        const TPixelPoint p = MG01Maze::CellCentre({c, r});
        if (std::abs(x - p.x) <= 24 && y >= p.y - 40 && y <= p.y + 22) return true;
      }
    }
    return false;
  };
  for (int radius = 0; radius <= 50; ++radius) {
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
        const int x = centre.x + dx, y = centre.y + dy;
        if (MG01Maze::IsFree(MG01Maze::PointToCell(x, y)) || covered(x, y)) continue;
        const std::string colour = ColourAt(picture, x - left, y - top);
        if (colour.empty()) continue;
        const std::string lit = LitHex(colour, level.lightAdd);
        const unsigned value = unsigned(std::stoul(lit, nullptr, 16));
        if ((value >> 16) + ((value >> 8) & 255) + (value & 255) < 150) continue;  // too dark to tell from the unlit hedge
        // Quiet: once the player is caught the lights stand still, and the
        // walk's next check leaves the rest of it out.
        return PixelWait(verb, kLongStepWaitMs, {x, y}, 24, lit);
      }
    }
  }
  ADD_FAILURE() << "no hedge to watch near the light " << light.column << "," << light.row;
  return {};
}

// The colour a field pixel shows when lit: its quarter's picture there,
// brighter by the level's lightAdd; empty when the picture has no opaque
// pixel there.
std::string LitColour(const DemoData& demo, const MazeLevel& level, int x, int y) {
  const int quarter = (x >= level.width / 2 ? 1 : 0) + (y >= level.height / 2 ? 2 : 0);
  const std::string tile = std::string("MG01/back") + char('0' + quarter / 2) + char('0' + quarter % 2) + ".png";
  TDecodedImage picture;
  if (!DecodePicture(demo, tile, picture)) {
    ADD_FAILURE() << "cannot read " << tile;
    return {};
  }
  const int left = (quarter & 1) ? level.width / 2 : level.width / 2 - picture.width;
  const int top = (quarter & 2) ? level.height / 2 : level.height / 2 - picture.height;
  const std::string colour = ColourAt(picture, x - left, y - top);
  return colour.empty() ? std::string() : LitHex(colour, level.lightAdd);
}

// The middle of a cell's path, where nobody stands: the lit colour there.
struct CellPixel {
  ScreenPoint at;
  std::string lit;
};
CellPixel MiddleOf(const DemoData& demo, const MazeLevel& level, const MG01Cell_t& cell) {
  const TPixelPoint centre = MG01Maze::CellCentre(cell);
  return {{centre.x, centre.y}, LitColour(demo, level, centre.x, centre.y)};
}

// One walk of the plan from the start. A step is left out once the lanterns
// caught the player in this walk (`caught` is the harness check for that):
// the lights stand still then, and the walk is played again after the lose
// message.
std::string Walk(const DemoData& demo, const MazeLevel& level, const std::vector<MazeStep>& plan,
                 const std::string& caught, bool tour) {
  std::vector<std::string> moves;
  for (const MazeStep& step : plan) {
    const TPixelPoint target = MG01Maze::CellCentre(step.target);
    std::string move = tour && &step == &plan[plan.size() / 2] ? TourShot("mg01-play") : std::string();
    // The pointer leaves the maze's middle, so it hides no lantern's light.
    moves.push_back(move + LitPixelWait(demo, level, step.light) + Click({target.x, target.y}, 0) + "move 417 10;");
  }
  // Each move guarded, counting the steps of the moves after it too.
  std::string tail;
  for (size_t i = moves.size(); i-- > 0;) {
    tail = moves[i] + tail;
    const int count = int(std::count(tail.begin(), tail.end(), ';'));
    tail = caught + "skipif " + std::to_string(count) + ";" + tail;
  }
  return tail;
}

TEST(ProgramMiniGamesPlayed, HedgeMazeIsWalkedToTheKeyAndTheGateOutOfTheLight) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  const MazeLevel level = ReadLevel(demo, 1);
  // A second to react: far more than the harness needs between seeing a light and clicking.
  const std::vector<MazeStep> plan = PlanMazeWalk(level.towers, level.key, 60);
  ASSERT_FALSE(plan.empty());

  // Should the player be caught all the same (a harness starved by a busy
  // machine), the game shows its lose message and starts the level again:
  // the message is confirmed and the plan walked again from the start.
  constexpr int kWalks = 3;
  const std::string caughtLine = "MG01Window: caught", againLine = "MG01Window: level 1 tried again";
  const ScreenButton ok = demo.DialogButton("scripts/infos.lua", "b_ok");
  std::string walks;
  for (int walk = kWalks - 1; walk >= 0; --walk) {
    const std::string caught =
        walk == 0 ? "haslog " + caughtLine + ";" : "haslogsince " + againLine + "|" + caughtLine + ";";
    const std::string again = walks.empty() ? std::string()
                                            : caught + IfCame(demo.PressOn("Infos", ok) + Logged(againLine) + walks);
    walks = Walk(demo, level, plan, caught, walk == 0) + again;
  }
  std::string steps = OpenFromMap(demo, "mg01", "MG01Window") + demo.Press(PaneButton(demo, "butstart"), 0) +
                      demo.Shown(PaneButton(demo, "butskip")) + TourShot("mg01-start") + walks;
  steps += "waitlog 60000 MG01Window: level 1 won;" + TourShot("mg01-won") + PressWinMessageOk(demo) + "quit";
  const ProgramResult result = sandbox.Play(data, steps, 900000);
  // Won by the walk: no skip, and after the last time the lanterns caught the player.
  const size_t lastCaught = result.log.rfind(caughtLine);
  const size_t won = result.log.find("MG01Window: level 1 won");
  EXPECT_NE(won, std::string::npos) << result.log << result.output;
  if (lastCaught != std::string::npos) {
    EXPECT_GT(won, lastCaught) << result.log;
  }
  ExpectWonWithStringTableText(result, "MG01Window", "minigameWinMsg1_1");
}

}  // namespace

namespace {

// The hedge maze started and skipped while its lanterns run on (they stand
// still once Skip's question shows). The player first waits at the start
// while the bottom-left lantern's light passes over the start's block (its
// third turn) and on to the corner (its fourth): the start is out of the
// light, so nobody is caught. Then the player walks into that corner, where
// the lanterns catch them sooner or later, as on a machine too slow to get
// through: the lose message is confirmed, the level starts again, and Skip
// and its question's Yes win it.
TEST(ProgramMiniGamesPlayed, HedgeMazeSparesThePlayerWaitingAtTheStartAndIsSkippedAfterACatch) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  const MazeLevel level = ReadLevel(demo, 1);
  const TPixelPoint corner = MG01Maze::CellCentre({1, 13});
  // Once: the light passes the start, then the walk into the corner is caught.
  const std::string caught = UnlessLogged(
      "MG01Window: caught", LitPixelWait(demo, level, {1, 3}, "waitpixel") +
                                LitPixelWait(demo, level, {0, 3}, "waitpixel") +
                                Click({corner.x, corner.y}, 0) + "move 417 10;" + Logged("MG01Window: caught at cell"));
  const std::string steps = OpenFromMap(demo, "mg01", "MG01Window") + demo.Press(PaneButton(demo, "butstart"), 0) +
                            SkipWhileItRuns(demo, "MG01Window", caught) + PressWinMessageOk(demo) + "quit";
  const ProgramResult result = sandbox.Play(data, steps);
  EXPECT_EQ(result.exitCode, 0) << result.output << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  // Never caught at the start; caught in the corner, shown the lose message,
  // tried again and won by the skip after it.
  EXPECT_EQ(result.log.find("MG01Window: caught at cell 6,13"), std::string::npos) << result.log;
  const size_t lost = result.log.find("MG01Window: caught at cell");
  const size_t again = result.log.find("MG01Window: level 1 tried again", lost);
  const size_t skipped = result.log.find("MG01Window: skipped", again);
  EXPECT_NE(lost, std::string::npos) << result.log;
  EXPECT_NE(again, std::string::npos) << result.log;
  EXPECT_NE(skipped, std::string::npos) << result.log;
  EXPECT_NE(result.log.find("MG01Window: level 1 won", skipped), std::string::npos) << result.log;
}

}  // namespace

namespace {

// What the lanterns catch is what they are seen to light, and a click far
// along the paths walks the walker all the way. The lanterns hold still in
// this run (their turns are stretched), so no step races them: the bottom-left
// lantern lights the block of columns 0 to 4 and rows 11 to 14 all along,
// the top-left one columns 0 to 4 and rows 0 to 2.
TEST(ProgramMiniGamesPlayed, HedgeMazeCatchesInTheDrawnLightAndWalksToAFarClick) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  ASSERT_EQ(StretchDataTimes(fs::path(data) / "assets" / "assets" / "minigame1_1.xml", "effTime", 1e6), 4);
  const DemoData demo(fs::path(data) / "assets");
  const MazeLevel level = ReadLevel(demo, 1);
  const ScreenButton ok = demo.DialogButton("scripts/infos.lua", "b_ok");
  auto clickCell = [](const MG01Cell_t& cell) {
    const TPixelPoint p = MG01Maze::CellCentre(cell);
    return Click({p.x, p.y}, 0) + "move 417 10;";
  };
  // A walk to the left is caught on its first step into the lit corner, at
  // (4, 13): a cell at the lit block's edge, far from where its light shines
  // brightest. Each cell of that block shows lit; the next one out does not.
  std::string steps = OpenFromMap(demo, "mg01", "MG01Window") + demo.Press(PaneButton(demo, "butstart"), 0) +
                      demo.Shown(PaneButton(demo, "butskip")) + clickCell({1, 13}) +
                      Logged("MG01Window: caught at cell 4,13") + demo.PressOn("Infos", ok) +
                      Logged("MG01Window: level 1 tried again") + Settled("MG01Window");
  for (const MG01Cell_t& cell : {MG01Cell_t{4, 13}, MG01Cell_t{1, 11}, MG01Cell_t{1, 13}, MG01Cell_t{4, 1}}) {
    const CellPixel pixel = MiddleOf(demo, level, cell);
    ASSERT_FALSE(pixel.lit.empty());
    steps += PixelWait("waitpixel", kScreenWaitMs, pixel.at, 12, pixel.lit);
  }
  const CellPixel dark = MiddleOf(demo, level, {5, 13});
  steps += PixelWait("gonepixel", kScreenWaitMs, dark.at, 12, dark.lit);
  steps += TourShot("mg01-lit");
  // Clicked far up the maze, the walker goes the whole shortest way, 20
  // cells round by the right, into the top-left light at (2, 2).
  steps += clickCell({2, 1}) + Logged("MG01Window: caught at cell 2,2") + "quit";
  const ProgramResult result = sandbox.Play(data, steps, 600000);
  EXPECT_EQ(result.exitCode, 0) << result.output << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_NE(result.log.find("MG01Window: caught at cell 2,2"), std::string::npos) << result.log;
  EXPECT_EQ(result.log.find("MG01Window: caught at cell 6,13"), std::string::npos) << result.log;
}

}  // namespace
