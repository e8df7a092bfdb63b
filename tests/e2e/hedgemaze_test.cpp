// The hedge maze played in the real program as a person plays it: opened
// from the map and started, then led by clicks that a person decides from
// the frame just drawn (which blocks are lit, where the walker stands,
// whether the key still lies there), a second and a half after seeing it
// and never within a second of the last. The lanterns do not wait for the
// player: a player they catch is shown the lose message, and the tests play
// that too.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <tuple>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/livesteps.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/mazewalker.h"
#include "tests/e2e/programrun.h"
#include "tests/game/minigames/mazeperson.h"

namespace fs = std::filesystem;

namespace {

// What a player sees of a level: its key and gate pictures (their places
// and boxes around them that the walker may cover), not its lanterns' times.
struct MazeLevel {
  MG01Cell_t key;
  TPixelPoint keyAt, gateAt;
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
  auto at = [&](const char* element) {
    int x = 0, y = 0;
    std::sscanf(root->FirstChildElement(element)->Attribute("pos"), "%d,%d", &x, &y);
    return TPixelPoint{x, y};
  };
  out.keyAt = at("KeyPict");
  out.gateAt = at("GatePict");
  out.keyBox = TPixelRect(out.keyAt.x - 60, out.keyAt.y - 60, out.keyAt.x + 60, out.keyAt.y + 60);
  out.gateBox = TPixelRect(out.gateAt.x - 60, out.gateAt.y - 60, out.gateAt.x + 60, out.gateAt.y + 60);
  out.key = MG01Maze::PointToCell(out.keyAt.x, out.keyAt.y);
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

// What a person sees of the maze in a frame: the lit blocks, where the
// walker stands and whether the key still lies there.
class MazeEyes {
 public:
  MazeEyes(const DemoData& demo, const MazeLevel& level) : demo_(demo), level_(level), walker_(demo) {
    for (auto [name, at, box] :
         {std::tuple{"mg01/key.png", level.keyAt, &key_}, {"mg01/gate.png", level.gateAt, &gate_}}) {
      TDecodedImage picture;
      EXPECT_TRUE(DecodePicture(demo, name, picture)) << name;
      *box = TPixelRect(at.x, at.y, at.x + picture.width, at.y + picture.height);
    }
  }

  // The lattice point of each quarter's lit block: the one whose paths show
  // bright, the others dark. A quarter that shows none or several (a
  // message's shade over the field) is left out.
  std::vector<MG01Cell_t> Lit(const Frame& frame) const {
    std::vector<MG01Cell_t> lit;
    for (int q = 0; q < 4; ++q) {
      int brightest = -1, others = 0;
      MG01Cell_t point;
      for (int k = 0; k < 4; ++k) {
        const MG01Cell_t block{2 * (q % 2) + k % 2, 2 * (q / 2) + k / 2};
        const int shown = PathBrightness(frame, block);
        if (shown > brightest) {
          others = std::max(others, brightest);
          brightest = shown;
          point = block;
        } else {
          others = std::max(others, shown);
        }
      }
      if (brightest > kLitPath && others < kDarkPath) lit.push_back(point);
    }
    return lit;
  }

  // Where the walker stands; none when he is not seen.
  std::optional<MG01Cell_t> Walker(const Frame& frame) const {
    int left = frame.width, right = -1, bottom = -1, count = 0;
    for (int y = 0; y < std::min(frame.height, level_.height); ++y) {
      for (int x = 0; x < std::min(frame.width, level_.width); ++x) {
        const unsigned char* p = frame.At(x, y);
        if (!WalkerCoat(p[0], p[1], p[2])) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
        ++count;
      }
    }
    if (count < 20) return std::nullopt;
    return MazePerson::NearestFreeCell({(left + right) / 2, int(walker_.PointY(bottom))});
  }

  bool KeyShown(const Frame& frame) const {
    const ScreenButton key{key_.left, key_.top, key_.right - key_.left, key_.bottom - key_.top, {"mg01/key.png"}};
    return demo_.ShownShare(frame, key) > 0.5;
  }

 private:
  // Mean brightness (0-255) above which a block's sand shows lit, and below
  // which it shows dark.
  static constexpr int kLitPath = 150, kDarkPath = 120;

  // The median brightness of a block's paths, away from the key's and the
  // gate's pictures.
  int PathBrightness(const Frame& frame, const MG01Cell_t& block) const {
    std::vector<int> samples;
    const TPixelRect area = MG01Maze::BlockRect(block);
    for (int y = area.top + 2; y < std::min(area.bottom, frame.height); y += 4) {
      for (int x = area.left + 2; x < std::min({area.right, frame.width, level_.width}); x += 4) {
        // Well inside a free cell: the hedges' dark edges lie outside.
        bool inside = true;
        for (int d : {-5, 5}) {
          inside = inside && MG01Maze::IsFree(MG01Maze::PointToCell(x + d, y)) &&
                   MG01Maze::IsFree(MG01Maze::PointToCell(x, y + d));
        }
        if (!inside || key_.Contains({x, y}) || gate_.Contains({x, y})) continue;
        const unsigned char* p = frame.At(x, y);
        samples.push_back((int(p[0]) + p[1] + p[2]) / 3);
      }
    }
    if (samples.empty()) return 0;
    std::nth_element(samples.begin(), samples.begin() + long(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
  }

  const DemoData& demo_;
  const MazeLevel& level_;
  const WalkerPicture walker_;
  TPixelRect key_, gate_;  // where their pictures lie
};

// How a person's hands follow his eyes: a click comes a second and a half
// after the frame he decided it on, and never within a second of his last.
constexpr auto kReaction = std::chrono::milliseconds(1500);
constexpr auto kBetweenClicks = std::chrono::seconds(1);

// The pointer goes back to rest on the side pane, off the field.
std::string Rest() { return "move 930 400;"; }

struct MazePlay {
  bool won = false;
  int catches = 0;
};

// Plays the started maze as a person: each look at the frame just drawn
// decides the next click. A lose message is confirmed with its OK and the
// try goes on from the start; the play ends when the win message shows or
// the player was caught `tries` times. For the screenshot tour, the frame in
// which the key is first seen taken is kept.
MazePlay PlayAsAPerson(LiveSteps& live, const DemoData& demo, const MazeLevel& level, int tries) {
  using Time = std::chrono::steady_clock;
  const MazeEyes eyes(demo, level);
  const MazePerson person(level.key);
  const ScreenButton lost = demo.DialogButton("scripts/infos.lua", "b_ok");
  const ScreenButton won = demo.WindowButton("scripts/infominigamewin.lua", "ok");
  MazePlay play;
  std::optional<MG01Cell_t> heading;
  Time::time_point lastClick = Time::now() - kBetweenClicks;
  bool keyShot = false;
  for (;;) {
    const Frame frame = live.Look("the maze, its lose message or its win message");
    const Time::time_point seen = Time::now();
    if (frame.width == 0) return play;
    if (demo.ShownShare(frame, won) > 0.8) {
      play.won = true;
      return play;
    }
    if (demo.ShownShare(frame, lost) > 0.8) {
      if (++play.catches >= tries) return play;
      live.Send(Click(lost.Centre()) + Rest());
      for (;;) {
        const Frame after = live.Look("the lose message gone");
        if (after.width == 0) return play;
        if (demo.ShownShare(after, lost) < 0.2) break;
      }
      heading.reset();
      continue;
    }
    const std::vector<MG01Cell_t> lit = eyes.Lit(frame);
    const std::optional<MG01Cell_t> walker = eyes.Walker(frame);
    const bool keyTaken = !eyes.KeyShown(frame);
    if (keyTaken && !keyShot) {
      live.Send(TourShot("mg01-play"));
      keyShot = true;
    }
    std::optional<MG01Cell_t> next;
    if (lit.size() == 4 && walker) next = person.Decide(lit, *walker, keyTaken);
    if (!next || (heading && *heading == *next) || *next == *walker) {
      // He keeps watching, a glance every tenth of a second.
      std::this_thread::sleep_until(seen + std::chrono::milliseconds(100));
      continue;
    }
    std::this_thread::sleep_until(std::max(seen + kReaction, lastClick + kBetweenClicks));
    const TPixelPoint target = MG01Maze::CellCentre(*next);
    live.Send(Click({target.x, target.y}) + Rest());
    heading = next;
    lastClick = Time::now();
  }
}

TEST(ProgramMiniGamesPlayed, HedgeMazeIsWonByAPersonWhoWatchesTheLight) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  const MazeLevel level = ReadLevel(demo, 1);
  // A few tries: caught three times at most before the win.
  constexpr int kTries = 4;
  LiveSteps live(sandbox);
  ProgramRun run;
  run.commandLine = "-wd=" + data;
  run.events = OpenFromMap(demo, "mg01", "MG01Window") + live.Follow() + "quit";
  run.timeoutMs = kRunCeilingMs;
  const int pid = sandbox.Start(run);
  ASSERT_GT(pid, 0);
  live.Watch(pid);
  live.Send(demo.Press(PaneButton(demo, "butstart"), 0) + demo.Shown(PaneButton(demo, "butskip")) + Rest() +
            TourShot("mg01-start"));
  const MazePlay play = PlayAsAPerson(live, demo, level, kTries);
  if (play.won) live.Send(Logged("MG01Window: level 1 won") + TourShot("mg01-won") + PressWinMessageOk(demo));
  live.End();
  const ProgramResult result = sandbox.Finish(pid, run);
  EXPECT_TRUE(play.won) << "caught " << play.catches << " times without a win\n" << result.log << result.output;
  // Won by the walk: no skip, and after the last time the lanterns caught the player.
  const size_t lastCaught = result.log.rfind("MG01Window: caught");
  const size_t wonAt = result.log.find("MG01Window: level 1 won");
  EXPECT_NE(wonAt, std::string::npos) << result.log << result.output;
  if (lastCaught != std::string::npos) {
    EXPECT_GT(wonAt, lastCaught) << result.log;
  }
  ExpectWonWithStringTableText(result, "MG01Window", "minigameWinMsg1_1");
}

}  // namespace

namespace {

// The hedge maze started and skipped while its lanterns run on (they stand
// still once Skip's question shows). The lanterns turn from the moment the
// maze opens: Start is pressed while the bottom-left one lights the start's
// block, and it sets them back as the level loads them, so the start's block
// is dark as the try begins. The player waits there, and the light comes
// round onto that block and catches them where they stand, as on a machine
// too slow to get away. The lose message is confirmed, the level starts
// again, and Skip and its question's Yes win it.
TEST(ProgramMiniGamesPlayed, HedgeMazeCatchesThePlayerWaitingAtTheStartAndIsSkippedAfterIt) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  const MazeLevel level = ReadLevel(demo, 1);
  const ScreenButton start = PaneButton(demo, "butstart");
  // The start's block: columns 5 to 7, rows 11 to 14.
  const MG01Cell_t startLight{1, 3};
  ASSERT_TRUE(MG01Maze::BlockHolds(startLight, MazePerson::kStart));
  const std::string caught =
      UnlessLogged("MG01Window: caught", Logged("MG01Window: caught at cell 6,13") + TourShot("mg01-caught-at-start"));
  const std::string steps = OpenFromMap(demo, "mg01", "MG01Window") + demo.Shown(start) +
                            LitPixelWait(demo, level, startLight, "waitpixel") + Click(start.Centre()) +
                            LitPixelWait(demo, level, startLight, "gonepixel") +
                            SkipWhileItRuns(demo, "MG01Window", caught) + PressWinMessageOk(demo) + "quit";
  const ProgramResult result = sandbox.Play(data, steps);
  EXPECT_EQ(result.exitCode, 0) << result.output << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  // Caught at the start, shown the lose message, tried again and won by the
  // skip after it.
  const size_t lost = result.log.find("MG01Window: caught at cell");
  const size_t again = result.log.find("MG01Window: level 1 tried again", lost);
  const size_t skipped = result.log.find("MG01Window: skipped", again);
  EXPECT_EQ(lost, result.log.find("MG01Window: caught at cell 6,13")) << result.log;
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
