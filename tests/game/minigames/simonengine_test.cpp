/*
 * Tests the Simon memory game in two parts: the sequence model alone, with its growth and answer
 * check, and then the full engine loaded from generated XML. The fixture writes the XML into the
 * test directory, builds the engine with a fixed seed and can press start. RunUntil advances a 16
 * ms clock frame by frame and records which buttons light, so Demonstrate returns the buttons
 * shown and Answer clicks them back at each button's centre. The cases cover ignored presses, a
 * wrong answer, pausing, lamp capping, replay, missing data, skip and a full win.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/graphics/sprite.h"
#include "game/minigames/simonengine.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

TEST(SimonSequence, LengthsGrowByRandomType) {
  struct Case {
    int32_t randomType;
    const char* results;  // c correct, e error
    std::vector<size_t> lengths;  // of each sequence shown, the first included
  };
  // Under types 1 and 2 an error keeps the length, while type 0 grows after errors too. Type 1's
  // run of correct answers holds at 5 for two rounds before growing again.
  const Case cases[] = {
      {1, "cccccccc", {1, 2, 3, 4, 5, 5, 5, 6, 7}},
      {1, "cce", {1, 2, 3, 3}},
      {2, "ccec", {1, 2, 3, 3, 4}},
      {0, "ccee", {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SimonSequence_t s;
    s.randomType = c.randomType;
    double next = 0.1;
    // The draws are the fractional part of a counter stepping by 0.2, so they cycle through about
    // 0.3, 0.5, 0.7, 0.9 and 0.1, all within [0, 1).
    auto draw = [&next] { return next += 0.2, next - int(next); };
    s.OnBegin();
    s.Make(4, draw);
    std::vector<size_t> lengths{s.sequence.size()};
    int32_t done = 0;
    for (const char* r = c.results; *r; ++r) {
      if (*r == 'c') {
        // OnCorrect receives the running count of combinations done, starting at 1.
        s.OnCorrect(++done);
      } else {
        s.OnError();
      }
      s.Make(4, draw);
      lengths.push_back(s.sequence.size());
    }
    EXPECT_EQ(lengths, c.lengths) << c.randomType << " " << c.results;
    for (int32_t b : s.sequence) {
      EXPECT_GE(b, 1);
      EXPECT_LE(b, 4);
    }
  }
}

TEST(SimonSequence, InputIsComparedOverTheShorterLength) {
  struct Case {
    std::vector<int32_t> sequence, input;
    int32_t result;
  };
  // Check returns 0 while the input is a correct prefix, 1 on a full match, and -1 on a mismatch
  // within the shorter length. The last case gives 0 because only its first step is compared.
  const Case cases[] = {
      {{1, 2, 3}, {}, 0}, {{1, 2, 3}, {1, 2}, 0}, {{1, 2, 3}, {1, 2, 3}, 1}, {{1, 2, 3}, {2}, -1},
      {{1, 2, 3}, {1, 3}, -1}, {{1}, {1, 4}, 0},
  };
  for (const Case& c : cases) {
    SimonSequence_t s;
    s.sequence = c.sequence;
    s.input = c.input;
    EXPECT_EQ(s.Check(), c.result);
  }
}

// Buttons 100 by 100 around (200, 200), (400, 200), (200, 400), (400, 400).
std::string SimonXml(const std::string& settings, const std::string& signals) {
  // Attributes are single-quoted so they fit in C++ literals; MakeSimon turns them into double
  // quotes before writing the file.
  return "<Main><Common GenderLettersImg='' strPanelText=''/>"
         "<Settings errors='' happy_end='' final_sound='' sourcefolder='simon/' " + settings + "/>"
         "<Pictures><p a='b' b='200' c='200' d=''/><p a='b' b='400' c='200' d=''/>"
         "<p a='b' b='200' c='400' d=''/><p a='b' b='400' c='400' d=''/></Pictures>"
         "<Signal>" + signals + "</Signal>"
         "<Action><a p='no' x='300' y='600'/><a p='yes' x='300' y='600'/></Action>"
         "<Animation/><ShadowExit texture='pics/exit'/></Main>";
}
// Three lamps match number_combinations='3' used below; the first lamp becomes visible after the
// first combination is done.
const char* const kThreeLamps = "<s p='lamp' x='100' y='50'/><s p='lamp' x='150' y='50'/><s p='lamp' x='200' y='50'/>";

class SimonTest : public MiniGameTest {
 protected:
  SimonTest() {
    tutorShown = false;
    // Each sprite the XML names is registered as 100 by 100, which gives the button size described
    // above.
    for (const char* name : {"simon/b", "simon/lamp", "simon/no", "simon/yes"}) shelf.Add(name, 100, 100);
    std::filesystem::create_directories(dir / "assets/simon");
  }
  void TearDown() override {
    simon.reset();
    MiniGameTest::TearDown();
  }
  TSimonEngine& MakeSimon(std::string xml, bool start = true) {
    for (char& c : xml) {
      if (c == '\'') c = '"';
    }
    WriteFile("assets/simon/simon.xml", xml);
    simon = std::make_unique<TSimonEngine>();
    simon->SetHitThreshold(-1);
    // A fixed seed makes the demonstrated sequences the same on every run.
    simon->SeedRandom(7);
    simon->Init(MapStyle{{"XML_location", std::string("assets/simon/simon.xml")}});
    simon->PostInit(MapStyle{});
    current = simon.get();
    if (start) Press("butstart");
    return *simon;
  }
  // Buttons are numbered left to right, then top to bottom: button 3 is at (400, 400).
  static TPixelPoint Centre(int32_t button) { return {200 + 200 * (button % 2), 200 + 200 * (button / 2)}; }
  void Click(int32_t button) {
    simon->OnMouseDown(Centre(button));
    simon->OnMouseUp(Centre(button));
  }
  // Runs 16 ms frames until done; the buttons lit meanwhile, in order.
  std::vector<int32_t> RunUntil(const std::function<bool()>& done, int limit = 2000) {
    std::vector<int32_t> lit;
    for (int i = 0; i < limit && !done(); ++i) {
      Advance(16);
      simon->Update();
      const int32_t now = simon->GetLitButton();
      // A button is recorded only when it lights after a frame with nothing lit, or as the first
      // one. A lamp held over several frames counts once, and a repeated button counts again after
      // a gap.
      if (now >= 0 && (lit.empty() || lastLit < 0)) lit.push_back(now);
      lastLit = now;
    }
    return lit;
  }
  std::vector<int32_t> Demonstrate() {
    // Resetting lastLit lets a button that is already lit when the call starts count as shown.
    lastLit = -1;
    return RunUntil([&] { return simon->IsAcceptingInput(); });
  }
  using MiniGameTest::Answer;
  // shown holds 0-based indices from GetLitButton, while the sequence stores them 1-based, as the
  // check on shown[0] + 1 shows.
  void Answer(const std::vector<int32_t>& shown) {
    for (int32_t b : shown) Click(b);
  }

  std::unique_ptr<TSimonEngine> simon;
  int32_t lastLit = -1;
};

TEST_F(SimonTest, TheDemonstrationShowsTheSequenceAndWaits) {
  TSimonEngine& s = MakeSimon(SimonXml("number_combinations='3' random_type='1'", kThreeLamps));
  ASSERT_TRUE(s.IsDemonstrating());
  Click(0);  // presses during the demonstration are ignored
  Click(1);
  const std::vector<int32_t> shown = Demonstrate();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0] + 1, s.GetSequence().sequence[0]);
  EXPECT_TRUE(s.GetSequence().input.empty());
  // 500 ms lit, then the input is taken at once.
  EXPECT_EQ(s.GetLitButton(), -1);
  Answer(shown);
  EXPECT_EQ(s.GetCombinationsDone(), 1);
  EXPECT_TRUE(s.GetSignals()[0]->IsVisible());
  EXPECT_TRUE(s.GetActions()[1]->IsVisible());
  // The next demonstration follows 2000 ms later, one step longer.
  Click(shown[0]);
  EXPECT_TRUE(s.GetSequence().input.size() == 1u);
  // A press during the 2000 ms gap is still recorded. 1990 ms is just short of the gap, so the
  // next demonstration has not yet begun.
  Advance(1990);
  s.Update();
  EXPECT_FALSE(s.IsDemonstrating());
  const std::vector<int32_t> next = Demonstrate();
  EXPECT_EQ(next.size(), 2u);
  EXPECT_FALSE(s.GetActions()[1]->IsVisible());
}

TEST_F(SimonTest, AWrongFirstPressEndsTheAttemptAndTheSequenceIsShownAgain) {
  TSimonEngine& s = MakeSimon(SimonXml("number_combinations='3' random_type='1'", kThreeLamps));
  const std::vector<int32_t> shown = Demonstrate();
  // Adding 1 mod 4 always picks a button other than the one shown.
  const int32_t wrong = (shown[0] + 1) % 4;
  Click(wrong);
  EXPECT_EQ(s.GetLastResult(), 0);
  // Action 0 is the p='no' picture.
  EXPECT_TRUE(s.GetActions()[0]->IsVisible());
  EXPECT_FALSE(s.IsAcceptingInput());
  EXPECT_EQ(s.GetCombinationsDone(), 0);
  const std::vector<int32_t> again = Demonstrate();
  // Under random type 1 an error keeps the length at 1, as in the sequence test.
  EXPECT_EQ(again.size(), 1u);
}

TEST_F(SimonTest, PauseAndUnstartedGamesIgnorePresses) {
  TSimonEngine& s = MakeSimon(SimonXml("number_combinations='3' random_type='1'", kThreeLamps), false);
  EXPECT_FALSE(s.IsDemonstrating());  // waits for the start button
  Press("butstart");
  const std::vector<int32_t> shown = Demonstrate();
  // The pause takes hold only on the Update after the app goes inactive.
  SetAppActive(false);
  s.Update();
  ASSERT_TRUE(s.IsPaused());
  Click(shown[0]);
  EXPECT_TRUE(s.GetSequence().input.empty());
  SetAppActive(true);
  Click(shown[0]);  // its button-up only ends the pause
  Click(shown[0]);
  EXPECT_EQ(s.GetCombinationsDone(), 1);
}

TEST_F(SimonTest, LampsAreCappedAndReplayStartsOver) {
  const std::string five = std::string(kThreeLamps) + "<s p='lamp' x='250' y='50'/><s p='lamp' x='300' y='50'/>";
  TSimonEngine& s = MakeSimon(SimonXml("number_combinations='3' random_type='2'", five));
  // Five lamps are given but only three are kept, as many as number_combinations.
  EXPECT_EQ(s.GetSignals().size(), 3u);
  Answer(Demonstrate());
  ASSERT_EQ(s.GetCombinationsDone(), 1);
  // Replay runs through the Lua state, and lua_dostring returns 0 when the script succeeds. Replay
  // clears progress, hides the lamps and demonstrates a one-step sequence again.
  ASSERT_EQ(qxlua::lua_dostring(L, "Replay()"), 0);
  EXPECT_EQ(s.GetCombinationsDone(), 0);
  EXPECT_FALSE(s.GetSignals()[0]->IsVisible());
  EXPECT_EQ(s.GetSequence().sequence.size(), 1u);
  EXPECT_TRUE(s.IsDemonstrating());
}

TEST_F(SimonTest, NoLampsOrButtonsAreLoggedAndStayWinnable) {
  {
    LogCapture log;
    // With zero combinations and no lamps, the missing lamps are logged and one answered sequence
    // still reaches the final.
    TSimonEngine& s = MakeSimon(SimonXml("number_combinations='0' random_type='1'", ""));
    EXPECT_TRUE(log.Contains("no \"Signal\" lamps"));
    Answer(Demonstrate());
    EXPECT_TRUE(s.IsFinal());
  }
  {
    LogCapture log;
    // With no Pictures there are no buttons and no demonstration, but a confirmed skip still wins.
    TSimonEngine& s = MakeSimon("<Main><Settings/></Main>");
    EXPECT_TRUE(log.Contains("\"Pictures\" gives no buttons"));
    EXPECT_FALSE(s.IsDemonstrating());
    Press("butskip");
    MiniGameTest::Answer("YesNo", 1);
    RunUntil([&] { return Has("win minigameSimonWinMsg"); });
    EXPECT_TRUE(Has("win minigameSimonWinMsg"));
  }
}

TEST_F(SimonTest, TheRoomIsDrawnUnderTheButtons) {
  shelf.Add("room", 834, 768);
  std::string xml = SimonXml("number_combinations='3' random_type='1'", kThreeLamps);
  // 19 is the length of "GenderLettersImg=''". Swapping it for back='room' gives the engine a
  // background to draw.
  xml.replace(xml.find("GenderLettersImg=''"), 19, "back='room'");
  TSimonEngine& s = MakeSimon(xml);
  // Taking the names first clears whatever was drawn during setup, so only this Draw's sprites are
  // compared.
  shelf.TakeNames();
  s.Draw();
  const std::vector<std::string> drawn = shelf.TakeNames();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), "room");
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "simon/b"), drawn.end());
}

TEST_F(SimonTest, SkipGoesStraightToTheFinal) {
  TSimonEngine& s = MakeSimon(SimonXml("number_combinations='3' random_type='1'", kThreeLamps));
  Press("butskip");
  // Answering the YesNo dialog with 1 confirms the skip.
  MiniGameTest::Answer("YesNo", 1);
  RunUntil([&] { return s.IsFinal(); });
  EXPECT_FALSE(s.IsDemonstrating());
  EXPECT_FALSE(s.IsAcceptingInput());
  RunUntil([&] { return Has("win minigameSimonWinMsg"); });
  ASSERT_TRUE(Has("win minigameSimonWinMsg"));
  // One frame after the win message, the location closes with the exit texture from ShadowExit.
  Advance(16);
  s.Update();
  EXPECT_EQ(events.back(), "location SimonEngine [pics/exit]");
}

TEST_F(SimonTest, PlayedToTheWinWithClicks) {
  TSimonEngine& s = MakeSimon(SimonXml("number_combinations='3' random_type='1'", kThreeLamps));
  for (int combination = 1; combination <= 3; ++combination) {
    const std::vector<int32_t> shown = Demonstrate();
    // Combination n demonstrates n buttons.
    ASSERT_EQ(shown.size(), size_t(combination));
    s.Draw();
    Answer(shown);
    EXPECT_EQ(s.GetCombinationsDone(), combination);
  }
  EXPECT_TRUE(s.IsFinal());
  RunUntil([&] { return Has("win minigameSimonWinMsg"); });
  ASSERT_TRUE(Has("win minigameSimonWinMsg"));
  Advance(16);
  s.Update();
  EXPECT_EQ(events.back(), "location SimonEngine [pics/exit]");
}

}  // namespace
