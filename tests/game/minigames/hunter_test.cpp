/*
 * Tests THunter, the shooting-gallery minigame. The fixture writes a shooter.xml built by
 * ShooterXml, gives every texture it names a fixed size, and creates and initialises the game with
 * a fixed seed. Tests then drive the game by advancing time 15 ms per Update and by clicking,
 * moving the mouse, pressing buttons and answering prompts. They check the score table, the
 * curtain and pause states, waves and rifle frames, the out-of-bullets prompt, padding of a
 * missing config, skipping, the hit effects and a full play through three stages.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/graphics/sprite.h"
#include "core/particles/luaparticlesystem.h"
#include "core/script/script.h"
#include "game/minigames/fxsprite.h"
#include "game/minigames/hunter.h"
#include "lua/lua.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

// Large targets in rows 0, 1 and 2 score 10, 30 and 50, and a small target scores 10 more. Any hit
// on the "other" animal scores -20, whatever the target size.
TEST(HunterScore, SmallTargetsAndFarRowsScoreMore) {
  struct Case {
    int32_t row;
    bool small, other;
    int32_t points;
  };
  const Case cases[] = {{0, false, false, 10}, {0, true, false, 20}, {1, false, false, 30}, {1, true, false, 40},
                        {2, false, false, 50}, {2, true, false, 60}, {2, true, true, -20},  {2, false, true, -20}};
  for (const Case& c : cases) EXPECT_EQ(THunter::HitScore(c.row, c.small, c.other), c.points) << c.row;
}

// Every attribute the game reads is present, though many are empty. The bullets element is spliced
// in so that each test can choose its stages. Three rows are given in DucksSpeed.
std::string ShooterXml(const std::string& bullets) {
  return "<Main><Common GenderLettersImg='' strPanelText=''/>"
         "<Settings select='' happy_end='' shoot='' nothappy_end='' aftershoot='' gamecomplite='' cursor='' "
         "font4scores='' fontcolorR='255' fontcolorG='255' fontcolorB='255' fontcolorA='255' sourcefolder='shooter/'/>"
         "<Teddy name='teddy' x='400' y='300'/><Front name='front'/><Blinds><b name='blind'/></Blinds>" +
         bullets +
         "<DucksSpeed><s v='5'/><s v='5'/><s v='5'/></DucksSpeed>"
         "<SeaWavesSpeed elipse_a='70' elipse_b='30' angle='10'/><ShadowExit texture='pics/exit'/></Main>";
}
// The tests treat s as the score a stage needs. A small hit in row 0, 1 or 2 scores 20, 40 or 60,
// which is at least 20, 30 or 50 respectively.
const char* const kStages = "<BulletsNumber><b n='10' s='20'/><b n='10' s='30'/><b n='10' s='50'/></BulletsNumber>";

class HunterTest : public MiniGameTest {
 protected:
  // Every texture the config names under the shooter/ folder gets a fixed size, and the asset
  // folder is created so MakeHunter can write the config into it.
  HunterTest() {
    tutorShown = false;
    shelf.Add("shooter/front", 417, 200);
    shelf.Add("shooter/blind", 300, 700);
    shelf.Add("shooter/teddy", 100, 100);
    for (const char* name : {"shooter/duck", "shooter/duck1", "shooter/other", "shooter/duck_dead",
                             "shooter/duck_dead1", "shooter/other_dead"}) {
      shelf.Add(name, 100, 80);
    }
    shelf.Add("shooter/targetlarge", 60, 60);
    shelf.Add("shooter/targetsmall", 20, 20);
    std::filesystem::create_directories(dir / "assets/shooter");
  }
  // The game is destroyed before the base fixture tears down.
  void TearDown() override {
    hunter.reset();
    MiniGameTest::TearDown();
  }
  // Swapping single quotes for double quotes lets the config strings above stay unescaped. A fixed
  // seed makes the game's random choices repeat from run to run. With start false, the curtains
  // stay shut until a test presses butstart itself.
  THunter& MakeHunter(std::string xml, bool start = true) {
    for (char& c : xml) {
      if (c == '\'') c = '"';
    }
    WriteFile("assets/shooter/shooter.xml", xml);
    hunter = std::make_unique<THunter>();
    hunter->SetHitThreshold(-1);
    hunter->SeedRandom(3);
    hunter->Init(MapStyle{{"XML_location", std::string("assets/shooter/shooter.xml")}});
    hunter->PostInit(MapStyle{});
    current = hunter.get();
    if (start) Press("butstart");
    return *hunter;
  }
  // Each step advances 15 ms and then calls Update. The loop stops quietly at the limit, so
  // callers assert on the state afterwards.
  int RunUntil(const std::function<bool()>& done, int limit = 3000) {
    int updates = 0;
    while (!done() && updates < limit) {
      Advance(15);
      hunter->Update();
      ++updates;
    }
    return updates;
  }
  // The first animal of the row whose small target is inside the field.
  TPixelPoint SmallTargetInView(int32_t row, bool small = true) {
    for (int32_t i = 0; i < THunter::kPerRow; ++i) {
      TAnimal& a = hunter->GetAnimal(row, i);
      const TVec3& p = a.GetSmallTarget()->params.transform.row[2];
      if (p.x > 50 && p.x < 700 && a.GetSmallTarget()->IsVisible()) {
        return {int32_t(p.x) + (small ? 0 : 22 * (row == 0 ? 1 : 0) + 12), int32_t(p.y)};
      }
    }
    RunUntil([&] { return false; }, 10);
    return SmallTargetInView(row, small);
  }
  // A click is a press and a release at the same point.
  void Click(const TPixelPoint& p) {
    hunter->OnMouseDown(p);
    hunter->OnMouseUp(p);
  }

  std::unique_ptr<THunter> hunter;
};

// The bullet count starts at 10000000 and is not spent while the curtains are shut. A click at x
// 900 lies beyond the 834-wide field. After a pause, the mouse-down does not shoot and the release
// ends the pause, so only the next click spends a bullet.
TEST_F(HunterTest, CurtainsOpenOnStartAndOnlyThenShotsCount) {
  THunter& h = MakeHunter(ShooterXml(kStages), false);
  EXPECT_EQ(h.GetFieldWidth(), 834);
  EXPECT_TRUE(h.IsCurtainShut());
  Click({300, 594});
  EXPECT_EQ(h.GetBulletsLeft(), 10000000);
  Press("butstart");
  EXPECT_TRUE(h.IsOpening());
  RunUntil([&] { return h.IsRunning(); });
  EXPECT_FALSE(h.IsCurtainShut());
  // A click on the pane is never a shot.
  Click({900, 300});
  EXPECT_EQ(h.GetBulletsLeft(), 10000000);
  // Nor is the click that ends a pause.
  SetAppActive(false);
  h.Update();
  ASSERT_TRUE(h.IsPaused());
  SetAppActive(true);
  h.OnMouseDown({300, 594});
  EXPECT_EQ(h.GetBulletsLeft(), 10000000);
  h.OnMouseUp({300, 594});  // ends the pause
  Click({5, 5});
  EXPECT_EQ(h.GetBulletsLeft(), 10000000 - 1);
}

// The first click kills a row-0 animal through its small target for 20 points. Its targets are
// then hidden, so the same spot scores nothing more. A large-target hit 25 px right of the next
// small target adds 10, leaving two animals dead in row 0.
TEST_F(HunterTest, HitsKillScoreAndHideTheTargets) {
  THunter& h = MakeHunter(ShooterXml("<BulletsNumber><b n='1' s='100'/><b n='1' s='100'/><b n='1' s='100'/></BulletsNumber>"));
  RunUntil([&] { return h.IsRunning(); });
  const TPixelPoint small = SmallTargetInView(0);
  Click(small);
  EXPECT_EQ(h.GetScore(), 20);
  // The same place again: the dead animal's targets are hidden.
  Click(small);
  EXPECT_EQ(h.GetScore(), 20);
  const TPixelPoint large = SmallTargetInView(0);
  Click({large.x + 25, large.y});
  EXPECT_EQ(h.GetScore(), 30);
  int32_t dead = 0;
  for (int32_t i = 0; i < THunter::kPerRow; ++i) dead += h.GetAnimal(0, i).IsDead() ? 1 : 0;
  EXPECT_EQ(dead, 2);
}

TEST_F(HunterTest, WavesRifleAndEllipse) {
  THunter& h = MakeHunter(ShooterXml(kStages));
  std::vector<float> angles;
  for (int i = 0; i < 36; ++i) {
    Advance(15);
    h.Update();
    angles.push_back(h.GetWaveAngle());
  }
  EXPECT_FLOAT_EQ(angles[33], 340);
  EXPECT_FLOAT_EQ(angles[34], 0);
  // Columns of (834 - 200) / 17 pixels from x 100.
  struct Case {
    int32_t x, frame;
  };
  const Case cases[] = {{50, 0}, {100, 1}, {137, 1}, {138, 2}, {690, 16}, {800, 16}};
  for (const Case& c : cases) {
    h.OnMouseMove({c.x, 300});
    EXPECT_EQ(h.GetRifleFrame(), c.frame) << c.x;
  }
  h.OnMouseMove({120, 300});
  const int32_t x = h.GetRifleX();
  h.OnMouseMove({800, 300});  // beyond the last column
  EXPECT_EQ(h.GetRifleFrame(), 1);
  EXPECT_EQ(h.GetRifleX(), x);
  const TPixelPoint p = h.EllipsePoint(90, 100, 200);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 230);
}

// A miss with the last bullet closes the curtains and then asks YesNo. Answer 1 restarts at stage
// 0 with 10000000 bullets, a score of 0 and the curtains opening. Answer 2 finishes the game and
// leads to the win message.
TEST_F(HunterTest, OutOfBulletsAsksToTryAgain) {
  struct Case {
    int32_t answer;
    bool finished;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}}) {
    THunter& h = MakeHunter(ShooterXml(kStages));
    RunUntil([&] { return h.IsRunning(); });
    h.SetBulletsLeft(1);
    Click({5, 100});  // a miss with the last bullet
    EXPECT_TRUE(h.IsClosing());
    RunUntil([&] { return h.IsTryAgainPending(); });
    ASSERT_TRUE(h.IsTryAgainPending());
    EXPECT_FALSE(h.IsRunning());
    Answer("YesNo", c.answer);
    EXPECT_EQ(h.IsFinished(), c.finished);
    if (c.finished) {
      RunUntil([&] { return Has("win minigameShooterWinMsg"); });
      EXPECT_TRUE(Has("win minigameShooterWinMsg"));
    } else {
      EXPECT_EQ(h.GetBulletsLeft(), 10000000);
      EXPECT_EQ(h.GetScore(), 0);
      EXPECT_TRUE(h.IsOpening());
      RunUntil([&] { return h.IsRunning(); });
      EXPECT_EQ(h.GetStage(), 0);
    }
  }
}

// Missing stage and row entries are logged, and the required score falls back to 100. The game
// still opens its curtains and draws.
TEST_F(HunterTest, MissingStagesAndRowsAreLoggedAndPadded) {
  LogCapture log;
  THunter& h = MakeHunter("<Main><Settings/></Main>");
  EXPECT_TRUE(log.Contains("\"BulletsNumber\" needs three stages"));
  EXPECT_TRUE(log.Contains("\"DucksSpeed\" needs three rows"));
  EXPECT_EQ(h.GetRequiredScore(), 100);
  RunUntil([&] { return h.IsRunning(); }, 200);
  h.Draw();
}

// Once the skip is confirmed, the win message appears. The update after it emits the location
// event carrying the ShadowExit texture.
TEST_F(HunterTest, SkipFinishesThroughTheWinMessage) {
  THunter& h = MakeHunter(ShooterXml(kStages));
  Press("butskip");
  Answer("YesNo", 1);
  RunUntil([&] { return Has("win minigameShooterWinMsg"); });
  ASSERT_TRUE(Has("win minigameShooterWinMsg"));
  Advance(15);
  h.Update();
  EXPECT_EQ(events.back(), "location Shooter [pics/exit]");
}

// Whether the effect's script spawns its sparkles at the sight.
bool StarsOn(const TFxSprite& effect) {
  // Reads gStarsActive with lua_toboolean, so a nil or false global, or an effect without a
  // script, counts as off.
  TScript* script = effect.GetSystem()->GetScript();
  if (!script) return false;
  qxlua::lua_State* L = script->GetState();
  qxlua::lua_getglobal(L, "gStarsActive");
  const bool on = qxlua::lua_toboolean(L, -1) != 0;
  qxlua::lua_pop(L, 1);
  return on;
}

// The 20-point hit lights the effect at index 2. Closing the curtains turns every effect's
// sparkles off, and the first 20-point hit of stage 1 lights them again.
TEST_F(HunterTest, TheSparklesOfAStageEndWithIt) {
  THunter& h = MakeHunter(ShooterXml(kStages));
  RunUntil([&] { return h.IsRunning(); });
  Click(SmallTargetInView(0));
  ASSERT_TRUE(h.IsStageDone());
  // The hit lit its value's sparkles; they stay while the curtains close.
  EXPECT_TRUE(StarsOn(*h.GetEffects()[2]));
  RunUntil([&] { return !h.IsClosing(); });
  ASSERT_TRUE(h.IsCurtainShut());
  for (const auto& effect : h.GetEffects()) EXPECT_FALSE(StarsOn(*effect));
  // The next stage's first hit of that value lights them again.
  RunUntil([&] { return h.IsRunning(); });
  ASSERT_EQ(h.GetStage(), 1);
  Click(SmallTargetInView(0));
  EXPECT_EQ(h.GetScore(), 20);
  EXPECT_TRUE(StarsOn(*h.GetEffects()[2]));
}

// A hit's effect stays where the target was hit: its sparkles do not trail
// the sight afterwards.
TEST_F(HunterTest, AHitsEffectStaysWhereTheTargetWasHit) {
  // After the hit, the sight is moved to two other points. The effect's translation still equals
  // the hit point after each update.
  THunter& h = MakeHunter(ShooterXml(kStages));
  RunUntil([&] { return h.IsRunning(); });
  const TPixelPoint hit = SmallTargetInView(0);
  Click(hit);
  ASSERT_EQ(h.GetScore(), 20);
  for (const TPixelPoint& p : {TPixelPoint{100, 120}, TPixelPoint{600, 300}}) {
    h.OnMouseMove(p);
    h.Update();
    const TVec3& at = h.GetEffects()[2]->params.transform.row[2];
    EXPECT_FLOAT_EQ(at.x, float(hit.x));
    EXPECT_FLOAT_EQ(at.y, float(hit.y));
  }
}

// Each stage is won by one small hit in the row matching the stage number, worth 20, 40 and 60
// against the 20, 30 and 50 needed. If the score is still 0 after a stage-2 click, the test clicks
// the next target as well. After the third stage, the prize shows with the skip button hidden, and
// the win message is followed by the exit location event.
TEST_F(HunterTest, PlayedThroughThreeStagesToThePrize) {
  THunter& h = MakeHunter(ShooterXml(kStages));
  for (int32_t stage = 0; stage < 3; ++stage) {
    RunUntil([&] { return h.IsRunning(); });
    ASSERT_EQ(h.GetStage(), stage);
    // One small target of the newest row reaches the stage's score.
    const TPixelPoint target = SmallTargetInView(stage);
    Click(target);
    if (stage == 2 && h.GetScore() == 0) {
      // The penalty animal: take the next one.
      Click(SmallTargetInView(stage));
    }
    EXPECT_TRUE(h.IsStageDone()) << stage;
    h.Draw();
    RunUntil([&] { return !h.IsClosing(); });
    EXPECT_TRUE(h.IsCurtainShut());
  }
  RunUntil([&] { return h.IsPrizeShown() && !h.IsOpening(); });
  EXPECT_FALSE(h.GetSkipButton()->IsVisible());
  RunUntil([&] { return Has("win minigameShooterWinMsg"); }, 1000);
  ASSERT_TRUE(Has("win minigameShooterWinMsg"));
  Advance(15);
  h.Update();
  EXPECT_EQ(events.back(), "location Shooter [pics/exit]");
}

}  // namespace
