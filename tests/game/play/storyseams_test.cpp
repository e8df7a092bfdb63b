/*
 * Checks the story seams that InstallStoryScreenSeams puts in place. Every way of leaving a screen
 * through the scene hand-over opens the shadow script exactly once and records one transition.
 * Setting the diary's open parameters after a location fills in the page to reveal and turns to
 * the next location. Cut scenes made from found-item videos start, skip and run to their last
 * entry, and a missing file only fails at Start.
 */
#include "game/play/storyseams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/story/diaryopenparams.h"
#include "game/play/scenecutscene.h"
#include "game/play/scenehandover.h"
#include "tests/game/story/handovertesting.h"

namespace {

class StorySeamsTest : public HandOverTest {
 protected:
  void SetUp() override {
    HandOverTest::SetUp();
    InstallStoryScreenSeams();
    GetGameProgress().AddComicsName("splash/intro1.xml");
  }
  // The hand-over and cut-scene player are cleared, so no later test sees this test's objects.
  void TearDown() override {
    SetSceneHandOver(nullptr);
    SetSceneCutScenePlayer(nullptr);
    HandOverTest::TearDown();
  }
  // Only exact matches of the shadow call are counted.
  long Shadows() const { return std::count(script.scripts.begin(), script.scripts.end(), "DoModal('scripts/shadow.lua')"); }
};

TEST_F(StorySeamsTest, EachSceneTransitionOpensOneShadow) {
  OpenerBoard window(&notices);  // board name "Menu"
  SceneHandOver_t& handOver = GetSceneHandOver();
  const struct {
    const char* what;
    std::function<void()> leave;
    const char* transition;
  } cases[] = {
      {"filled, then opened", [&] {
         handOver.ChangeWithShadow(&window, "scripts/mg.lua", false, "");
         handOver.RunTransitionLines(&window);
       },
       "Menu > scripts/mg.lua [backgrounds/sh1]"},
      {"opened, then filled", [&] {
         handOver.RunTransitionLines(&window);
         handOver.ChangeWithShadow(&window, "DoModal('scripts/diarywin.lua')", true, "");
       },
       "Menu > DoModal('scripts/diarywin.lua') [backgrounds/sh1]"},
      {"switched", [&] {
         handOver.SwitchScreen(&window, "scripts/maingame.lua", "MainGame");
         handOver.RunTransitionLines(&window);
       },
       "MainGame > scripts/maingame.lua [backgrounds/sh1]"},
      {"next location", [&] { EXPECT_TRUE(handOver.StartLocationGame(&window)); }, "Menu > scripts/maingame.lua [backgrounds/sh1]"},
  };
  for (const auto& c : cases) {
    // Clearing the recorded scripts makes each case's shadow count its own.
    script.scripts.clear();
    c.leave();
    EXPECT_EQ(Shadows(), 1) << c.what;
    EXPECT_EQ(Transition(), c.transition) << c.what;
  }
}

TEST_F(StorySeamsTest, TheDiaryAfterALocationRevealsTheSheetAndTurnsToTheNextLocation) {
  GetSceneHandOver().SetDiaryOpenParams("garden", "garden", "MainGame");
  const DiaryOpenParams_t& params = GetDiaryOpenParams();
  EXPECT_TRUE(params.windowToPop.IsEmpty());
  EXPECT_STREQ(params.revealPage.CStr(), "garden");
  EXPECT_TRUE(params.nextPageIsNextLocation);
}

TEST_F(StorySeamsTest, FoundItemVideosPlayAsCutScenes) {
  // Three full-screen pictures and one smaller picture are on the shelf for the cut scene to use.
  for (const char* name : {"cs/a", "cs/b", "cs/shadow"}) shelf.Add(name, 1024, 768);
  shelf.Add("cs/c", 300, 200);
  std::unique_ptr<SceneCutScene_t> video = MakeSceneCutScene(screen, "cutscene.xml");
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(video->Start("cutscene.xml"));
  EXPECT_FLOAT_EQ(video->EntryTime(), 2.0f);
  EXPECT_FALSE(video->AtLastEntry());
  EXPECT_TRUE(video->SkipToNextPoint());
  int frames = 0;
  while (video->Update(0.25f) && frames < 100) ++frames;
  EXPECT_TRUE(video->AtLastEntry());
  EXPECT_LT(frames, 20);
  auto missing = MakeSceneCutScene(screen, "none.xml");
  // A missing file still yields an object, and only its Start fails.
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(missing->Start("none.xml"));
}

}  // namespace
