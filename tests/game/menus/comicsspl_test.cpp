/*
 * Tests the comics splash window. It opens inside a pushed modal with a skip button and plays its
 * cut-scene, and each mouse release jumps to the next skip point. The window leaves only once, by
 * queuing DoModal('scripts/shadow.lua') and recording a transition to the main game script with
 * the saved background. Open clears the script log after Init and PostInit, so Leaves counts only
 * calls that the test itself causes. UseClickInFlash swaps the common float reader, so that a
 * click can drop the cut-scene and leave after a chosen delay.
 */
#include "game/menus/comicsspl.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/text/textblock.h"
#include "game/story/cutscene.h"
#include "tests/game/story/handovertesting.h"

namespace {

class ComicsTest : public HandOverTest {
 protected:
  void SetUp() override {
    HandOverTest::SetUp();
    for (const char* name : {"cs/a", "cs/b", "cs/shadow"}) shelf.Add(name, 1024, 768);
    shelf.Add("cs/c", 300, 200);
    // Each test starts with the intro not done, so the tests that leave can check that it becomes
    // 1.
    GetGameProgress().gameIntroDone = 0;
  }
  // The reader answers 1 for clickinflash and the given delay for flashStopDelay, and gives every
  // other key its own default.
  void UseClickInFlash(float delay) {
    SetCommonFloatReader([delay](const char* key, float def) {
      if (std::string(key) == "clickinflash") return 1.0f;
      if (std::string(key) == "flashStopDelay") return delay;
      return def;
    });
  }
  // The splash info names the comics file, a page and the script to go to next; the saved
  // background is what the transition must carry and then empty.
  ComicsSpl_t* Open(const char* file) {
    SetSplashInfo(file, "comics/p1", "scripts/maingame.lua");
    SavedBackground() = "bg/garden";
    TModalWindow* modal = PushModal("ComicsSpl", 800, 600);
    auto* comics = new ComicsSpl_t;
    modal->AddChild(comics, true);
    // Init and PostInit get the same style, which gives the window its 800x600 size and a button
    // named butskip.
    MapStyle style{{"w", 800.0}, {"h", 600.0}, {"butskip", Button("butskip", 700)}};
    comics->Init(style);
    comics->PostInit(style);
    // The log is cleared last, so that calls made while opening are not counted as leaves.
    script.scripts.clear();
    return comics;
  }
  long Leaves() const {
    // A count above one would mean the window left twice.
    return std::count(script.scripts.begin(), script.scripts.end(), "DoModal('scripts/shadow.lua')");
  }
  // A full click: press, then release at the same point, mid-height and at x 10 unless given.
  void Release(ComicsSpl_t* comics, int x = 10) {
    comics->OnMouseDown({x, 300});
    comics->OnMouseUp({x, 300});
  }
};

TEST_F(ComicsTest, MusicKeysComeFromTheComicsName) {
  const struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"splash/intro1.xml", "music_intro1"},
      {"intro1.xml", "music_intro1"},
      {"splash/splash/a.xml.xml", "music_splash/a.xml"},  // only the first of each goes
      {"", "music_"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ComicsSpl_t::MusicKey(c.name).CStr(), c.key) << c.name;
}

TEST_F(ComicsTest, ReleasesJumpThroughTheSkipPointsThenLeaveOnce) {
  // One pass uses the default reader and one uses clickinflash with no stop delay; SetUp runs
  // again so that each pass starts from fresh fixture state.
  for (bool clickInFlash : {false, true}) {
    SCOPED_TRACE(clickInFlash);
    SetUp();
    if (clickInFlash) UseClickInFlash(0);
    ComicsSpl_t* comics = Open("cutscene.xml");
    ASSERT_TRUE(comics->IsPlaying());
    ASSERT_NE(ComicsSpl_t::ComicsCutScene, nullptr);
    // Opening the comics marks it shown: no second offer in this level.
    EXPECT_TRUE(GetGameProgress().HasComicsName("cutscene.xml"));
    // The first release jumps to the skip point at 1.5 s, and the second to 4.0 s, without
    // leaving.
    Release(comics);
    EXPECT_FLOAT_EQ(ComicsSpl_t::ComicsCutScene->GetTime(), 1.5f);
    Release(comics);
    EXPECT_FLOAT_EQ(ComicsSpl_t::ComicsCutScene->GetTime(), 4.0f);
    EXPECT_EQ(Leaves(), 0);
    // The third release leaves; only with clickinflash is the shared cut-scene already gone at
    // this point.
    Release(comics);
    EXPECT_EQ(Leaves(), 1);
    EXPECT_EQ(Transition(), "ComicsSpl > scripts/maingame.lua [bg/garden]");
    EXPECT_STREQ(SavedBackground().CStr(), "");
    EXPECT_EQ(ComicsSpl_t::ComicsCutScene == nullptr, clickInFlash);
    // The end of the cut-scene, more clicks and the skip button leave no second time.
    Release(comics);
    // 400 ticks of 16 ms play well past the cut-scene's end at about 5 s.
    for (int i = 0; i < 400; ++i) comics->Update();
    comics->SendMessage(new TMessage(kButtonPress, "butskip", comics));
    EXPECT_EQ(Leaves(), 1);
    // Destroying the window must leave the shared ComicsCutScene pointer null in both passes.
    manager.PopModal();
    manager.DeletePendingWindows();
    EXPECT_EQ(ComicsSpl_t::ComicsCutScene, nullptr);
  }
}

TEST_F(ComicsTest, AStopWithADelayLeavesWhenTheDelayIsOver) {
  UseClickInFlash(0.5f);
  ComicsSpl_t* comics = Open("cutscene.xml");
  // With a 0.5 s stop delay, the third release drops the cut-scene at once, but the window leaves
  // only after Update has counted out the delay.
  for (int i = 0; i < 3; ++i) Release(comics);
  EXPECT_EQ(ComicsSpl_t::ComicsCutScene, nullptr);
  EXPECT_EQ(Leaves(), 0);
  int ticks = 0;
  // The cap ends the loop if the window never leaves.
  while (Leaves() == 0 && ticks < 100) {
    comics->Update();
    ++ticks;
  }
  EXPECT_EQ(ticks, 32);  // 0.5 s in steps of 16 ms
  EXPECT_EQ(GetGameProgress().gameIntroDone, 1);
}

TEST_F(ComicsTest, ACutSceneThatEndsByItselfLeavesWithoutAClick) {
  ComicsSpl_t* comics = Open("cutscene.xml");
  int ticks = 0;
  while (Leaves() == 0 && ticks < 1000) {
    comics->Update();
    ++ticks;
  }
  // Two sets of 2 and 3 s; each tick plays 16 ms.
  EXPECT_GT(ticks, 5.0f / 0.016f);
  EXPECT_LT(ticks, 5.6f / 0.016f);
  EXPECT_TRUE(comics->IsFinished());
  EXPECT_EQ(GetGameProgress().gameIntroDone, 1);
  EXPECT_EQ(Transition(), "ComicsSpl > scripts/maingame.lua [bg/garden]");
}

TEST_F(ComicsTest, TheSkipButtonLeavesAtOnce) {
  ComicsSpl_t* comics = Open("cutscene.xml");
  ASSERT_NE(comics->GetSkipButton(), nullptr);
  // The press leaves on the spot, with no release or tick, and marks the intro done.
  comics->SendMessage(new TMessage(kButtonPress, "butskip", comics));
  EXPECT_EQ(Leaves(), 1);
  EXPECT_EQ(GetGameProgress().gameIntroDone, 1);
}

TEST_F(ComicsTest, WithoutAnythingToPlayTheTextPageShows) {
  // empty.xml has nothing to play, so no cut-scene is made and the window shows a text page with
  // two links.
  ComicsSpl_t* comics = Open("empty.xml");
  EXPECT_FALSE(comics->IsPlaying());
  EXPECT_EQ(ComicsSpl_t::ComicsCutScene, nullptr);
  ASSERT_EQ(comics->GetLinks().size(), 2u);
  const ComicsSpl_t::Link& link = comics->GetLinks().back();
  // The last text is cut to its laid-out line.
  EXPECT_EQ(link.rect.left, 312);
  // The line starts at 312 and ends no further than 712, the right edge of the text box.
  EXPECT_LE(link.rect.right, 712);
  // Moving onto the link turns its red to 200/255, and moving off sets it back to 0; OnMouseMove
  // reports both as handled.
  EXPECT_TRUE(comics->OnMouseMove({link.rect.left + 1, link.rect.top + 1}));
  EXPECT_FLOAT_EQ(link.text->GetColor().r, 200 / 255.0f);
  EXPECT_TRUE(comics->OnMouseMove({5, 5}));
  EXPECT_FLOAT_EQ(link.text->GetColor().r, 0.0f);
  // A release anywhere else leaves.
  Release(comics, 5);
  EXPECT_EQ(Leaves(), 1);
}

}  // namespace
