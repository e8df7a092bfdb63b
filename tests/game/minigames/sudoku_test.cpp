#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/files/xmlnode.h"
#include "core/graphics/sprite.h"
#include "game/minigames/sudoku.h"
#include "game/host/gameglobals.h"
#include "tests/core/files/logcapture.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

std::string SudokuXml(const std::string& board, const std::string& buttons) {
  return "<Main>"
         "<Common GenderLettersImg='' strPanelText=''/>"
         "<Settings select='' happy_end='' sourcefolder='sudoku/'/>" +
         board +
         "<Background name='back' x='0' y='0'/><ForDoor name='frame' x='10' y='20'/>"
         "<Board_open name='open' x='400' y='380'/>" +
         buttons +
         "<Coords><c x='-40' y='-40'/><c x='40' y='-40'/><c x='40' y='40'/><c x='-40' y='40'/></Coords>"
         "<ShadowExit texture='pics/exit'/>"
         "</Main>";
}

const char* const kButtons =
    "<Buttons><b pic='disc' x='300' y='280'/><b pic='disc' x='500' y='280'/>"
    "<b pic='disc' x='300' y='480'/><b pic='disc' x='500' y='480'/></Buttons>";
const char* const kBoard = "<Board name='board' x='400' y='380' openDoorTime='1000' afterOpenDoorPauseTime='500'/>";

class SudokuTest : public MiniGameTest {
 protected:
  SudokuTest() {
    std::filesystem::create_directories(dir / "assets/sudoku");
    for (const char* name : {"sudoku/back", "sudoku/frame", "sudoku/open", "sudoku/board", "sudoku/disc"}) {
      shelf.Add(name, 100, 100);
    }
    for (int i = 1; i <= 4; ++i) shelf.Add("sudoku/figure" + std::to_string(i), 60, 60);
    tutorShown = false;
  }
  void TearDown() override {
    sudoku.reset();
    MiniGameTest::TearDown();
  }
  // The data file's reader takes double-quoted attributes.
  TSudoku& MakeSudoku(std::string xml, bool fresh = true) {
    for (char& c : xml) {
      if (c == '\'') c = '"';
    }
    WriteFile("assets/sudoku/sudoku.xml", xml);
    if (fresh) sudoku = std::make_unique<TSudoku>();
    MapStyle style{{"XML_location", std::string("assets/sudoku/sudoku.xml")}};
    sudoku->Init(style);
    sudoku->PostInit(MapStyle{});
    current = sudoku.get();
    return *sudoku;
  }
  // Updates with the clock moved by ms before each, until done or the limit.
  template <class Done>
  int PumpUntil(uint32_t ms, Done done, int limit = 1000) {
    int updates = 0;
    while (!done() && updates < limit) {
      Advance(ms);
      sudoku->Update();
      ++updates;
    }
    return updates;
  }
  static float AngleOf(const TSprite& sprite) {
    return std::atan2(sprite.params.transform.row[0].y, sprite.params.transform.row[0].x);
  }

  std::unique_ptr<TSudoku> sudoku;
};

TEST_F(SudokuTest, DoorTimesKeepThreeSecondsUnlessPositive) {
  struct Case {
    const char* board;
    int32_t door, after;
  };
  const Case cases[] = {
      {"<Board name='board' x='1' y='2'/>", 3000, 3000},
      {"<Board name='board' x='1' y='2' openDoorTime='0' afterOpenDoorPauseTime=''/>", 3000, 3000},
      {"<Board name='board' x='1' y='2' openDoorTime='750' afterOpenDoorPauseTime='-5'/>", 750, 3000},
  };
  for (const Case& c : cases) {
    TSudoku& s = MakeSudoku(SudokuXml(c.board, kButtons));
    EXPECT_EQ(s.GetDoorTime(), c.door) << c.board;
    EXPECT_EQ(s.GetAfterDoorTime(), c.after) << c.board;
  }
}

TEST_F(SudokuTest, ButtonAttributesAreTakenByPosition) {
  const char* renamed =
      "<Buttons><b a='disc' b='300' c='280'/><b q='disc' r='500' s='280'/>"
      "<b pic='disc' y='480' x='300'/><b pic='disc' x='500' y='480'/></Buttons>";
  TSudoku& s = MakeSudoku(SudokuXml(kBoard, renamed));
  struct Case {
    int32_t quarter;
    float x, y;
  };
  const Case cases[] = {{0, 300, 280}, {1, 500, 280}, {2, 480, 300}, {3, 500, 480}};
  for (const Case& c : cases) {
    const TVec3& position = s.GetQuarterSprite(c.quarter)->params.transform.row[2];
    EXPECT_FLOAT_EQ(position.x, c.x) << c.quarter;
    EXPECT_FLOAT_EQ(position.y, c.y) << c.quarter;
  }
}

TEST_F(SudokuTest, FewerThanFourButtonsIsReportedAndHarmless) {
  TSudoku& s = MakeSudoku(SudokuXml(kBoard, "<Buttons><b pic='disc' x='1' y='2'/></Buttons>"));
  s.ClickQuarter(0);
  for (int i = 0; i < 50; ++i) {
    Advance(20);
    s.Update();
  }
  s.Draw();
  EXPECT_TRUE(s.IsInputEnabled());
}

TEST_F(SudokuTest, ANewGameStartsUnsolvedAndPlaying) {
  TSudoku& s = MakeSudoku(SudokuXml(kBoard, kButtons));
  EXPECT_TRUE(s.IsStarted());  // no start button needed
  EXPECT_TRUE(s.IsInputEnabled());
  EXPECT_FALSE(s.GetBoard().IsSolved());
  EXPECT_EQ(s.GetQuarterSprite(0)->GetChildren().size(), 4u);
}

TEST_F(SudokuTest, ClicksDuringATurnAreIgnoredAndTheTurnEndsAtAQuarterTurn) {
  TSudoku& s = MakeSudoku(SudokuXml(kBoard, kButtons));
  const QuarterBoard_t::Board before = s.GetBoard().board;
  s.ClickQuarter(0);
  const QuarterBoard_t::Board afterFirst = s.GetBoard().board;
  EXPECT_NE(afterFirst, before);  // the values move at the click
  s.ClickQuarter(1);
  EXPECT_EQ(s.GetBoard().board, afterFirst);
  // 33 steps shown (0 to 1.6 rad), then the final placement.
  float angle = 0;
  int expected = 1;
  while (double(angle) <= double(1.5707964f)) {
    angle += 0.05f;
    ++expected;
  }
  const int updates = PumpUntil(11, [&] { return s.IsInputEnabled(); });
  EXPECT_EQ(updates, expected);
  EXPECT_NEAR(AngleOf(*s.GetQuarterSprite(0)), 1.5707964f, 1e-5);
  // A step needs more than 10 ms on the step clock.
  s.ClickQuarter(2);
  Advance(5);
  s.Update();
  Advance(5);
  s.Update();
  EXPECT_NEAR(AngleOf(*s.GetQuarterSprite(2)), 0.0f, 1e-5);
  Advance(1);
  s.Update();
  EXPECT_NEAR(AngleOf(*s.GetQuarterSprite(2)), 0.05f, 1e-5);
  EXPECT_FALSE(s.IsInputEnabled());
}

TEST_F(SudokuTest, AClickOnAQuarterTurnsItUnlessTheGameIsPaused) {
  // The buttons' pixel test needs a drawing device: here the first button is
  // wherever the click lands.
  struct FirstButton : TSudoku {
    int32_t QuarterButtonAt(const TPixelPoint&) override { return 0; }
  };
  sudoku = std::make_unique<FirstButton>();
  TSudoku& s = MakeSudoku(SudokuXml(kBoard, kButtons), false);
  const QuarterBoard_t::Board before = s.GetBoard().board;
  // In the background the game pauses; the click that resumes it turns nothing.
  SetAppActive(false);
  s.Update();
  SetAppActive(true);
  ASSERT_TRUE(s.IsPaused());
  EXPECT_TRUE(s.OnMouseDown(TPixelPoint{305, 285}));
  EXPECT_EQ(s.GetBoard().board, before);
  EXPECT_TRUE(s.IsInputEnabled());
  s.OnMouseUp(TPixelPoint{305, 285});
  EXPECT_FALSE(s.IsPaused());
  EXPECT_EQ(s.GetBoard().board, before);
  // Playing again: the next click on the button turns its quarter.
  EXPECT_TRUE(s.OnMouseDown(TPixelPoint{305, 285}));
  EXPECT_NE(s.GetBoard().board, before);
  EXPECT_FALSE(s.IsInputEnabled());
}

TEST_F(SudokuTest, SkipOnASolvedBoardStillAnimatesThenWinsAndCloses) {
  TSudoku& s = MakeSudoku(SudokuXml(kBoard, kButtons));
  s.GetBoard().board = QuarterBoard_t::SolvedLayout();
  Press("butskip");
  Answer("YesNo", 1);
  float angle = 0;
  int expected = 1;
  while (double(angle) <= double(1.5707964f)) {
    angle += 0.15707964f;
    ++expected;
  }
  // The update that takes the skip only starts the step clock.
  EXPECT_EQ(PumpUntil(31, [&] { return s.IsDoorPending(); }), expected + 1);
  EXPECT_EQ(s.GetSkipState(), 2);
  EXPECT_FALSE(s.GetSkipButton()->IsVisible());
  EXPECT_FALSE(s.GetMenuButton()->IsVisible());
  // The wait before the door is 3000 ms whatever the door time.
  Advance(3000);
  s.Update();
  EXPECT_FALSE(s.IsDoorOpening());
  Advance(1);
  s.Update();
  EXPECT_TRUE(s.IsDoorOpening());
  Advance(500);
  s.Update();
  EXPECT_NEAR(s.GetOpenDoorSprite()->params.alpha, 0.5f, 1e-5);
  events.clear();
  Advance(1001);  // past door time + pause
  // The message waits while the window is still lit up again after the dialog.
  PumpUntil(16, [&] { return Has("win minigameSudokuWinMsg"); }, 100);
  EXPECT_TRUE(Has("win minigameSudokuWinMsg"));
  s.Update();
  s.Update();
  EXPECT_EQ(events.back(), "location Sudoku [pics/exit]");
  int closes = 0;
  for (const std::string& e : events) closes += e.rfind("location", 0) == 0;
  EXPECT_EQ(closes, 1);
}

TEST_F(SudokuTest, SkipSolvesAShuffledBoardAndLaysTheFiguresOutExactly) {
  for (uint32_t seed : {1u, 2u, 77u, 12345u}) {
    TSudoku& s = MakeSudoku(SudokuXml(kBoard, kButtons));
    s.NewGame(seed);
    s.ClickQuarter(3);
    Advance(11);
    s.Update();  // a turn in progress
    s.SetGameWin();
    PumpUntil(31, [&] { return s.IsDoorPending(); });
    EXPECT_TRUE(s.IsDoorPending()) << seed;
    EXPECT_EQ(s.GetBoard().board, QuarterBoard_t::SolvedLayout()) << seed;
    for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(AngleOf(*s.GetQuarterSprite(k)), 0.0f, 1e-6) << seed;
  }
}

// A data file that cannot be read whole is never played: the window tells
// the player once its screen is lit, a skip answered meanwhile wins
// nothing, and the frame after the notice leaves as after a win. The
// framework's reader keeps what it read of a cut file, so the cut is
// found as well as a file with nothing in it.
TEST_F(SudokuTest, ADataFileThatCannotBeReadWholeIsToldAndNeverWon) {
  const std::string whole = SudokuXml(kBoard, kButtons);
  std::string deep = whole;
  for (int i = 0; i < 400; ++i) deep.insert(6, "<a>");
  const struct {
    const char* name;
    std::string xml;
  } cases[] = {
      {"cut inside a tag", whole.substr(0, whole.find("<Buttons>") + 4)},
      {"cut between the tags", whole.substr(0, whole.find("<Coords>"))},
      {"nested too deep", deep},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    LogCapture log;
    TSudoku& s = MakeSudoku(c.xml);
    EXPECT_TRUE(s.IsUnplayable()) << c.name;
    events.clear();
    script.scripts.clear();
    Press("butskip");
    MiniGameTest::Answer("YesNo", 1);
    PumpUntil(16, [&] { return log.Contains("the level's data cannot be played; the player is told"); }, 200);
    EXPECT_EQ(std::count(script.scripts.begin(), script.scripts.end(), "DoModal('scripts/minigamedamaged.lua')"), 1)
        << c.name;
    // Its exit picture was in the file.
    EXPECT_FALSE(Has("location Sudoku []")) << c.name;
    s.Update();
    s.Update();
    EXPECT_EQ(events.back(), "location Sudoku []") << c.name;
    EXPECT_FALSE(Has("win minigameSudokuWinMsg")) << c.name;
  }
  // The whole file plays.
  EXPECT_FALSE(MakeSudoku(whole).IsUnplayable());
}

}  // namespace
