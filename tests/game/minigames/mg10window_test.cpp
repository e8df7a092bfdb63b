#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/minigames/mg10window.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

const char* const kMG10Common =
    "<Common back='mg10/back' TL_G='mg10/lv' TL_G_O='mg10/lvo' TL_S='mg10/lh' TL_S_O='mg10/lho'"
    " TL_rect='-30,-30,60,60' TL_Mouserect='-25,-25,50,50' TL_pictdxdy='0,-40'"
    " CarRed='mg10/red' CarBlack='mg10/black' CarSh='mg10/shadow' CarShsh='4'"
    " CarRotSpeed='3' CarSpeed='80' mainCursor='cur/field' secondCursor='cur/other'"
    " DisapearTime='1' NeedDrawRects='1' strPanelText='mg10panel'/>";

// The red car drives right towards a light that stops it, then on to a
// junction that turns it up to the finish. A black car crosses the first
// junction upwards; another stands parked.
const char* const kNetwork =
    "<Switch pos='300,400' state='1' stateFin='0'/>"
    "<Switch pos='560,400' rotAdd='-1' state='0' stateFin='0'/>"
    "<Switch pos='560,150' fin='1' viz='0' state='1'/>"
    "<Car type='red' pos='60,400' angle='0'/>"
    "<Car type='black' pos='300,760' angle='270'/>"
    "<Car type='black' pos='700,650' angle='0' stopped='1'/>";

std::string MG10LevelXml(const std::string& common, const std::string& network) {
  return "<level>" + common + network + "<ShadowExit texture='pics/exit'/></level>";
}

class MG10WindowTest : public GameWindowTest<TMG10Window> {
 protected:
  MG10WindowTest() {
    shelf.Add("mg10/back", 834, 768);
    for (const char* name : {"mg10/lv", "mg10/lvo", "mg10/lh", "mg10/lho", "cur/field", "cur/other"}) {
      shelf.Add(name, 30, 30);
    }
    shelf.Add("mg10/red", 40, 20);
    shelf.Add("mg10/black", 40, 20);
    shelf.Add("mg10/shadow", 40, 20);
    tutorShown = false;
  }
  TMG10Window& Open(const std::string& level) { return OpenLevel("assets/minigame10_1.xml", level); }
  const TrafficCar_t& Red() { return *window->GetSim().FindRedCar(); }
};

TEST_F(MG10WindowTest, TheLevelFileBuildsJunctionsAndCarsWithTheirDefaults) {
  TMG10Window& w = Open(MG10LevelXml(kMG10Common, kNetwork));
  EXPECT_TRUE(w.IsLevelValid());
  EXPECT_TRUE(w.IsStarted());  // no start button to wait for
  const TrafficSim_t& sim = w.GetSim();
  ASSERT_EQ(sim.switches.size(), 3u);
  ASSERT_EQ(sim.cars.size(), 3u);
  EXPECT_EQ(sim.switches[0].rect, TPixelRect(270, 370, 330, 430));
  EXPECT_EQ(sim.switches[0].clickArea, TPixelRect(275, 375, 325, 425));
  EXPECT_EQ(sim.switches[0].finalState, 0);
  EXPECT_EQ(sim.switches[2].finalState, 2);
  EXPECT_FALSE(sim.switches[2].visible);
  EXPECT_TRUE(sim.switches[2].finish);
  EXPECT_EQ(sim.switches[1].turn, -1);
  EXPECT_TRUE(sim.cars[0].IsRed());
  EXPECT_EQ(sim.cars[1].direction, 0);
  EXPECT_EQ(sim.cars[2].stopped, 1);
  EXPECT_EQ(w.GetFieldWidth(), 834);
  EXPECT_EQ(w.GetKlaxons().size(), 3u);
  EXPECT_EQ(w.GetCurrentCursorName(), TSharedString("cur/field"));
  // A reload replaces the level; a restart without reload keeps every car where it is.
  window->Update();
  const float x = Red().position.x;
  w.RestartGame(false);
  EXPECT_FLOAT_EQ(Red().position.x, x);
  ASSERT_EQ(qxlua::lua_dostring(L, "RestartGame(true)"), 0);
  EXPECT_EQ(w.GetSim().cars.size(), 3u);
  EXPECT_EQ(w.GetSim().switches.size(), 3u);
  EXPECT_EQ(w.GetKlaxons().size(), 3u);
  EXPECT_FLOAT_EQ(Red().position.x, 60);
}

TEST_F(MG10WindowTest, MissingSettingsAreLoggedAndTheGameStaysSkippable) {
  struct Case {
    std::string level;
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {MG10LevelXml("<Common back='mg10/back' CarRed='mg10/red' CarBlack='mg10/black'/>", kNetwork),
       {"Common has no TL_rect", "Common has no TL_Mouserect", "Common has no CarRotSpeed; 3 is used",
        "Common has no CarSpeed; 80 is used", "Common has no DisapearTime; 1 is used"}},
      {MG10LevelXml("", kNetwork), {"has no \"Common\" element"}},
      {MG10LevelXml("<Common back='mg10/back' CarRed='mg10/none' CarBlack='mg10/black'/>", kNetwork),
       {"a car picture is missing"}},
      {MG10LevelXml("<Common CarRed='mg10/red' CarBlack='mg10/black'/>", kNetwork), {"no background picture"}},
      {MG10LevelXml(kMG10Common, "<Switch pos='1,1' rotAdd='2'/><Car type='red' pos='60,400' angle='45'/>"),
       {"junction turn 2 at 1,1 is not -1, 0 or 1", "car angle 45 is not a right angle"}},
  };
  for (const Case& c : cases) {
    LogCapture log;
    TMG10Window& w = Open(c.level);
    for (const std::string& line : c.logged) EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
    // Skip wins whatever the level holds.
    events.clear();
    w.SetGameWin();
    Pump([&] { return Has("win minigameWinMsg10_1"); }, 3000);
    EXPECT_TRUE(Has("win minigameWinMsg10_1")) << c.level;
  }
}

TEST_F(MG10WindowTest, ClickingTheLightLetsTheRedCarThroughToTheFinishAndTheWin) {
  TMG10Window& w = Open(MG10LevelXml(kMG10Common, kNetwork));
  // The red car drives, then waits before the first light.
  Pump([&] { return false; }, 200);
  const float waitingAt = Red().position.x;
  EXPECT_LT(waitingAt, 251.0f);
  EXPECT_GT(waitingAt, 240.0f);
  window->Update();
  EXPECT_FLOAT_EQ(Red().position.x, waitingAt);
  EXPECT_FALSE(w.IsRedMotorOn());

  // Hovering the light shows its hover picture; a click switches it.
  window->OnMouseMove({300, 400});
  EXPECT_TRUE(w.GetSim().switches[0].hover);
  shelf.TakeNames();
  w.Draw();
  const std::vector<std::string> drawn = shelf.TakeNames();
  EXPECT_EQ(drawn.front(), "mg10/back");
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "mg10/lvo"), drawn.end());
  Click(300, 400);
  EXPECT_EQ(w.GetSim().switches[0].state, 0);
  window->Update();
  EXPECT_GT(Red().position.x, waitingAt);
  EXPECT_TRUE(w.IsRedMotorOn());

  // It turns up at the second junction and reaches the finish.
  Pump([&] { return w.IsFinishReached(); });
  ASSERT_TRUE(w.IsFinishReached());
  EXPECT_EQ(Red().direction, 0);
  EXPECT_NEAR(Red().position.x, 560, 1.0f);
  // Clicks count for nothing from here.
  Click(300, 400);
  EXPECT_EQ(w.GetSim().switches[0].state, 0);
  // About two seconds later the win message shows, then the game leaves.
  const int updates = Pump([&] { return Has("win minigameWinMsg10_1"); });
  EXPECT_GE(updates, 125);
  EXPECT_LE(updates, 127);
  EXPECT_TRUE(w.IsMessageShown());
  window->Update();
  EXPECT_EQ(events.back(), "location MG10Window [pics/exit]");
}

TEST_F(MG10WindowTest, SkipFadesTheBlackCarsSetsTheFinalLightsAndTheRedCarFinishesAlone) {
  TMG10Window& w = Open(MG10LevelXml(kMG10Common, kNetwork));
  Pump([&] { return false; }, 100);
  Press("butskip");
  Answer("YesNo", 1);
  window->Update();
  EXPECT_TRUE(w.IsWinRequested());
  EXPECT_EQ(w.GetSkipState(), 2);
  Click(300, 400);
  EXPECT_EQ(w.GetSim().switches[0].state, 1);  // no click switches a light
  // Half the fade time: the black cars are half transparent.
  Pump([&] { return false; }, 30);
  EXPECT_NEAR(w.GetSim().cars[1].alpha, 1 - 31 * 0.016f, 0.01f);
  EXPECT_FLOAT_EQ(Red().alpha, 1);
  Pump([&] { return w.GetSim().cars.size() == 1; }, 100);
  EXPECT_EQ(w.GetSim().cars.size(), 1u);
  EXPECT_EQ(w.GetSim().switches[0].state, 0);  // final state
  EXPECT_EQ(w.GetSim().switches[2].state, 1);  // invisible: unchanged
  Pump([&] { return Has("win minigameWinMsg10_1"); });
  EXPECT_TRUE(Has("win minigameWinMsg10_1"));
  EXPECT_EQ(Red().direction, 0);
}

TEST_F(MG10WindowTest, SkipWinsWhenTheRedCarHasAlreadyLeftTheField) {
  TMG10Window& w = Open(MG10LevelXml(kMG10Common, "<Car type='red' pos='800,400' angle='0'/>"));
  Pump([&] { return !w.GetSim().HasRedCar(); }, 200);
  ASSERT_FALSE(w.GetSim().HasRedCar());
  Pump([&] { return false; }, 300);
  EXPECT_FALSE(w.IsFinishReached());  // unsolved until skipped
  w.SetGameWin();
  Pump([&] { return Has("win minigameWinMsg10_1"); });
  EXPECT_TRUE(Has("win minigameWinMsg10_1"));
}

TEST_F(MG10WindowTest, HornsSoundOnlyWhileNoBlackCarMovesAndClicksWaitOutAPause) {
  TMG10Window& w = Open(MG10LevelXml(kMG10Common, kNetwork));
  // The crossing black car moves: the horn timers stay at 0.
  Pump([&] { return false; }, 50);
  for (const Klaxon_t& k : w.GetKlaxons()) EXPECT_EQ(k.elapsed, 0.0f);
  EXPECT_TRUE(w.IsBlackMotorOn());
  // Held by a light, no black car moves: the timers run.
  Click(300, 400);
  Pump([&] { return !w.IsBlackMotorOn(); }, 400);
  ASSERT_FALSE(w.IsBlackMotorOn());
  window->Update();
  for (const Klaxon_t& k : w.GetKlaxons()) EXPECT_GT(k.elapsed, 0.0f);

  // The click that brings the program back does not switch a light.
  SetAppActive(false);
  window->Update();
  ASSERT_TRUE(w.IsPaused());
  SetAppActive(true);
  const int32_t state = w.GetSim().switches[0].state;
  Click(300, 400);
  EXPECT_FALSE(w.IsPaused());
  EXPECT_EQ(w.GetSim().switches[0].state, state);
}

}  // namespace
