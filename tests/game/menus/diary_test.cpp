#include "game/menus/diarywin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <tinyxml.h>

#include "core/text/textblock.h"
#include "game/data/gametext.h"
#include "game/story/diaryopenparams.h"
#include "game/menus/diarypages.h"
#include "game/ui/animbutton.h"
#include "tests/game/story/handovertesting.h"

namespace {

TEST(DiaryTurnMesh, FoldsTheRightPageOntoItsSpineAndUnfoldsTheLeft) {
  const float w = 400, h = 300, L = 100, T = 50;
  DiaryVertex_t mesh[kDiaryTurnVertices];
  // The first triangle's corners are grid points (0,0), (0,1), (1,0); the
  // second cell's last triangle ends at grid row 1 column 3.
  const struct {
    bool firstHalf;
    float t;
    const char* shape;
  } cases[] = {{true, 0, "flat"}, {true, 1, "on spine"}, {false, 1, "flat"}, {false, 0, "on spine"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.firstHalf ? "first " : "second ") + std::to_string(c.t));
    BuildDiaryTurnMesh(mesh, c.firstHalf, c.t, w, h, 512, 512, L, T);
    float minX = 1e9f, maxX = -1e9f;
    for (const DiaryVertex_t& v : mesh) {
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      EXPECT_FLOAT_EQ(v.z, 1.0f);
      EXPECT_FLOAT_EQ(v.nz, 1.0f);
    }
    if (std::string(c.shape) == "flat") {
      // Every vertex at its grid point.
      for (int k = 0; k < kDiaryTurnVertices; ++k) {
        const DiaryVertex_t& v = mesh[k];
        const float j = (v.x - L) / (w / 4), i = (v.y - T) / (h / 3);
        EXPECT_NEAR(j, std::round(j), 1e-4) << k;
        EXPECT_NEAR(i, std::round(i), 1e-4) << k;
        EXPECT_NEAR(v.u, j / 4 * (w / 512), 1e-5) << k;
        EXPECT_NEAR(v.v, i / 3 * (h / 512), 1e-5) << k;
      }
      EXPECT_FLOAT_EQ(minX, L);
      EXPECT_FLOAT_EQ(maxX, L + w);
    } else {
      // Every column on the spine: the left edge for the right page, the right edge for the left page.
      const float spine = c.firstHalf ? L : L + w;
      EXPECT_NEAR(minX, spine, 1e-3);
      EXPECT_NEAR(maxX, spine, 1e-3);
      float freeEdgeDrop = 0;
      for (const DiaryVertex_t& v : mesh) {
        const float row = std::round((v.y - T) / (h / 3));
        freeEdgeDrop = std::max(freeEdgeDrop, v.y - (T + row * h / 3));
      }
      EXPECT_NEAR(freeEdgeDrop, 20.0f, 1e-3);
    }
  }
  // Triangle order: (0,0) (0,1) (1,0), then (0,1) (1,1) (1,0).
  BuildDiaryTurnMesh(mesh, true, 0, w, h, 512, 512, L, T);
  const float expected[6][2] = {{L, T}, {L + 100, T}, {L, T + 100}, {L + 100, T}, {L + 100, T + 100}, {L, T + 100}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(mesh[k].x, expected[k][0]) << k;
    EXPECT_FLOAT_EQ(mesh[k].y, expected[k][1]) << k;
  }
  // Half-way the lower outer corner leads the fold.
  BuildDiaryTurnMesh(mesh, true, 0.25f, w, h, 512, 512, L, T);
  const DiaryVertex_t& topOuter = mesh[3 * 6 + 1];          // grid row 0, column 4
  const DiaryVertex_t& bottomOuter = mesh[(2 * 4 + 3) * 6 + 4];  // grid row 3, column 4
  EXPECT_LT(bottomOuter.x, topOuter.x);
}

TEST(DiaryPhotoPaste, FillsOnlySeeThroughPixelsInsideThePage) {
  const uint32_t photo[4] = {0xFF0000AA, 0xFF0000BB, 0xFF0000CC, 0xFF0000DD};  // 2 x 2
  uint32_t page[3 * 3] = {0x63000000, 0x64000000, 0x00000000,   //
                          0x00000000, 0xFF123456, 0x00000000,   //
                          0x00000000, 0x00000000, 0x00000000};
  PastePhotoPixels(photo, 2, 2, 2, page, 3, 3, 3, 0, 0);
  EXPECT_EQ(page[0], 0xFF0000AAu);  // alpha 99: replaced
  EXPECT_EQ(page[1], 0x64000000u);  // alpha 100: kept
  EXPECT_EQ(page[3], 0xFF0000CCu);
  EXPECT_EQ(page[4], 0xFF123456u);
  // Placed over the corner: only the part inside the page is written.
  uint32_t small[2 * 2] = {};
  PastePhotoPixels(photo, 2, 2, 2, small, 2, 2, 2, 1, -1);
  EXPECT_EQ(small[0], 0u);
  EXPECT_EQ(small[1], 0xFF0000CCu);
  EXPECT_EQ(small[2], 0u);
  EXPECT_EQ(small[3], 0u);
  PastePhotoPixels(photo, 2, 2, 2, small, 2, 2, 2, 5, 5);
  EXPECT_EQ(small[1], 0xFF0000CCu);
}

TEST(DiaryEffect, RampsAlphaScaleAndThePageShift) {
  TiXmlElement e("effectEnter");
  e.SetAttribute("alphaStart", "0");
  e.SetAttribute("alphaEnd", "1");
  e.SetAttribute("scaleStart", "1.2");
  e.SetAttribute("time", "2");
  e.SetAttribute("PageMoveSpeedX", "10");
  e.SetAttribute("ConverselyCountTime", "1");
  DiaryEffect_t effect(e);
  EXPECT_FLOAT_EQ(effect.PageOffset().x, 20.0f);  // shrinks from speed x time
  effect.Update(1);
  EXPECT_FLOAT_EQ(effect.alpha, 0.0f);  // not started
  effect.Start();
  effect.Update(1);
  EXPECT_FLOAT_EQ(effect.alpha, 0.5f);
  EXPECT_FLOAT_EQ(effect.scale, 1.1f);
  EXPECT_FLOAT_EQ(effect.PageOffset().x, 10.0f);
  effect.Update(5);
  EXPECT_FALSE(effect.running);
  EXPECT_FLOAT_EQ(effect.alpha, 1.0f);
  EXPECT_FLOAT_EQ(effect.PageOffset().x, 0.0f);
  TiXmlElement none("effectExit");
  DiaryEffect_t zero(none);
  zero.Start();
  EXPECT_FALSE(zero.running);  // time 0 never runs
}

class DiaryTest : public HandOverTest {
 protected:
  void SetUp() override {
    HandOverTest::SetUp();
    preloads.clear();
    DiaryWin_t::SetPreloader([this](const TSharedString& location) { preloads.push_back(location.CStr()); });
    GetGameProgress().AddComicsName("splash/intro1.xml");
    SetCommonFloatReader(nullptr);
  }
  void TearDown() override {
    DiaryWin_t::SetPreloader(nullptr);
    SetDiaryOpenParams("scripts/maingame.lua", "", "");
    HandOverTest::TearDown();
  }
  DiaryWin_t* Open(const char* pop, const char* next, const char* reveal) {
    DiaryWin_t::SetOpenParams(pop, next, reveal);
    TModalWindow* modal = PushModal("DiaryWin", 800, 600);
    auto* diary = new DiaryWin_t;
    modal->AddChild(diary, true);
    MapStyle style{{"w", 800.0}, {"h", 600.0}, {"butclose", Button("butclose", 700)}, {"buttmenu", Button("buttmenu", 600)}};
    diary->Init(style);
    diary->PostInit(style);
    script.scripts.clear();
    return diary;
  }
  // Ticks of 16 ms until the state is reached; the count.
  int TicksUntil(DiaryWin_t* diary, int32_t state, int budget = 500) {
    for (int tick = 1; tick <= budget; ++tick) {
      diary->Update();
      if (diary->GetState() == state) return tick;
    }
    return -1;
  }
  std::vector<std::string> preloads;
};

TEST_F(DiaryTest, TheOpeningParametersChooseThePageAndThePreload) {
  const struct {
    const char* next;
    const char* reveal;
    int32_t state;
    int32_t page;
    std::vector<std::string> preloads;
    const char* lastDiaryLocation;
  } cases[] = {
      {"", "", DiaryWin_t::kIdle, -1, {}, ""},
      {"b", "", DiaryWin_t::kIdle, 1, {"b"}, "b"},
      {"x", "", DiaryWin_t::kIdle, 0, {"x"}, "a"},  // an unknown page opens the first
      // The revealed page is the location just won: play would come back to the next one.
      {"b", "a", DiaryWin_t::kEntering, 0, {"b"}, "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.next) + "/" + c.reveal);
    SetUp();
    GetGameProgress().lastDiaryLocation = "";
    DiaryWin_t* diary = Open("", c.next, c.reveal);
    EXPECT_EQ(diary->GetState(), c.state);
    EXPECT_EQ(diary->GetPageIndex(), c.page);
    EXPECT_EQ(preloads, c.preloads);
    EXPECT_STREQ(GetGameProgress().lastDiaryLocation.CStr(), c.lastDiaryLocation);
    ASSERT_EQ(diary->GetPages().size(), 2u);
    if (c.page >= 0) {
      EXPECT_EQ(diary->GetTextItems()[0].text->GetText(), GetGameText(c.page == 0 ? "diary_a" : "diary_b"));
      EXPECT_TRUE(diary->GetTextItems()[1].text->GetText().IsEmpty());  // only "Text" items get the page
    }
    manager.PopModal();
    manager.DeletePendingWindows();
  }
}

TEST_F(DiaryTest, ARevealedPageTurnsToTheNextInTwoHalvesThenLeavesForIt) {
  DiaryWin_t* diary = Open("", "b", "a");
  EXPECT_FALSE(diary->GetCloseButton()->IsVisible());
  EXPECT_TRUE(GetDiaryOpenParams().revealPage.IsEmpty());
  // Clicks are swallowed while the page is revealed.
  EXPECT_TRUE(diary->OnMouseDown({710, 10}));
  // The entry effect takes 0.47 s: 30 ticks of 16 ms.
  EXPECT_EQ(TicksUntil(diary, DiaryWin_t::kTurning), 30);
  EXPECT_EQ(diary->GetPageIndex(), 1);
  EXPECT_TRUE(diary->GetCloseButton()->IsVisible());
  EXPECT_TRUE(GetDiaryOpenParams().nextPage.IsEmpty());
  // Two halves of 0.33 s each: 21 ticks each.
  EXPECT_TRUE(diary->GetTurnHalf());
  EXPECT_EQ(TicksUntil(diary, DiaryWin_t::kIdle), 42);
  EXPECT_STREQ(GetGameProgress().lastDiaryLocation.CStr(), "b");
  EXPECT_EQ(preloads, std::vector<std::string>{"b"});  // once, when the revealed page opened
  // Close: the exit effect (0.17 s), then the hand-over to the location.
  SetNextLocName("b");
  diary->SendMessage(new TMessage(kButtonPress, "butclose", diary));
  EXPECT_FALSE(diary->GetCloseButton()->IsVisible());
  int ticks = 0;
  while (std::count(script.scripts.begin(), script.scripts.end(), "DoModal('scripts/shadow.lua')") == 0 && ticks < 100) {
    diary->Update();
    ++ticks;
  }
  EXPECT_EQ(ticks, 11);
  EXPECT_EQ(Transition(), "DiaryWin > scripts/maingame.lua [backgrounds/sh1]");
  EXPECT_TRUE(GetGameProgress().lastDiaryLocation.IsEmpty());
  for (int i = 0; i < 50; ++i) diary->Update();
  EXPECT_EQ(std::count(script.scripts.begin(), script.scripts.end(), "DoModal('scripts/shadow.lua')"), 1);
}

TEST_F(DiaryTest, ADiaryOverTheGameFadesInThenReopensItself) {
  DiaryWin_t* diary = Open("MainGame", "b", "a");
  EXPECT_TRUE(diary->IsFadingIn());
  // The fading diary keeps the page to reveal for the one it reopens as, and preloads nothing.
  EXPECT_STREQ(GetDiaryOpenParams().revealPage.CStr(), "a");
  EXPECT_TRUE(preloads.empty());
  for (int i = 0; i < 29; ++i) diary->Update();
  EXPECT_TRUE(script.scripts.empty());
  diary->Update();
  EXPECT_EQ(script.scripts, (std::vector<std::string>{"PopModal('MainGame')", "DoModal('scripts/diarywin.lua')"}));
  EXPECT_TRUE(GetDiaryOpenParams().windowToPop.IsEmpty());
  manager.PopModal();
  manager.DeletePendingWindows();
  DiaryWin_t* reopened = Open("", "b", "a");
  EXPECT_FALSE(reopened->IsFadingIn());
  EXPECT_EQ(reopened->GetState(), DiaryWin_t::kEntering);
  EXPECT_EQ(preloads, std::vector<std::string>{"b"});
}

// The close button is the book's single way on: Escape and Enter alike press
// it, and like the buttons they wait for the book to lie idle: during the
// reveal and the turn they do nothing.
TEST_F(DiaryTest, EscapeAndEnterCloseTheIdleBookAsTheCloseButtonDoes) {
  for (const uint8_t key : {uint8_t(27), uint8_t(13)}) {
    SCOPED_TRACE(int(key));
    DiaryWin_t* diary = Open("", "b", "a");
    EXPECT_FALSE(diary->OnKeyDown(key, 0));
    EXPECT_EQ(TicksUntil(diary, DiaryWin_t::kTurning), 30);
    EXPECT_FALSE(diary->OnKeyDown(key, 0));
    EXPECT_EQ(diary->GetState(), DiaryWin_t::kTurning);
    EXPECT_EQ(TicksUntil(diary, DiaryWin_t::kIdle), 42);
    EXPECT_TRUE(diary->OnKeyDown(key, 0));
    EXPECT_EQ(diary->GetState(), DiaryWin_t::kLeaving);
    EXPECT_FALSE(diary->GetCloseButton()->IsVisible());
    manager.PopModal();
    manager.DeletePendingWindows();
  }
}

TEST_F(DiaryTest, TheMenuButtonLeavesForTheMainMenu) {
  DiaryWin_t* diary = Open("", "b", "");
  diary->SendMessage(new TMessage(kButtonPress, "buttmenu", diary));
  EXPECT_EQ(Transition(), "DiaryWin > scripts/mainmenu.lua [backgrounds/sh1]");
}

}  // namespace
