/*
 * Tests for the mosaic window: pieces are taken from a tray row, carried with the pointer and
 * dropped onto places or left loose. MG09LevelXml builds the level text, and MakeMG09 writes it to
 * assets/minigame9_1.xml and builds a fresh TMG09Window with Init and then PostInit. The helpers
 * then act only through OnMouseDown, OnMouseUp and OnMouseMove. The fixture keeps one pointer
 * position shared by Click, MoveCarriedTo and Drop, so moves are relative to the last click and a
 * drop lands where the last move left the pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/minigames/mg09window.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

// Two interchangeable pieces numbered 1 with two places, one piece 2. The
// tray (right edge 410) shows two of the 130-pixel previews.
std::string MG09LevelXml(const std::string& types, const std::string& parts) {
  // The mosaic corner is 100,50 and the previews start at 20,620 inside a tray rect from x 10, 400
  // wide, which gives the right edge of 410.
  return "<level><Common mosaic_back='mg09/back' mosaic_pos='100, 50' preview_pos='20, 620' "
         "preview_rect='10, 600, 400, 150' mainCursor='cur/main'/>"
         "<Types>" + types + "</Types><Mosaic>" + parts + "</Mosaic>"
         "<ShadowExit texture='pics/exit'/></level>";
}
// The piece indexes follow this order: pieces 0 and 1 are number 1 and piece 2 is number 2.
const char* const kTypes =
    "<Type num='1' img='mg09/p' set='mg09/s' preview='mg09/v'/>"
    "<Type num='1' img='mg09/p' set='mg09/s' preview='mg09/v'/>"
    "<Type num='2' img='mg09/p' set='mg09/s' preview='mg09/v'/>";
// With the mosaic at 100,50 the places lie on screen at x 100, 200 and 300, y 50. Places 0 and 1
// take number 1 and place 2 takes number 2.
const char* const kParts =
    "<Part x='0' y='0' types_nums='1'/><Part x='100' y='0' types_nums='1'/><Part x='200' y='0' types_nums='2'/>";

class MG09Test : public MiniGameTest {
 protected:
  // Pieces are 100 x 100 and previews 130 x 60, which the tray layout and snapping numbers below
  // depend on.
  MG09Test() {
    tutorShown = false;
    shelf.Add("mg09/back", 300, 100);
    shelf.Add("mg09/p", 100, 100);
    shelf.Add("mg09/s", 100, 100);
    shelf.Add("mg09/v", 130, 60);
  }
  // The window is destroyed before the base teardown runs.
  void TearDown() override {
    mg.reset();
    MiniGameTest::TearDown();
  }
  // Each call replaces the previous window, so a test that loops over cases starts every case on a
  // new game.
  TMG09Window& MakeMG09(const std::string& xml) {
    WriteFile("assets/minigame9_1.xml", xml);
    mg = std::make_unique<TMG09Window>();
    mg->Init(MapStyle{});
    mg->PostInit(MapStyle{});
    current = mg.get();
    return *mg;
  }
  // The point is remembered so that MoveCarriedTo and Drop continue from it.
  void Click(const TPixelPoint& p) {
    pointer = p;
    mg->OnMouseDown(p);
    mg->OnMouseUp(p);
  }
  // Takes the n-th shown tray picture.
  void TakeFromTray(int n) {
    // Only shown entries are counted, so n indexes the visible row rather than entries. The click
    // falls 5 pixels inside the preview's corner.
    int seen = 0;
    for (const TrayEntry& e : mg->GetTray().entries) {
      if (e.shown && seen++ == n) {
        Click({int32_t(e.pos.x) + 5, int32_t(e.pos.y) + 5});
        return;
      }
    }
    // Reached only when fewer than n + 1 previews are shown; the test goes on.
    ADD_FAILURE() << "no shown tray picture " << n;
  }
  // Moves the pointer so that the carried piece's corner lands on (x, y).
  void MoveCarriedTo(float x, float y) {
    // The pointer is shifted by the gap between the piece's corner and the target, so the corner
    // lands on (x, y) unless the move is refused. The casts to int32_t truncate fractions.
    const TVec2 at = mg->GetPieces()[size_t(mg->GetCarried())].pos;
    pointer = {pointer.x + int32_t(x - at.x), pointer.y + int32_t(y - at.y)};
    mg->OnMouseMove(pointer);
  }
  void Drop() { Click(pointer); }

  std::unique_ptr<TMG09Window> mg;
  TPixelPoint pointer;
};

// With the second preview at 155, a third would start at 290 and end at 420, past 410, so it stays
// hidden until the row closes up.
TEST_F(MG09Test, TheTrayRowIsCutAtItsRightEdge) {
  TMG09Window& g = MakeMG09(MG09LevelXml(kTypes, kParts));
  const PieceTray& tray = g.GetTray();
  EXPECT_EQ(tray.lastShown, 1);
  EXPECT_FLOAT_EQ(tray.entries[0].pos.x, 20);
  EXPECT_FLOAT_EQ(tray.entries[1].pos.x, 155);
  EXPECT_FALSE(tray.entries[2].shown);
  TakeFromTray(0);
  EXPECT_EQ(g.GetCarried(), 0);
  EXPECT_EQ(tray.lastShown, 1);
  EXPECT_FLOAT_EQ(tray.entries[1].pos.x, 20);
  EXPECT_TRUE(tray.entries[2].shown);
  // Taken from the tray the piece is centred on the pointer.
  EXPECT_FLOAT_EQ(g.GetPieces()[0].pos.x, 25 - 50);
  EXPECT_FLOAT_EQ(g.GetPieces()[0].pos.y, 625 - 50);
  EXPECT_EQ(g.GetPieces()[0].order, 0);
}

// Place 0 is at 100,50. Being 10 off on each axis still snaps, while 11 off on one axis does not.
// At y 500 the piece's bottom reaches 600, the tray's top, so it goes back; at y 499 it stays
// loose.
TEST_F(MG09Test, DropsSnapWithinTenPixelsOfAFreePlace) {
  struct Case {
    float x, y;
    bool fixed, inTray;
  };
  const Case cases[] = {
      {110, 60, true, false},  {90, 40, true, false},   {111, 50, false, false},
      {100, 61, false, false}, {500, 500, false, true},  // its bottom reaches the tray's top
      {500, 499, false, false},
  };
  for (const Case& c : cases) {
    TMG09Window& g = MakeMG09(MG09LevelXml(kTypes, kParts));
    TakeFromTray(0);
    MoveCarriedTo(c.x, c.y);
    Drop();
    const MosaicPiece& piece = g.GetPieces()[0];
    EXPECT_EQ(g.GetCarried(), -1);
    EXPECT_EQ(piece.fixed, c.fixed) << c.x << "," << c.y;
    EXPECT_EQ(piece.inTray, c.inTray) << c.x << "," << c.y;
    if (c.fixed) {
      EXPECT_FLOAT_EQ(piece.pos.x, 100);
      EXPECT_FLOAT_EQ(piece.pos.y, 50);
      EXPECT_FALSE(g.GetPlaces()[0].free);
      EXPECT_EQ(piece.order, 0);  // laid last, it shows on top
    }
    if (!c.fixed && !c.inTray) {
      // A loose piece is taken again where it lies.
      Click({int32_t(c.x) + 50, int32_t(c.y) + 50});
      EXPECT_EQ(g.GetCarried(), 0);
      EXPECT_FLOAT_EQ(g.GetPieces()[0].pos.x, c.x);
    }
  }
}

// A wrong piece left loose on a place does not hide the right one laid there
// after it; the loose one is still taken from under it.
TEST_F(MG09Test, ThePieceLaidLastOnAPlaceShowsOnTop) {
  // Piece 0 is fixed on place 1 first. The second shown preview is then piece 2, which place 0
  // refuses, and piece 1 is laid over it there.
  TMG09Window& g = MakeMG09(MG09LevelXml(kTypes, kParts));
  TakeFromTray(0);
  MoveCarriedTo(200, 50);
  Drop();
  ASSERT_TRUE(g.GetPieces()[0].fixed);
  // Piece 2 (number 2) left loose on place 0, which takes only number 1.
  TakeFromTray(1);
  ASSERT_EQ(g.GetCarried(), 2);
  MoveCarriedTo(100, 50);
  Drop();
  ASSERT_FALSE(g.GetPieces()[2].fixed);
  ASSERT_FALSE(g.GetPieces()[2].inTray);
  TakeFromTray(0);
  ASSERT_EQ(g.GetCarried(), 1);
  MoveCarriedTo(100, 50);
  Drop();
  ASSERT_TRUE(g.GetPieces()[1].fixed);
  // A lower order draws on top.
  EXPECT_LT(g.GetPieces()[1].order, g.GetPieces()[2].order);
  // The click hits place 0, where the fixed piece 1 cannot be taken, so the loose piece 2 under it
  // is taken.
  Click({150, 100});
  EXPECT_EQ(g.GetCarried(), 2);
}

TEST_F(MG09Test, AnOccupiedPlaceSendsThePieceBackAndTheFirstPlaceDecides) {
  TMG09Window& g = MakeMG09(MG09LevelXml(kTypes, kParts));
  TakeFromTray(0);
  MoveCarriedTo(100, 50);
  Drop();
  ASSERT_TRUE(g.GetPieces()[0].fixed);
  // A fixed piece is never taken again.
  Click({150, 100});
  EXPECT_EQ(g.GetCarried(), -1);
  TakeFromTray(0);
  ASSERT_EQ(g.GetCarried(), 1);
  // Being 5 pixels from the occupied place 0 sends piece 1 back to the tray instead of leaving it
  // loose.
  MoveCarriedTo(105, 50);
  Drop();
  EXPECT_TRUE(g.GetPieces()[1].inTray);
  EXPECT_TRUE(g.GetTray().entries[1].visible);
  TakeFromTray(0);
  MoveCarriedTo(200, 55);
  Drop();
  EXPECT_TRUE(g.GetPieces()[1].fixed);
  EXPECT_FALSE(g.GetPlaces()[1].free);
}

// A fourth piece of number 3 is added. SetPieceOrder moves one piece to an order and shifts the
// others to keep 0 to 3. For example, from 3,0,1,2, moving piece 2 from 1 to 0 pushes piece 1 from
// 0 to 1, giving 3,1,0,2.
TEST_F(MG09Test, StackOrdersStayAPermutation) {
  TMG09Window& g = MakeMG09(MG09LevelXml(kTypes + std::string("<Type num='3' img='mg09/p'/>"), kParts));
  struct Case {
    int32_t piece, order;
    int32_t expected[4];
  };
  const Case cases[] = {
      {0, 3, {3, 0, 1, 2}}, {2, 0, {3, 1, 0, 2}}, {3, 1, {3, 2, 0, 1}}, {1, 2, {3, 2, 0, 1}}, {0, 0, {0, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    g.SetPieceOrder(c.piece, c.order);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(g.GetPieces()[i].order, c.expected[i]) << c.piece << "->" << c.order;
  }
}

// A move that would put the corner at -1 is refused entirely and leaves the piece at 300 rather
// than clamping it to 0. A right edge at 834 would touch the pane, so 734 is refused.
TEST_F(MG09Test, ACarriedPieceStopsAtTheEdgesAndBeforeThePane) {
  TMG09Window& g = MakeMG09(MG09LevelXml(kTypes, kParts));
  TakeFromTray(0);
  MoveCarriedTo(300, 300);
  struct Case {
    int32_t dx, dy;
    float x, y;
  };
  // The pane starts at 834: a 100-pixel piece can reach 733.
  const Case cases[] = {{-301, 0, 300, 300}, {-300, 0, 0, 300}, {0, -301, 0, 300}, {733, 0, 733, 300},
                        {1, 0, 733, 300}};
  for (const Case& c : cases) {
    pointer = {pointer.x + c.dx, pointer.y + c.dy};
    g.OnMouseMove(pointer);
    EXPECT_FLOAT_EQ(g.GetPieces()[0].pos.x, c.x) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(g.GetPieces()[0].pos.y, c.y) << c.dx << "," << c.dy;
  }
  // Over the pane the pointer leaves the piece where it was.
  g.OnMouseMove({900, 300});
  EXPECT_FLOAT_EQ(g.GetPieces()[0].pos.x, 733);
}

TEST_F(MG09Test, PauseIgnoresClicks) {
  TMG09Window& g = MakeMG09(MG09LevelXml(kTypes, kParts));
  SetAppActive(false);
  g.Update();
  ASSERT_TRUE(g.IsPaused());
  TakeFromTray(0);
  EXPECT_EQ(g.GetCarried(), -1);
}

// A fourth type, number 9, fits no place, so that piece stays loose after the skip.
TEST_F(MG09Test, SkipFixesPiecesGreedilyAndWinsEvenWithAPieceLeftOver) {
  TMG09Window& g =
      MakeMG09(MG09LevelXml(kTypes + std::string("<Type num='9' img='mg09/p' preview='mg09/v'/>"), kParts));
  Press("butskip");
  Answer("YesNo", 1);
  for (int i = 0; i < 100 && !Has("win minigameWinMsg9_1"); ++i) g.Update();
  EXPECT_TRUE(g.IsWon());
  const float xs[] = {100, 200, 300};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(g.GetPieces()[i].fixed) << i;
    EXPECT_FLOAT_EQ(g.GetPieces()[i].pos.x, xs[i]);
  }
  EXPECT_FALSE(g.GetPieces()[3].fixed);
  ASSERT_TRUE(Has("win minigameWinMsg9_1"));
  g.Update();
  EXPECT_EQ(events.back(), "location MG09Window [pics/exit]");
}

TEST_F(MG09Test, LevelsThatCanStrandAPieceAreReported) {
  struct Case {
    const char* types;
    const char* parts;
    const char* message;
  };
  // These are an empty Types, three pieces for one place, and places whose accepted sets overlap
  // without being equal.
  const Case cases[] = {
      {"", kParts, "\"Types\" holds no pieces"},
      {kTypes, "<Part x='0' y='0' types_nums='1'/>", "more pieces than places"},
      {kTypes, "<Part types_nums='1;2'/><Part types_nums='1'/><Part types_nums='2'/>",
       "places 0 and 1 share pieces but accept different ones"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    MakeMG09(MG09LevelXml(c.types, c.parts));
    EXPECT_TRUE(log.Contains(c.message)) << c.message << "\n" << log.Text();
  }
}

TEST_F(MG09Test, PlayedToTheWinWithClicks) {
  TMG09Window& g = MakeMG09(MG09LevelXml(kTypes, kParts));
  const float places[] = {100, 200, 300};
  for (float x : places) {
    TakeFromTray(0);
    const int32_t piece = g.GetCarried();
    ASSERT_GE(piece, 0);
    // Drops 4 and 3 pixels off fall within the snap distance. The number 2 piece is sent to the
    // place at 300, whichever place the loop is on.
    MoveCarriedTo(g.GetPieces()[size_t(piece)].num == 2 ? 300 : x + 4, 47);
    g.Update();
    g.Draw();
    Drop();
    EXPECT_TRUE(g.GetPieces()[size_t(piece)].fixed) << x;
  }
  for (int i = 0; i < 100 && !Has("win minigameWinMsg9_1"); ++i) g.Update();
  ASSERT_TRUE(Has("win minigameWinMsg9_1"));
  g.Update();
  EXPECT_EQ(events.back(), "location MG09Window [pics/exit]");
}

}  // namespace
