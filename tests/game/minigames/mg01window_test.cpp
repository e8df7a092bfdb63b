#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "game/minigames/mg01window.h"
#include "game/minigames/minigameinfos.h"
#include "game/pictures/pictsmall.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/game/minigames/mazeperson.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

using Cells = std::vector<MG01Cell_t>;

TEST(MG01Maze, PointsFallIntoTheCellWhoseBoundsLieBelowThem) {
  struct Case {
    int32_t x, y;
    MG01Cell_t cell;
  };
  const Case cases[] = {{0, 0, {0, 0}},     {57, 88, {0, 0}},     {58, 89, {1, 1}},
                        {512, 400, {8, 7}}, {1024, 768, {14, 14}}, {-5, 2000, {0, 14}}};
  for (const Case& c : cases) {
    const MG01Cell_t cell = MG01Maze::PointToCell(c.x, c.y);
    EXPECT_EQ(cell.column, c.cell.column) << c.x;
    EXPECT_EQ(cell.row, c.cell.row) << c.y;
  }
}

TEST(MG01Maze, PathsAreShortestAndPreferTheFirstNeighbourOrder) {
  struct Case {
    MG01Cell_t from, to;
    size_t length;
    MG01Cell_t second;  // the cell before `to`
  };
  const Case cases[] = {
      // Two equal routes: the one through the right-hand neighbour was found first.
      {{1, 9}, {9, 13}, 13, {9, 12}},
      {{6, 13}, {2, 4}, 20, {3, 4}},
      {{2, 4}, {8, 1}, 10, {7, 1}},
  };
  for (const Case& c : cases) {
    const Cells path = MG01Maze::FindPath(c.from, c.to);
    ASSERT_EQ(path.size(), c.length) << c.to.column << "," << c.to.row;
    EXPECT_EQ(path.front(), c.to);
    EXPECT_EQ(path.back(), c.from);
    EXPECT_EQ(path[1], c.second);
    for (size_t i = 1; i < path.size(); ++i) {
      EXPECT_TRUE(MG01Maze::IsFree(path[i]));
      EXPECT_EQ(std::abs(path[i].column - path[i - 1].column) + std::abs(path[i].row - path[i - 1].row), 1);
    }
  }
  // The same cell, a wall and a cell outside leave the man where he is.
  for (const MG01Cell_t& to : {MG01Cell_t{6, 13}, MG01Cell_t{0, 0}, MG01Cell_t{20, 3}}) {
    const Cells path = MG01Maze::FindPath({6, 13}, to);
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0], (MG01Cell_t{6, 13}));
  }
}

TEST(MG01Maze, TowersTurnClockwiseAndLightTheirBlock) {
  MG01Tower_t tower;
  tower.column = 1;
  tower.effTime = 2.0f;
  // The float steps decide when the move happens.
  int expected = 0;
  for (float t = 0; t < 2.0f; t += 0.016f) ++expected;
  const int32_t states[] = {1, 3, 2, 0};
  const MG01Cell_t points[] = {{3, 0}, {3, 1}, {2, 1}, {2, 0}};
  for (int k = 0; k < 4; ++k) {
    int updates = 0;
    const int32_t before = tower.state;
    while (tower.state == before && updates < 1000) {
      tower.Update(0.016f);
      ++updates;
    }
    EXPECT_EQ(updates, expected);
    EXPECT_EQ(tower.state, states[k]);
    EXPECT_EQ(tower.LightPoint(), points[k]);
  }
  // Block (3, 0) is columns 12 to 14, rows 0 to 2.
  EXPECT_TRUE(MG01Maze::BlockHolds({3, 0}, {13, 1}));
  EXPECT_FALSE(MG01Maze::BlockHolds({3, 0}, {11, 1}));
  EXPECT_FALSE(MG01Maze::BlockHolds({3, 0}, {13, 3}));
}

// What is drawn lit is what catches: a pixel lies in a block's rectangle
// exactly when a click there names a cell of that block.
TEST(MG01Maze, BlockRectanglesHoldThePointsOfTheirCells) {
  for (int32_t y = 0; y < 768; ++y) {
    for (int32_t x = 0; x < 1024; ++x) {
      const MG01Cell_t cell = MG01Maze::PointToCell(x, y);
      for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
          ASSERT_EQ(MG01Maze::BlockRect({i, j}).Contains({x, y}), MG01Maze::BlockHolds({i, j}, cell))
              << x << "," << y << " block " << i << "," << j;
        }
      }
    }
  }
}

// Key at (2, 4); tower 0 (top-left quarter) turns every 3 s, the others hardly.
std::string MG01LevelXml(const std::string& common, const std::string& towers) {
  return "<level><Common mainCursor='cur/main' secondCursor='cur/other' man='mg01/man' stop='' left='' right='' "
         "up='' down='' richAimSound='' " + common + "/>"
         "<KeyPict name='mg01/key' pos='120,280'/><GatePict name='mg01/gate' pos='460,100'/>" + towers +
         "<ShadowExit texture='pics/exit'/></level>";
}
const char* const kTowers =
    "<Towers><Tower state='0' effTime='3'/><Tower state='1' effTime='100'/>"
    "<Tower state='2' effTime='100'/><Tower state='3' effTime='100'/></Towers>";

class MG01Test : public MiniGameTest {
 protected:
  MG01Test() {
    tutorShown = false;
    for (const char* name : {"MG01/back00", "MG01/back01", "MG01/back10", "MG01/back11"}) shelf.Add(name, 417, 384);
    shelf.Add("backgrounds/sh1", 64, 64);
    shelf.Add("mg01/man", 30, 50);
    shelf.Add("mg01/key", 30, 20);
    shelf.Add("mg01/gate", 40, 60);
  }
  void TearDown() override {
    SetMiniGameInfoShower(nullptr);
    mg.reset();
    MiniGameTest::TearDown();
  }
  TMG01Window& MakeMG01(const std::string& xml, bool start = true) {
    WriteFile("assets/minigame1_1.xml", xml);
    mg = std::make_unique<TMG01Window>();
    mg->Init(MapStyle{});
    mg->PostInit(MapStyle{});
    current = mg.get();
    if (start) Press("butstart");
    return *mg;
  }
  void Click(const MG01Cell_t& cell) {
    const TPixelPoint p = MG01Maze::CellCentre(cell);
    mg->OnMouseDown(p);
    mg->OnMouseUp(p);
  }
  // Updates until the man stands still.
  int Walk(int limit = 2000) {
    int updates = 0;
    while (mg->GetPath().size() > 1 && updates < limit) {
      mg->Update();
      ++updates;
    }
    return updates;
  }

  std::unique_ptr<TMG01Window> mg;
};

TEST_F(MG01Test, ClicksPlanWalksOnlyOnFreeCellsOnceStarted) {
  TMG01Window& g = MakeMG01(MG01LevelXml("", kTowers), false);
  Click({5, 9});
  EXPECT_EQ(g.GetPath().size(), 1u);  // before the start
  Press("butstart");
  struct Case {
    MG01Cell_t click;
    MG01Cell_t target;
    size_t length;
  };
  const Case cases[] = {
      {{0, 0}, {6, 13}, 1},   // a wall
      {{6, 13}, {6, 13}, 1},  // his own cell
      {{9, 0}, {8, 1}, 29},   // stands for the gate
      {{8, 0}, {8, 1}, 29},
      {{9, 11}, {9, 11}, 6},
  };
  for (const Case& c : cases) {
    Click(c.click);
    EXPECT_EQ(g.GetPath().front(), c.target) << c.click.column << "," << c.click.row;
    EXPECT_EQ(g.GetPath().size(), c.length) << c.click.column << "," << c.click.row;
    EXPECT_FLOAT_EQ(g.GetStepTimer(), c.length > 1 ? 0.2f : 0.0f);
  }
  // One cell takes 13 updates of 0.016 s.
  int updates = 0;
  while (g.GetPath().size() == 6) {
    g.Update();
    ++updates;
  }
  EXPECT_EQ(updates, 13);
  EXPECT_EQ(g.GetManCell(), (MG01Cell_t{7, 13}));
  EXPECT_EQ(Walk(), 13 * 4);
  EXPECT_EQ(g.GetManCell(), (MG01Cell_t{9, 11}));
}

TEST_F(MG01Test, PauseIgnoresClicksAndStopsTheGame) {
  TMG01Window& g = MakeMG01(MG01LevelXml("", kTowers));
  SetAppActive(false);
  g.Update();
  ASSERT_TRUE(g.IsPaused());
  Click({5, 9});
  EXPECT_EQ(g.GetPath().size(), 1u);
  const float elapsed = g.GetTowers()[0].elapsed;
  g.Update();
  EXPECT_EQ(g.GetTowers()[0].elapsed, elapsed);
  SetAppActive(true);
  g.OnMouseUp({5, 5});  // the button-up that ends the pause is no click
  Click({9, 11});
  EXPECT_EQ(g.GetPath().size(), 6u);
}

TEST_F(MG01Test, TheGateBeforeTheKeyDoesNotWin) {
  TMG01Window& g = MakeMG01(MG01LevelXml("", kTowers));
  ASSERT_EQ(g.GetTargets().size(), 2u);
  EXPECT_EQ(g.GetKeyCell(), (MG01Cell_t{2, 4}));
  // Straight to the gate, in the dark: standing on it wins nothing.
  g.GetTowers().clear();
  Click({8, 1});
  Walk();
  g.Update();
  EXPECT_EQ(g.GetManCell(), (MG01Cell_t{8, 1}));
  EXPECT_FALSE(g.IsWon());
  EXPECT_EQ(g.GetTargets().size(), 2u);
  EXPECT_TRUE(g.GetKeyPict()->visible);
}

TEST_F(MG01Test, WalkingIntoTheLightLosesAndTheTryStartsAgain) {
  struct Case {
    const char* common;
    bool takeKeyFirst;
    MG01Cell_t restartCell;
    int32_t towerStates[4];
  };
  const Case cases[] = {
      {"", false, {6, 13}, {0, 1, 2, 3}},
      {"restartAfterLastRichAim='0'", true, {6, 13}, {0, 1, 2, 3}},
      {"restartAfterLastRichAim='1'", true, {2, 4}, {0, 2, 1, 1}},
  };
  for (const Case& c : cases) {
    TMG01Window& g = MakeMG01(MG01LevelXml(c.common, kTowers));
    std::vector<std::string> shown;
    SetMiniGameInfoShower([&shown](TBoardWidget*, const TSharedString& name) {
      shown.push_back(name.CStr());
      return true;
    });
    if (c.takeKeyFirst) {
      Click(g.GetKeyCell());
      Walk();
      g.Update();
      ASSERT_FALSE(g.GetKeyPict()->visible) << c.common;
    }
    // Row 1 left of column 5 lies in tower 0's lit block (state 0).
    g.GetTowers()[0].state = 0;
    g.GetTowers()[0].effTime = 1000;
    Click({3, 1});
    for (int i = 0; i < 2000 && !g.IsCaught(); ++i) g.Update();
    ASSERT_TRUE(g.IsCaught()) << c.common;
    g.Update();
    EXPECT_TRUE(g.IsEnded());
    ASSERT_EQ(shown, std::vector<std::string>{"infolosegame"});
    EXPECT_EQ(g.GetPath().size(), 1u);
    Click({5, 9});  // ignored while the message shows
    EXPECT_EQ(g.GetPath().size(), 1u);
    Answer("Infos", 3);
    EXPECT_FALSE(g.IsCaught());
    EXPECT_FALSE(g.IsEnded());
    EXPECT_EQ(g.GetManCell(), c.restartCell) << c.common;
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(g.GetTowers()[i].state, c.towerStates[i]) << c.common << " " << i;
    EXPECT_EQ(g.GetTargets().size(), (c.restartCell == MG01Cell_t{6, 13}) ? 2u : 1u);
    SetMiniGameInfoShower(nullptr);
  }
}

// The cell a try starts from is caught like any other once a light's block
// holds it, and it is drawn lit then.
TEST_F(MG01Test, TheCellATryStartsFromIsCaughtInTheLight) {
  struct Case {
    const char* common;
    bool retry;  // the try after a catch, which starts at the key
    MG01Cell_t start;
    size_t tower;
    int32_t state;
  };
  const Case cases[] = {
      // The bottom-left tower lights columns 5 to 7, rows 11 to 14.
      {"", false, {6, 13}, 2, 3},
      // The top-left tower lights columns 0 to 4, rows 3 to 6.
      {"restartAfterLastRichAim='1'", true, {2, 4}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.column);
    LogCapture log;
    TMG01Window& g = MakeMG01(MG01LevelXml(c.common, kTowers));
    SetMiniGameInfoShower([](TBoardWidget*, const TSharedString&) { return true; });
    if (c.retry) {
      Click(g.GetKeyCell());
      Walk();
      g.Update();
      g.GetTowers()[0].state = 0;
      g.GetTowers()[0].effTime = 1000;
      Click({3, 1});
      for (int i = 0; i < 2000 && !g.IsCaught(); ++i) g.Update();
      g.Update();
      Answer("Infos", 3);
      ASSERT_FALSE(g.IsCaught());
    }
    ASSERT_EQ(g.GetManCell(), c.start);
    g.Update();
    ASSERT_FALSE(g.IsCaught());
    g.GetTowers()[c.tower].state = c.state;
    g.GetTowers()[c.tower].effTime = 1000;
    const TPixelPoint centre = MG01Maze::CellCentre(c.start);
    bool drawnLit = false;
    for (const TPixelRect& area : g.LitAreas()) drawnLit = drawnLit || area.Contains(centre);
    EXPECT_TRUE(drawnLit);
    g.Update();
    EXPECT_TRUE(g.IsCaught());
    EXPECT_EQ(g.GetManCell(), c.start);
    g.Update();
    const std::string line = "caught at cell " + std::to_string(c.start.column) + "," + std::to_string(c.start.row);
    EXPECT_TRUE(log.Contains(line)) << log.Text();
    SetMiniGameInfoShower(nullptr);
  }
}

// While the game waits for its start button nobody is caught; the start
// sets the towers back as the level has them.
TEST_F(MG01Test, NobodyIsCaughtBeforeTheStartWhichSetsTheTowersBack) {
  TMG01Window& g = MakeMG01(MG01LevelXml("", kTowers), false);
  g.GetTowers()[2].state = 3;  // on the start's block
  for (int i = 0; i < 300; ++i) g.Update();
  EXPECT_FALSE(g.IsCaught());
  Press("butstart");
  EXPECT_EQ(g.GetTowers()[2].state, 2);
  EXPECT_FLOAT_EQ(g.GetTowers()[2].elapsed, 0);
  g.Update();
  EXPECT_FALSE(g.IsCaught());
}

TEST_F(MG01Test, WithoutTheInfoWindowALossIsLoggedAndRetriedAtOnce) {
  LogCapture log;
  TMG01Window& g = MakeMG01(MG01LevelXml("", kTowers));
  g.GetTowers()[0].effTime = 1000;
  Click({3, 1});
  for (int i = 0; i < 2000 && !g.IsCaught(); ++i) g.Update();
  g.Update();
  EXPECT_FALSE(g.IsEnded());
  EXPECT_EQ(g.GetManCell(), (MG01Cell_t{6, 13}));
  EXPECT_TRUE(log.Contains("info \"infolosegame\" is not shown")) << log.Text();
  EXPECT_FALSE(Has("win minigameWinMsg1_1"));
}

TEST_F(MG01Test, BadTowerListsAreReportedAndLightNothing) {
  const char* lists[] = {
      "",
      "<Towers><Tower state='0' effTime='3'/><Tower state='1' effTime='3'/><Tower state='2' effTime='3'/></Towers>",
      "<Towers><Tower state='0'/><Tower state='1'/><Tower state='1'/><Tower state='3'/></Towers>",
      "<Towers><Tower state='0'/><Tower state='1'/><Tower state='2'/><Tower state='7'/></Towers>",
  };
  for (const char* towers : lists) {
    LogCapture log;
    TMG01Window& g = MakeMG01(MG01LevelXml("", towers));
    EXPECT_TRUE(g.GetTowers().empty()) << towers;
    EXPECT_TRUE(log.Contains("\"Towers\" needs four")) << towers;
    Click({3, 1});
    Walk();
    g.Update();
    EXPECT_FALSE(g.IsCaught()) << towers;
    g.Draw();
  }
}

TEST_F(MG01Test, MissingRequiredPicturesAreLogged) {
  LogCapture log;
  TMG01Window& g = MakeMG01("<level><Common/>" + std::string(kTowers) + "</level>");
  EXPECT_TRUE(log.Contains("the man's picture is missing"));
  EXPECT_TRUE(log.Contains("\"KeyPict\" and \"GatePict\" are required"));
  // Without a key only the gate is left to reach.
  EXPECT_EQ(g.GetTargets().size(), 1u);
  g.Update();
  g.Draw();
}

TEST_F(MG01Test, SkipPutsTheManOnTheGateAndWinsNextFrame) {
  TMG01Window& g = MakeMG01(MG01LevelXml("", kTowers));
  Click({5, 9});
  g.Update();
  Press("butskip");
  Answer("YesNo", 1);
  for (int i = 0; i < 100 && !Has("win minigameWinMsg1_1"); ++i) g.Update();
  EXPECT_TRUE(g.IsWon());
  EXPECT_EQ(g.GetManCell(), (MG01Cell_t{8, 1}));
  EXPECT_FALSE(g.GetKeyPict()->visible);
  ASSERT_TRUE(Has("win minigameWinMsg1_1"));
  g.Update();
  EXPECT_EQ(events.back(), "location MG01Window [pics/exit]");
}

TEST_F(MG01Test, PlayedToTheWinWithClicks) {
  TMG01Window& g = MakeMG01(MG01LevelXml("", kTowers));
  Click({2, 4});
  Walk();
  g.Update();
  EXPECT_FALSE(g.GetKeyPict()->visible);
  EXPECT_TRUE(g.GetGatePict()->visible);
  // Wait for tower 0 to light the block away from the way up.
  for (int i = 0; i < 2000 && g.GetTowers()[0].state != 3; ++i) g.Update();
  Click({9, 0});
  Walk();
  for (int i = 0; i < 100 && !Has("win minigameWinMsg1_1"); ++i) g.Update();
  EXPECT_FALSE(g.IsCaught());
  ASSERT_TRUE(Has("win minigameWinMsg1_1"));
  EXPECT_FALSE(g.GetGatePict()->visible);
  g.Update();
  EXPECT_EQ(events.back(), "location MG01Window [pics/exit]");
  g.Draw();
}

// A demo level as the data folder has it, opened and started in the window.
class MG01DemoTest : public MG01Test {
 protected:
  TMG01Window& OpenDemoLevel(int32_t level) {
    const std::string file = "minigame1_" + std::to_string(level) + ".xml";
    std::ifstream in(std::string(QX_SOURCE_DIR) + "/data/assets/" + file);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(xml.empty()) << file;
    SelectedMiniGameLevel = level;
    WriteFile("assets/" + file, xml);
    mg = std::make_unique<TMG01Window>();
    mg->Init(MapStyle{});
    mg->PostInit(MapStyle{});
    current = mg.get();
    Press("butstart");
    return *mg;
  }
  // What the field shows: the lattice point of each lit block.
  std::vector<MG01Cell_t> SeenLit() const {
    std::vector<MG01Cell_t> lit;
    for (const TPixelRect& area : mg->LitAreas()) {
      for (int32_t i = 0; i < 16; ++i) {
        const MG01Cell_t point{i % 4, i / 4};
        if (MG01Maze::BlockRect(point) == area) lit.push_back(point);
      }
    }
    return lit;
  }
  // Where the walker is seen standing, as he is drawn.
  MG01Cell_t SeenWalker() const { return MazePerson::NearestFreeCell(mg->ManPoint()); }
};

// A person who watches the light wins each demo level within a few tries
// whether his clicks come one or three seconds after what he saw: no click
// has to be timed closer than that. He clicks at most once a second and
// sees a lose message through, which starts the try again.
TEST_F(MG01DemoTest, EachLevelIsWonByAPersonWhoWatchesTheLightAndIsSlowToClick) {
  constexpr int32_t kUpdatesPerSecond = 62;
  constexpr int kTries = 4;
  for (int32_t level : {1, 2}) {
    for (int32_t reaction : {62, 94, 125, 156, 188}) {
      SCOPED_TRACE("level " + std::to_string(level) + ", clicks " + std::to_string(reaction) + " updates late");
      events.clear();
      int catches = 0;
      SetMiniGameInfoShower([&catches](TBoardWidget*, const TSharedString& name) {
        catches += name == "infolosegame";
        return true;
      });
      TMG01Window& g = OpenDemoLevel(level);
      const MazePerson person(g.GetKeyCell());
      std::optional<MG01Cell_t> clicked, pending;
      int32_t clickAt = -1, lastClick = -kUpdatesPerSecond;
      const std::string won = "win minigameWinMsg1_" + std::to_string(level);
      int32_t t = 0;
      for (; t < 600 * kUpdatesPerSecond && catches < kTries && !Has(won); ++t) {
        if (g.IsEnded() && g.IsCaught()) {
          Answer("Infos", 3);  // "Try again"
          clicked = pending = std::nullopt;
          continue;
        }
        if (pending && t >= clickAt) {
          Click(*pending);
          clicked = pending;
          pending = std::nullopt;
          lastClick = t;
        }
        if (!pending) {
          const MG01Cell_t walker = SeenWalker();
          const std::optional<MG01Cell_t> next = person.Decide(SeenLit(), walker, !g.GetKeyPict()->visible);
          if (next && !(clicked && *clicked == *next) && !(*next == walker)) {
            pending = next;
            clickAt = std::max(t + reaction, lastClick + kUpdatesPerSecond);
          }
        }
        g.Update();
      }
      EXPECT_TRUE(Has(won)) << catches << " catches in " << t / kUpdatesPerSecond << " s";
      SetMiniGameInfoShower(nullptr);
      mg.reset();
    }
  }
}

// The light still has to be watched: a walker sent straight to the key and
// then to the gate is caught on the way.
TEST_F(MG01DemoTest, EachLevelCatchesAWalkerWhoGoesStraightOn) {
  for (int32_t level : {1, 2}) {
    SCOPED_TRACE(level);
    SetMiniGameInfoShower([](TBoardWidget*, const TSharedString&) { return true; });
    TMG01Window& g = OpenDemoLevel(level);
    Click(g.GetKeyCell());
    for (int i = 0; i < 6000 && !g.IsCaught() && !g.IsWon(); ++i) {
      g.Update();
      if (!g.GetKeyPict()->visible && g.GetPath().size() == 1 && g.GetTargets().size() == 1) Click({8, 1});
    }
    EXPECT_TRUE(g.IsCaught());
    SetMiniGameInfoShower(nullptr);
    mg.reset();
  }
}

// A try starts in the dark, and the dark lasts long enough to step off:
// after Start, after "Try again", and on the level that starts again at the
// key once it was taken, at the key.
TEST_F(MG01DemoTest, EachTryStartsWithTheWalkersCellDarkForSeconds) {
  constexpr int32_t kLeastUpdates = 8 * 62;
  struct Case {
    int32_t level;
    bool caughtFirst;
    bool keyTaken;
  };
  const Case cases[] = {{1, false, false}, {1, true, false}, {1, true, true},
                        {2, false, false}, {2, true, false}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.caughtFirst ? ", tried again" : "") +
                 (c.keyTaken ? " with the key taken" : ""));
    SetMiniGameInfoShower([](TBoardWidget*, const TSharedString&) { return true; });
    TMG01Window& g = OpenDemoLevel(c.level);
    const MG01Cell_t key = g.GetKeyCell();
    if (c.caughtFirst) {
      // Led in the dark (no lantern) to the key when wanted, then caught by
      // a light put on the walker's block.
      g.GetTowers().clear();
      if (c.keyTaken) {
        Click(key);
        Walk();
        g.Update();
        ASSERT_FALSE(g.GetKeyPict()->visible);
      }
      MG01Tower_t light;
      const MG01Cell_t block = MazePerson::BlockOf(g.GetManCell());
      light.column = block.column / 2;
      light.row = block.row / 2;
      light.state = block.column % 2 + 2 * (block.row % 2);
      light.effTime = 1000;
      g.GetTowers().push_back(light);
      g.Update();
      ASSERT_TRUE(g.IsCaught());
      Answer("Infos", 3);
    }
    const MG01Cell_t start = g.GetManCell();
    EXPECT_EQ(start, (c.level == 2 && c.keyTaken) ? key : MazePerson::kStart);
    int32_t dark = 0;
    while (dark < 10000 && !g.IsCaught()) {
      g.Update();
      dark += g.IsCaught() ? 0 : 1;
    }
    EXPECT_GE(dark, kLeastUpdates);
    SetMiniGameInfoShower(nullptr);
    mg.reset();
  }
}

}  // namespace

namespace {

// Earliest win from a start at tick `start` over (cell, key taken, tick),
// with the towers moving as the game moves them: standing or walking one
// cell (13 updates, the last one already in the new cell) must never be lit.
bool DemoLevelCanBeWon(const std::vector<MG01Tower_t>& initial, const MG01Cell_t& key, int start) {
  const int horizon = 4000;
  std::vector<std::vector<MG01Tower_t>> towers{initial};
  for (int t = 1; t <= horizon + 20; ++t) {
    towers.push_back(towers.back());
    for (MG01Tower_t& tower : towers.back()) tower.Update(0.016f);
  }
  auto lit = [&towers](int t, const MG01Cell_t& c) {
    for (const MG01Tower_t& tower : towers[size_t(t)]) {
      if (MG01Maze::BlockHolds(tower.LightPoint(), c)) return true;
    }
    return false;
  };
  std::vector<bool> seen(size_t(horizon) * 2 * 225);
  std::deque<std::tuple<MG01Cell_t, bool, int>> open{{MG01Cell_t{6, 13}, false, start}};
  while (!open.empty()) {
    auto [cell, hasKey, t] = open.front();
    open.pop_front();
    if (cell == key) hasKey = true;
    if (t >= horizon) continue;
    const size_t at = (size_t(t) * 2 + (hasKey ? 1 : 0)) * 225 + size_t(cell.row * 15 + cell.column);
    if (seen[at]) continue;
    seen[at] = true;
    if (hasKey && cell == MG01Cell_t{8, 1}) return true;
    if (!lit(t + 1, cell)) open.push_back({cell, hasKey, t + 1});
    const MG01Cell_t next[4] = {{cell.column - 1, cell.row}, {cell.column + 1, cell.row},
                                {cell.column, cell.row - 1}, {cell.column, cell.row + 1}};
    for (const MG01Cell_t& n : next) {
      if (!MG01Maze::IsFree(n)) continue;
      bool safe = !lit(t + 13, n);
      for (int i = 1; i < 13 && safe; ++i) safe = !lit(t + i, cell);
      if (safe) open.push_back({n, hasKey, t + 13});
    }
  }
  return false;
}

TEST(MG01DemoData, BothLevelsCanBeWonFromTheStart) {
  for (int level : {1, 2}) {
    const std::string path = std::string(QX_SOURCE_DIR) + "/data/assets/minigame1_" + std::to_string(level) + ".xml";
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(path.c_str())) << path;
    const TiXmlElement* root = document.RootElement();
    std::vector<MG01Tower_t> towers;
    for (const TiXmlElement* e = root->FirstChildElement("Towers")->FirstChildElement("Tower"); e;
         e = e->NextSiblingElement("Tower")) {
      MG01Tower_t tower;
      e->QueryIntAttribute("state", &tower.state);
      e->QueryFloatAttribute("effTime", &tower.effTime);
      tower.column = tower.state % 2;
      tower.row = tower.state / 2;
      towers.push_back(tower);
    }
    ASSERT_EQ(towers.size(), 4u);
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(root->FirstChildElement("KeyPict")->Attribute("pos"), "%d,%d", &x, &y), 2);
    const MG01Cell_t key = MG01Maze::PointToCell(x, y);
    EXPECT_TRUE(MG01Maze::IsFree(key));
    EXPECT_TRUE(DemoLevelCanBeWon(towers, key, 0)) << level;
  }
}

}  // namespace
