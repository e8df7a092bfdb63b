/*
 * Tests the clothes-matching minigame. DressXml builds its level: four rows (hat, top, bottom,
 * footwear) at x 600, a left arrow and a right arrow per row, a verify button, and the photo and
 * figure persons. The fixture registers every picture the level names. Play follows a fixed path:
 * start, five seconds of photo, then dressing with the arrows. Verify slides the figure in and
 * blinks the wrong rows. It then locks the right rows and slides the figure back, or wins if every
 * row is right. Skip asks yes/no, and yes dresses every row right. Order shuffling and arrow
 * cycling are also tested on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/graphics/sprite.h"
#include "game/minigames/clothesmatch.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/game/minigames/minigametesting.h"

namespace {

// The verify button at (900, 300) is what the win test clicks at (920, 310). Piece pictures are
// looked up under the "cm/" sources.
std::string DressXml(const std::string& persons) {
  return "<Main>"
         "<Common GenderLettersImg='' strPanelText=''/>"
         "<butverify descript='" + ButtonDescriptor("butverify", 900, 300) + "'/>"
         "<Settings select='' happy_end='' notsuccess='' nothappy_end='' errors='' hat_source='cm/'"
         " uniform_source='cm/' pants_source='cm/' shoes_source='cm/'/>"
         "<Arrows/><ArrowsPositionX x1='450' x2='750'/>"
         "<Coords><c x='600' y='150'/><c x='600' y='300'/><c x='600' y='450'/><c x='600' y='600'/></Coords>"
         "<Persons>" + persons + "</Persons>"
         "<ShadowExit texture='pics/exit'/></Main>";
}

// The photo sits at x 300 and the figure at x 600, the place it slides back to after a wrong try.
const char* const kPersons = "<p pic='photo' x='300' y='380'/><p pic='figure' x='600' y='380'/>";

class ClothesMatchTest : public MiniGameTest {
 protected:
  ClothesMatchTest() {
    std::filesystem::create_directories(dir / "assets/clothesmatch");
    for (const char* side : {"left", "right"}) {
      for (const char* suffix : {"", "_mouseover", "_pressed"}) {
        shelf.Add(std::string("clothesmatch/buttons/b_") + side + suffix, 60, 60);
      }
    }
    // The five photos, plus one picture per piece 0 to 5 of each kind, where 0 is the default.
    for (int i = 1; i <= 5; ++i) shelf.Add("clothesmatch/vietnamese/foto" + std::to_string(i), 200, 500);
    shelf.Add("clothesmatch/photo", 200, 500);
    shelf.Add("clothesmatch/figure", 200, 500);
    for (const char* piece : {"hat", "top", "bottom", "footwear"}) {
      for (int i = 0; i <= 5; ++i) {
        const std::string name = std::string("cm/") + piece + "_" + std::to_string(i);
        shelf.Add(name, 100, 80);
        // The piece map looks for a file of the name before it takes the picture.
        WriteFile(name + ".png", "");
      }
    }
    // Without the tutor the game waits for the start button.
    tutorShown = false;
  }
  void TearDown() override {
    window.reset();
    MiniGameTest::TearDown();
  }
  TClothesMatch& Open(std::string xml, uint32_t seed = 7) {
    // Every apostrophe becomes a double quote, so the level text can be written with single quotes
    // inside C++ strings.
    for (char& c : xml) {
      if (c == '\'') c = '"';
    }
    WriteFile("assets/clothesmatch/clothesmatch.xml", xml);
    window = std::make_unique<TClothesMatch>();
    window->Init(MapStyle{{"XML_location", std::string("assets/clothesmatch/clothesmatch.xml")}});
    // Reseeding before PostInit makes the random choices made after it follow the seed.
    window->Reseed(seed);
    window->PostInit(MapStyle{});
    // The fixture's Press and Answer act on the current window.
    current = window.get();
    return *window;
  }
  // Starts the game and waits out the photo.
  void StartDressing() {
    Press("butstart");
    // The photo is still shown at 5000 ms, so 5001 ms ends it.
    Advance(5001);
    window->Update();
  }
  // Arrow 2c is the left arrow of row c and arrow 2c + 1 is the right one. The pointer moves in
  // before it presses so the button sees a full click.
  void ClickArrow(size_t k) {
    const TVec2 at = window->ArrowPlace(k);
    const TPixelPoint p{int32_t(at.x), int32_t(at.y)};
    window->OnMouseMove(p);
    window->OnMouseDown(p);
    window->OnMouseUp(p);
  }
  template <class Done>
  int Pump(uint32_t ms, Done done, int limit = 3000) {
    int updates = 0;
    while (!done() && updates < limit) {
      Advance(ms);
      window->Update();
      ++updates;
    }
    return updates;
  }
  // Returns an empty name if the piece's texture is not a recording one.
  std::string PieceName(size_t c) {
    const auto* texture = dynamic_cast<RecordingTexture*>(window->GetPiece(c)->GetTexture().get());
    return texture ? texture->name : std::string();
  }

  std::unique_ptr<TClothesMatch> window;
};

// Position 0 always shows the default piece 0, and positions 1 to 5 hold each of pieces 1 to 5
// once.
TEST(DressOrders, EveryOrderStartsWithTheDefaultAndPermutesTheFivePieces) {
  for (uint32_t seed = 1; seed < 300; ++seed) {
    TMersenneTwister random;
    random.Seed(seed);
    std::array<DressCategory_t, 4> categories;
    ShuffleDressOrders(random, categories);
    for (const DressCategory_t& c : categories) {
      EXPECT_EQ(c.order[0], 0);
      std::array<int32_t, 5> rest{c.order[1], c.order[2], c.order[3], c.order[4], c.order[5]};
      std::sort(rest.begin(), rest.end());
      EXPECT_EQ(rest, (std::array<int32_t, 5>{1, 2, 3, 4, 5})) << seed;
    }
  }
}

TEST(DressOrders, PositionsCycleThroughOneToFive) {
  struct Case {
    int32_t from;
    bool right;
    int32_t to;
  };
  // Position 0 leaves to 5 on the left and to 1 on the right. Moving right from 5 wraps to 1, and
  // moving left from 1 wraps to 5.
  const Case cases[] = {{0, false, 5}, {0, true, 1}, {5, true, 1}, {1, false, 5}, {3, true, 4}, {3, false, 2}};
  for (const Case& c : cases) {
    DressCategory_t category;
    category.position = c.from;
    c.right ? category.Right() : category.Left();
    EXPECT_EQ(category.position, c.to) << c.from << " " << c.right;
  }
}

TEST_F(ClothesMatchTest, ThePhotoShowsFiveSecondsThenTheDefaultPiecesAndTheArrows) {
  TClothesMatch& w = Open(DressXml(kPersons));
  EXPECT_FALSE(w.IsStarted());  // waits for the start button or the tutor
  Press("butstart");
  EXPECT_TRUE(w.IsPhotoShown());
  EXPECT_FALSE(w.IsDressing());
  EXPECT_TRUE(w.GetVerifyButton()->IsDisabled());
  Advance(5000);
  window->Update();
  EXPECT_TRUE(w.IsPhotoShown());
  Advance(1);
  window->Update();
  EXPECT_FALSE(w.IsPhotoShown());
  EXPECT_TRUE(w.IsDressing());
  EXPECT_FALSE(w.GetVerifyButton()->IsDisabled());
  for (size_t c = 0; c < 4; ++c) EXPECT_EQ(PieceName(c).back(), '0') << c;
  // The first right press shows order[1], the first left press on another row order[5].
  ClickArrow(1);
  EXPECT_EQ(PieceName(0), "cm/hat_" + std::to_string(w.GetCategories()[0].order[1]));
  // Left arrow of the footwear row.
  ClickArrow(6);
  EXPECT_EQ(PieceName(3), "cm/footwear_" + std::to_string(w.GetCategories()[3].order[5]));
}

TEST_F(ClothesMatchTest, AWrongDressBlinksLocksTheRightRowsAndSlidesBack) {
  TClothesMatch& w = Open(DressXml(kPersons));
  StartDressing();
  // Dress the hat and the footwear right, the top and the bottom wrong.
  for (size_t c : {0u, 3u}) {
    while (!w.GetCategories()[c].IsRight()) ClickArrow(2 * c + 1);
  }
  // One right press moves off the default; if that lands on the right piece, a second press moves
  // it off again.
  for (size_t c : {1u, 2u}) {
    ClickArrow(2 * c + 1);
    if (w.GetCategories()[c].IsRight()) ClickArrow(2 * c + 1);
  }
  Press("butverify");
  EXPECT_TRUE(w.IsSlidingIn());
  EXPECT_FALSE(w.IsDressing());
  // Four pixels per update from 600 down to 200.
  const int slide = Pump(16, [&] { return !w.IsSlidingIn(); });
  // 400 px at 4 px per update is 100 updates, and one more update sees that the slide has ended.
  EXPECT_EQ(slide, 101);
  EXPECT_TRUE(w.IsBlinking());
  EXPECT_TRUE(w.IsPhotoShown());
  // Hidden, shown, three times; every step 500 ms.
  std::vector<bool> topShown;
  for (int step = 0; step < 6; ++step) {
    Advance(501);
    window->Update();
    topShown.push_back(w.GetPiece(1)->IsVisible());
    EXPECT_TRUE(w.GetPiece(0)->IsVisible());
  }
  // The wrong top blinks while the right hat stays shown.
  EXPECT_EQ(topShown, (std::vector<bool>{false, true, false, true, false, true}));
  EXPECT_FALSE(w.GetArrow(0)->IsVisible());  // the hat row is locked
  EXPECT_FALSE(w.GetArrow(7)->IsVisible());  // so is the footwear row
  EXPECT_TRUE(w.GetArrow(2)->IsVisible());
  EXPECT_TRUE(w.IsSlidingBack());
  EXPECT_FALSE(w.IsPhotoShown());
  Pump(16, [&] { return !w.IsSlidingBack(); });
  EXPECT_FLOAT_EQ(w.GetFigureX(), 600);
  EXPECT_TRUE(w.IsDressing());
  EXPECT_FALSE(w.GetVerifyButton()->IsDisabled());
  // A new game shows every arrow again: the new photo may want other pieces.
  ASSERT_EQ(qxlua::lua_dostring(L, "BeginGame()"), 0);
  Advance(5001);
  window->Update();
  for (size_t k = 0; k < 8; ++k) EXPECT_TRUE(w.GetArrow(k)->IsVisible()) << k;
}

TEST_F(ClothesMatchTest, DressingRightWinsThroughTheVerifyButton) {
  for (uint32_t seed : {3u, 11u}) {
    events.clear();
    TClothesMatch& w = Open(DressXml(kPersons), seed);
    StartDressing();
    for (size_t c = 0; c < 4; ++c) {
      int clicks = 0;
      while (!w.GetCategories()[c].IsRight() && clicks++ < 5) ClickArrow(2 * c);
      EXPECT_TRUE(w.GetCategories()[c].IsRight()) << seed << " " << c;
      EXPECT_EQ(PieceName(c).back(), char('0' + w.GetPhoto()));
    }
    const TPixelPoint verify{920, 310};
    window->OnMouseMove(verify);
    window->OnMouseDown(verify);
    window->OnMouseUp(verify);
    EXPECT_TRUE(w.IsSlidingIn()) << seed;
    Pump(16, [&] { return !w.IsSlidingIn(); });
    EXPECT_FALSE(w.IsBlinking());
    // After a right dress nothing blinks, and the win follows within the 3000-update limit.
    Pump(100, [&] { return w.IsWon(); });
    EXPECT_TRUE(w.IsWon());
    Pump(16, [&] { return Has("win minigameClothesMatchWinMsg"); }, 50);
    EXPECT_TRUE(Has("win minigameClothesMatchWinMsg")) << seed;
    window->Update();
    // Leaving uses the ShadowExit texture from the level file.
    EXPECT_EQ(events.back(), "location ClothesMatch [pics/exit]");
  }
}

TEST_F(ClothesMatchTest, SkipAnsweredNoKeepsPlayingYesDressesRightEvenDuringThePhoto) {
  TClothesMatch& w = Open(DressXml(kPersons));
  Press("butstart");
  Press("butskip");
  EXPECT_TRUE(w.IsSkipPending());
  // Answer 2 is no: the photo keeps going.
  Answer("YesNo", 2);
  EXPECT_FALSE(w.IsSkipPending());
  EXPECT_TRUE(w.IsPhotoShown());
  Press("butskip");
  // Answer 1 is yes: every row is dressed right and the figure slides in, even while the photo is
  // up.
  Answer("YesNo", 1);
  EXPECT_FALSE(w.IsPhotoShown());  // the photo ends at once
  EXPECT_TRUE(w.IsSlidingIn());
  for (const DressCategory_t& c : w.GetCategories()) EXPECT_TRUE(c.IsRight());
  Pump(16, [&] { return Has("win minigameClothesMatchWinMsg"); });
  EXPECT_TRUE(Has("win minigameClothesMatchWinMsg"));
}

TEST_F(ClothesMatchTest, MissingPersonsAndElementsAreLoggedAndSkipStillWins) {
  LogCapture log;
  // The XML lacks Common, butverify and Coords, and has only one person. Each gap is logged, there
  // is no verify button, and the game can still be won.
  TClothesMatch& w = Open("<Main><Settings/><Persons><p pic='figure' x='600' y='380'/></Persons></Main>");
  for (const char* line : {"no \"Common\"", "no \"butverify\"", "no \"Coords\"", "needs the photo's place"}) {
    EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
  }
  EXPECT_EQ(w.GetVerifyButton(), nullptr);
  w.SetGameWin();
  Pump(16, [&] { return Has("win minigameClothesMatchWinMsg"); });
  EXPECT_TRUE(Has("win minigameClothesMatchWinMsg"));
}

}  // namespace
