#include <gtest/gtest.h>

#include <string>

#include "game/minigames/mg02window.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

TEST(MG02Letters, TheLetterFollowsTheFirstMark) {
  struct Case {
    const char* name;
    char mark;
    uint32_t letter;
  };
  const Case cases[] = {
      {"a/B.png", '/', 'B'}, {"mg02/dest_C", '_', 'C'}, {"X", '_', 'X'},         {"", '_', 0},
      {"ab_", '_', 0},       {"mg02/\xC3\x89t", '/', 0xC9}, {"mg02/\xC3", '/', 0xC3}, {"a_b_c", '_', 'b'},
  };
  for (const Case& c : cases) EXPECT_EQ(MG02LetterFromName(c.name, c.mark), c.letter) << c.name;
}

// Destination B overlaps destination A on its right half; a second A below.
std::string MG02LevelXml(const std::string& common) {
  return "<level><Common back='mg02/back' mainCursor='cur/main' secondCursor='cur/other' " + common +
         "/>"
         "<DestLetters><Item name='mg02/dest_B' x='100' y='100'/><Item name='mg02/dest_A' x='125' y='100'/>"
         "<Item name='mg02/dest_A' x='100' y='300'/></DestLetters>"
         "<SrcLetters><Item name='mg02/A' x='500' y='100'/><Item name='mg02/B' x='600' y='100'/>"
         "<Item name='mg02/A' x='700' y='100'/></SrcLetters>"
         "<ShadowExit texture='pics/exit'/></level>";
}
const char* const kTimes = "win_counter='0.5' DestLetterEffTime='1.0'";

class MG02Test : public MiniGameTest {
 protected:
  MG02Test() {
    tutorShown = false;
    shelf.Add("mg02/back", 834, 768);
    for (const char* name : {"mg02/dest_A", "mg02/dest_B", "mg02/A", "mg02/B"}) shelf.Add(name, 50, 50);
  }
  void TearDown() override {
    mg.reset();
    MiniGameTest::TearDown();
  }
  TMG02Window& MakeMG02(const std::string& xml) {
    WriteFile("assets/minigame2_1.xml", xml);
    mg = std::make_unique<TMG02Window>();
    mg->Init(MapStyle{});
    mg->PostInit(MapStyle{});
    current = mg.get();
    return *mg;
  }
  void Click(int32_t x, int32_t y) {
    mg->OnMouseDown({x, y});
    mg->OnMouseUp({x, y});
  }
  int PumpUntil(const std::function<bool()>& done, int limit = 2000) {
    int updates = 0;
    while (!done() && updates < limit) {
      mg->Update();
      ++updates;
    }
    return updates;
  }

  std::unique_ptr<TMG02Window> mg;
};

TEST_F(MG02Test, TakingAndPuttingLetters) {
  struct Step {
    int32_t x, y;
    int32_t carried;         // after the click
    int32_t letter0, letter1;  // states of letters 0 and 1
    int32_t dest0, dest1;      // states of destinations B and A
  };
  // Letter 0 is an A at (500, 100), letter 1 a B at (600, 100).
  const Step steps[] = {
      {400, 110, -1, 0, 0, 0, 0},  // nothing there
      {510, 110, 0, 1, 0, 0, 0},   // takes the A
      {110, 110, -1, 0, 0, 0, 0},  // only B there: home again
      {549, 149, 0, 1, 0, 0, 0},   // the last pixel of its home box
      {140, 110, -1, 2, 0, 0, 1},  // B and A overlap: A takes it
      {510, 110, -1, 2, 0, 0, 1},  // a put letter does not react
      {610, 110, 1, 2, 1, 0, 1},   // takes the B
      {160, 110, -1, 2, 0, 0, 1},  // A is fading now: home
  };
  TMG02Window& g = MakeMG02(MG02LevelXml(kTimes));
  ASSERT_TRUE(g.IsStarted());
  for (const Step& s : steps) {
    Click(s.x, s.y);
    EXPECT_EQ(g.GetCarried(), s.carried) << s.x << "," << s.y;
    EXPECT_EQ(g.GetLetters()[0].state, s.letter0) << s.x << "," << s.y;
    EXPECT_EQ(g.GetLetters()[1].state, s.letter1) << s.x << "," << s.y;
    EXPECT_EQ(g.GetDestinations()[0].state, s.dest0) << s.x << "," << s.y;
    EXPECT_EQ(g.GetDestinations()[1].state, s.dest1) << s.x << "," << s.y;
  }
  // A carried letter is centred on the pointer and follows it.
  Click(610, 110);
  g.OnMouseMove({300, 400});
  EXPECT_FLOAT_EQ(g.GetLetters()[1].pos.x, 275);
  EXPECT_FLOAT_EQ(g.GetLetters()[1].pos.y, 375);
  // A click on a base button while carrying sends the letter home first.
  Click(910, 610);
  EXPECT_EQ(g.GetCarried(), -1);
  EXPECT_FLOAT_EQ(g.GetLetters()[1].pos.x, 600);
}

TEST_F(MG02Test, FadesAndTheWinWaitCountUpdates) {
  TMG02Window& g = MakeMG02(MG02LevelXml(kTimes));
  g.SetGameWin();
  int fade = 0;
  for (float t = 0; t <= 1.0f; t += 0.016f) ++fade;
  EXPECT_EQ(PumpUntil([&] { return g.GetDestinations()[0].state == 2; }), fade);
  EXPECT_EQ(fade, 63);
  EXPECT_FALSE(g.IsWon());
  int wait = 0;
  for (float c = 0.5f; c >= 0; c -= 0.016f) ++wait;
  EXPECT_EQ(PumpUntil([&] { return Has("win minigameWinMsg2_1"); }), wait);
  EXPECT_EQ(wait, 32);
  g.Update();
  EXPECT_EQ(events.back(), "location MG02Window [pics/exit]");
  // After the win input is ignored entirely.
  Click(510, 110);
  EXPECT_EQ(g.GetCarried(), -1);
}

TEST_F(MG02Test, PauseIgnoresClicksButTheFadesGoOn) {
  TMG02Window& g = MakeMG02(MG02LevelXml(kTimes));
  Click(510, 110);
  Click(140, 110);
  SetAppActive(false);
  g.Update();
  ASSERT_TRUE(g.IsPaused());
  const float time = g.GetDestinations()[1].time;
  Click(610, 110);
  EXPECT_EQ(g.GetCarried(), -1);
  g.Update();
  EXPECT_GT(g.GetDestinations()[1].time, time);
}

TEST_F(MG02Test, MissingTimesAreLoggedAndDefaulted) {
  LogCapture log;
  TMG02Window& g = MakeMG02("<level><Common/></level>");
  EXPECT_TRUE(log.Contains("\"Common\"@\"win_counter\" is missing; 0.5 is used")) << log.Text();
  EXPECT_TRUE(log.Contains("\"Common\"@\"DestLetterEffTime\" is missing; 1 is used"));
  EXPECT_TRUE(log.Contains("\"Common\"@\"back\" is missing"));
  EXPECT_FLOAT_EQ(g.GetWinCounter(), 0.5f);
  // No letters: nothing to play, so never won; the player is told instead.
  g.Update();
  EXPECT_FALSE(g.IsWon());
  EXPECT_TRUE(log.Contains("MG02Window: the level's data cannot be played")) << log.Text();
  g.Draw();
}

TEST_F(MG02Test, ScriptRestartReloadsTheLevel) {
  TMG02Window& g = MakeMG02(MG02LevelXml(kTimes));
  Click(510, 110);
  Click(140, 110);
  ASSERT_EQ(g.GetLetters()[0].state, 2);
  ASSERT_EQ(qxlua::lua_dostring(L, "RestartGame(true)"), 0);
  EXPECT_EQ(g.GetLetters()[0].state, 0);
  EXPECT_EQ(g.GetDestinations()[1].state, 0);
  EXPECT_EQ(g.GetLetters().size(), 3u);
}

TEST_F(MG02Test, PlayedToTheWinWithClicks) {
  TMG02Window& g = MakeMG02(MG02LevelXml(kTimes));
  // The second A goes to the first A's place, the first A to the lower one.
  const std::pair<TPixelPoint, TPixelPoint> moves[] = {
      {{710, 110}, {160, 120}}, {{610, 110}, {110, 120}}, {{510, 110}, {110, 320}}};
  for (const auto& move : moves) {
    Click(move.first.x, move.first.y);
    g.OnMouseMove(move.second);
    g.Update();
    g.Draw();
    Click(move.second.x, move.second.y);
  }
  for (const auto& letter : g.GetLetters()) EXPECT_EQ(letter.state, 2);
  PumpUntil([&] { return Has("win minigameWinMsg2_1"); });
  ASSERT_TRUE(Has("win minigameWinMsg2_1"));
  g.Update();
  EXPECT_EQ(events.back(), "location MG02Window [pics/exit]");
}

}  // namespace
