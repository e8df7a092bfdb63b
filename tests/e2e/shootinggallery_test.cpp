// The shooting gallery won in the real program by a player's shots: opened
// from the map and started, each stage is cleared by firing at the targets
// of one row as they come: the player waits until a target is seen at a
// spot of its row, then fires a few quick shots just ahead of it.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>

#include "tests/e2e/demoplay.h"
#include "tests/e2e/frame.h"
#include "tests/e2e/mapgames.h"
#include "tests/e2e/programrun.h"

namespace fs = std::filesystem;

namespace {

// The rows' targets, as the game places them: centre line, direction.
struct Row {
  int y;
  int direction;  // +1 to the right, -1 to the left
};
const Row kRows[2] = {{594, 1}, {405, -1}};

// The shots of one stage: until the stage is logged done, wait for a
// target at `seen`, then fire four quick shots 20 pixels ahead of it. The
// targets do not wait for the player: a burst that comes late misses, which
// costs nothing but another try, so a stage has tries to spare for a slow
// machine. A target looked for as the stage closes never comes: that look
// gives up quietly, and the stage's end is then in the log.
std::string ClearStage(int stage, const Row& row, int seenX, const std::string& targetColour, int attempts,
                       const std::string& onceOpen = {}) {
  const std::string done = "Shooter: stage " + std::to_string(stage) + " done";
  const ScreenPoint seen{seenX, row.y};
  const ScreenPoint aim{seenX + 20 * row.direction, row.y};
  // The sight goes away from the row after the shots, or it would hide the next target.
  const std::string burst = Click(aim, 0) + Click(aim, 0) + Click(aim, 0) + Click(aim, 0) + "move 417 160;";
  const std::string shot = PixelWait("trypixel", kScreenWaitMs, seen, 30, targetColour) + burst;
  const int perAttempt = 2 + int(std::count(shot.begin(), shot.end(), ';'));
  std::string steps = "waitlog 120000 Shooter: stage " + std::to_string(stage) + " open;" + onceOpen;
  for (int i = 0; i < attempts; ++i) {
    const int rest = (attempts - 1 - i) * perAttempt + perAttempt - 2;
    steps += "trylog 0 " + done + ";skipif " + std::to_string(rest) + ";" + shot;
  }
  return steps + "waitlog 120000 " + done + ";";
}

// Each stage's required score, from the game's data.
std::vector<int> RequiredScores(const DemoData& demo) {
  TiXmlDocument document;
  document.Parse(demo.Read("assets/shooter/shooter.xml").c_str());
  std::vector<int> required;
  const TiXmlElement* list = document.RootElement() ? document.RootElement()->FirstChildElement("BulletsNumber") : nullptr;
  for (const TiXmlElement* e = list ? list->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
    required.push_back(std::atoi(e->Attribute("score")));
  }
  return required;
}

TEST(ProgramMiniGamesPlayed, ShootingGalleryIsClearedStageByStageByShots) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  // The large target's red on its middle line, clear of the white centre.
  TDecodedImage target;
  ASSERT_TRUE(DecodePicture(demo, "shooter/targetlarge.png", target));
  const std::string red = ColourAt(target, target.width / 2 + 14, target.height / 2);
  ASSERT_FALSE(red.empty());
  // Each stage needs its score; the near row scores at least 10 a hit, the
  // middle row 30.
  const std::vector<int> required = RequiredScores(demo);
  ASSERT_EQ(required.size(), 3u);

  const std::string midPlay = sandbox.folder() / "stage1.ppm";
  // Three times the tries a stage needs when every other burst misses.
  auto tries = [](int score, int perHit) { return 3 * (2 * score / perHit + 4); };
  std::string steps = OpenFromMap(demo, "shooter", "Shooter") + demo.Press(PaneButton(demo, "butstart"), 0) +
                      ClearStage(0, kRows[0], 300, red, tries(required[0], 10)) +
                      ClearStage(1, kRows[1], 600, red, tries(required[1], 30), "shot " + midPlay + ";" + TourShot("shooter-play")) +
                      ClearStage(2, kRows[1], 600, red, tries(required[2], 30)) + "waitlog 60000 Shooter: won;" +
                      TourShot("shooter-won") + PressWinMessageOk(demo) + "quit";
  const ProgramResult result = sandbox.Play(data, steps, 900000);
  EXPECT_NE(result.log.find("Shooter: won"), std::string::npos) << result.log << result.output;
  ExpectWonWithStringTableText(result, "Shooter", "minigameShooterWinMsg");
  // While the horses run under it, the side pane shows only itself.
  const Frame frame = ReadFrame(midPlay);
  ASSERT_EQ(frame.width, 1024);
  for (int y = 380; y < 640; y += 4) {
    for (int x : {838, 846, 1010, 1018}) {
      const unsigned char* p = frame.At(x, y);
      EXPECT_NEAR(p[0], 0x3B, 3) << x << "," << y;
      EXPECT_NEAR(p[1], 0x2A, 3) << x << "," << y;
      EXPECT_NEAR(p[2], 0x1E, 3) << x << "," << y;
    }
  }
}

// A bare patch of the booth's sky: clear of the front picture (drawn at the
// top left and mirrored beside it), of the score, the rows and the prize.
struct Patch {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ScreenPoint Centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};
bool FindSkyPatch(const DemoData& demo, Patch& patch) {
  TDecodedImage front, prize;
  if (!DecodePicture(demo, "shooter/front.png", front) || !DecodePicture(demo, "shooter/teddy.png", prize)) return false;
  const int field = 2 * front.width;
  auto bare = [&](int x, int y) {
    const int fx = x < front.width ? x : field - 1 - x;
    if (fx >= 0 && fx < front.width && y < front.height && front.Pixel(fx, y)[3] != 0) return false;
    // The prize's picture, centred on 417, 330 (assets/shooter/shooter.xml).
    return std::abs(x - 417) > prize.width / 2 + 4 || std::abs(y - 330) > prize.height / 2 + 4;
  };
  constexpr int kSide = 12;
  for (int y = 60; y + kSide < 200; y += 4) {
    for (int x = 40; x + kSide < field - 40; x += 4) {
      bool all = true;
      for (int dy = 0; dy < kSide && all; ++dy)
        for (int dx = 0; dx < kSide && all; ++dx) all = bare(x + dx, y + dy);
      if (all) {
        patch = {x, y, x + kSide, y + kSide};
        return true;
      }
    }
  }
  return false;
}

// The stars that follow the sight after a hit end with the stage: the
// sight is left on a bare patch of sky before each stage ends (the pointer
// then rests on the pane, so the stars stay on the patch), and once the
// next stage, and at last the prize, is open the patch shows only the sky
// (by then perhaps under the win message's shade, which comes on the
// prize's own clock).
TEST(ProgramMiniGamesPlayed, ShootingGallerySparklesEndWithTheirStage) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  TDecodedImage target;
  ASSERT_TRUE(DecodePicture(demo, "shooter/targetlarge.png", target));
  const std::string red = ColourAt(target, target.width / 2 + 14, target.height / 2);
  ASSERT_FALSE(red.empty());
  Patch sky;
  ASSERT_TRUE(FindSkyPatch(demo, sky));
  const ScreenPoint pane = PaneButton(demo, "butstart").Centre();
  const std::string park = "move " + std::to_string(sky.Centre().x) + " " + std::to_string(sky.Centre().y) +
                           ";move " + std::to_string(pane.x) + " " + std::to_string(pane.y) + ";";
  const std::string bare = "waitunchanged 60000 sky 2;";
  const double through = ThroughTheShade(demo);
  ASSERT_GT(through, 0);
  const std::string bareOrShaded = "waitunchanged 60000 sky 2 " + std::to_string(through) + ";";

  std::string steps = OpenFromMap(demo, "shooter", "Shooter") + demo.Press(PaneButton(demo, "butstart"), 0) +
                      "seenlog 120000 Shooter: stage 0 open;mark sky " + std::to_string(sky.x0) + " " +
                      std::to_string(sky.y0) + " " + std::to_string(sky.x1) + " " + std::to_string(sky.y1) + ";";
  const std::vector<int> required = RequiredScores(demo);
  ASSERT_EQ(required.size(), 3u);
  steps += ClearStage(0, kRows[0], 300, red, 2 * required[0] / 10 + 4) + park +
           "seenlog 120000 Shooter: stage 1 open;" + bare;
  steps += ClearStage(1, kRows[1], 600, red, 2 * required[1] / 30 + 4) + park +
           "seenlog 120000 Shooter: stage 2 open;" + bare;
  steps += ClearStage(2, kRows[1], 600, red, 2 * required[2] / 30 + 4) + park +
           "waitlog 120000 Shooter: prize shown;" + bareOrShaded + "waitlog 60000 Shooter: won;" + PressWinMessageOk(demo) +
           "quit";
  const ProgramResult result = sandbox.Play(data, steps, 900000);
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_EQ(result.output.find("was not taken"), std::string::npos) << result.output;
  ExpectWonWithStringTableText(result, "Shooter", "minigameShooterWinMsg");
}

}  // namespace

namespace {

// The stars follow the sight: after the stage's first hit, whose stars are
// then on, the sight goes to a bare patch of sky far above the rows and the
// pointer on to the pane, and the stars glitter on that patch, where nothing
// was hit.
TEST(ProgramMiniGamesPlayed, ShootingGalleryStarsFollowTheSightAfterAHit) {
  ProgramSandbox sandbox;
  const DemoData built(fs::path(QX_BINARY_DIR) / "demo" / "assets");
  const std::string data = sandbox.LinkDemoData(built.Read("scripts/mainloop.lua"));
  const DemoData demo(fs::path(data) / "assets");
  TDecodedImage target;
  ASSERT_TRUE(DecodePicture(demo, "shooter/targetlarge.png", target));
  const std::string red = ColourAt(target, target.width / 2 + 14, target.height / 2);
  ASSERT_FALSE(red.empty());
  Patch sky;
  ASSERT_TRUE(FindSkyPatch(demo, sky));
  const ScreenPoint pane = PaneButton(demo, "butstart").Centre();
  const std::string park = "move " + std::to_string(sky.Centre().x) + " " + std::to_string(sky.Centre().y) +
                           ";move " + std::to_string(pane.x) + " " + std::to_string(pane.y) + ";";
  const Row& row = kRows[0];
  const ScreenPoint seen{300, row.y}, aim{seen.x + 20 * row.direction, row.y};
  // One shot at a time, each after a frame that shows the shots before it
  // taken, until one hits.
  const std::string shot = Click(aim, 0) + park;
  std::string steps = OpenFromMap(demo, "shooter", "Shooter") + demo.Press(PaneButton(demo, "butstart"), 0) +
                      "seenlog 120000 Shooter: stage 0 open;mark sky " + std::to_string(sky.x0) + " " +
                      std::to_string(sky.y0) + " " + std::to_string(sky.x1) + " " + std::to_string(sky.y1) + ";";
  for (int i = 0; i < 40; ++i) {
    steps += PixelWait("trypixel", kScreenWaitMs, seen, 30, red) + "trylog 0 Shooter: hit;skipif " +
             std::to_string(std::count(shot.begin(), shot.end(), ';')) + ";" + shot;
  }
  steps += Logged("Shooter: hit for") + Changed("sky", 8) + TourShot("shooter-stars") + "quit";
  const ProgramResult result = sandbox.Play(data, steps, 600000);
  EXPECT_EQ(result.exitCode, 0) << result.output << result.log;
  EXPECT_EQ(result.output.find("timed out"), std::string::npos) << result.output << result.log;
  EXPECT_NE(result.log.find("Shooter: hit for"), std::string::npos) << result.log;
}

}  // namespace
