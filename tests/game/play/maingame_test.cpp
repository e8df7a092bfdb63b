// The main game window: owning or borrowing the scene, the pause while the
// program is inactive, the bound script functions of the newest window, the
// hand-over of a preloaded scene, dialog results and developer keys.
#include <gtest/gtest.h>

#include "core/runtime/message.h"
#include "game/story/diaryopenparams.h"
#include "game/ui/animbutton.h"
#include "lua/lauxlib.h"
#include "tests/game/play/scenetesting.h"

namespace {

class MainGameTest : public SceneTest {
 protected:
  TMainGame* Open() {
    auto* window = new TMainGame;
    window->PostInit(MapStyle{});
    return window;
  }
  bool Run(const char* text) { return qxlua::lua_dostring(L, text) == 0; }
};

TEST_F(MainGameTest, PausesWhileInactiveAndTheFirstButtonUpOnlyResumes) {
  TMainGame* window = Open();
  MainGameRes_t* scene = window->GetScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetWindow(), window);
  window->Update();
  EXPECT_TRUE(scene->updatedOnce);
  ASSERT_NE(scene->buttons.menu, nullptr);
  // The menu button was pressed before the pause.
  EXPECT_TRUE(scene->buttons.menu->OnMouseDown(910, 710));

  SetAppActive(false);
  window->Update();
  EXPECT_TRUE(window->IsPaused());
  EXPECT_TRUE(scene->pause.on);
  window->Update();  // paused frames only run the overlay
  EXPECT_TRUE(window->IsPaused());
  SetAppActive(true);
  EXPECT_FALSE(window->OnMouseDown(TPixelPoint{910, 710}));
  EXPECT_FALSE(window->OnMouseUp(TPixelPoint{910, 710}));
  EXPECT_FALSE(window->IsPaused());
  EXPECT_FALSE(scene->pause.on);
  // The button-up that resumed never reached the button.
  EXPECT_TRUE(scene->buttons.menu->GetPressedFlag());
  delete window;
}

TEST_F(MainGameTest, TwoWindowsKeepTheGlobalsUntilTheLastGoes) {
  TMainGame* first = Open();
  EXPECT_FALSE(first->OwnsScene());  // the scene became the preloaded scene
  EXPECT_EQ(GetMainGameRes(), first->GetScene());
  TMainGame* second = Open();
  EXPECT_EQ(second->GetScene(), first->GetScene());
  EXPECT_EQ(GetMainGameWindowCount(), 2);
  EXPECT_TRUE(IsScriptGlobalBoundTo("SetGameVFFin", second));
  delete first;
  EXPECT_EQ(GetMainGameWindowCount(), 1);
  for (const char* name : {"ProcessGameClose", "ProcessGameReplay", "SetGameVFFin"})
    EXPECT_FALSE(GlobalIsNil(name)) << name;
  EXPECT_TRUE(HasGameParticlesSystem());
  EXPECT_TRUE(Run("SetGameVFFin()"));
  EXPECT_TRUE(second->GetScene()->win.finalSequenceDone);
  delete second;
  EXPECT_EQ(GetMainGameWindowCount(), 0);
  for (const char* name : {"ProcessGameClose", "ProcessGameReplay", "SetGameVFFin"})
    EXPECT_TRUE(GlobalIsNil(name)) << name;
  // The preloaded scene lives on for the next window, detached.
  ASSERT_NE(GetMainGameRes(), nullptr);
  EXPECT_EQ(GetMainGameRes()->GetWindow(), nullptr);
}

TEST_F(MainGameTest, AWindowEnteredFromLevelSelectionOwnsItsScene) {
  GetGameProgress().levelSelect = true;
  TMainGame* window = Open();
  EXPECT_TRUE(window->OwnsScene());
  EXPECT_EQ(GetMainGameRes(), nullptr);
  delete window;
  EXPECT_FALSE(HasGameParticlesSystem());
}

TEST_F(MainGameTest, TheEntryEffectPlaysOnlyOnTheFirstVisit) {
  TMainGame* window = Open();
  EXPECT_EQ(window->GetScene()->locationEntryFlag, 1);
  EXPECT_EQ(GetGameProgress().GetLocInfo("pond").firstEntry, 0);
  delete window;
  SetMainGameRes(nullptr);
  auto again = Load();
  EXPECT_EQ(again->locationEntryFlag, 0);
  EXPECT_FALSE(again->pictures.mix->FindPict("sign")->visible);
}

TEST_F(MainGameTest, PreloadedSceneHandOver) {
  auto* preloaded = new MainGameRes_t;
  SetMainGameRes(preloaded);
  EXPECT_EQ(preloaded->GetLocationName(), "pond");
  const size_t lists = preloaded->items.lists.size();
  SetMainGameRes(preloaded);  // the same scene again: nothing deleted, nothing loaded twice
  EXPECT_EQ(GetMainGameRes(), preloaded);
  EXPECT_EQ(preloaded->items.lists.size(), lists);
  TMainGame* window = Open();
  EXPECT_EQ(window->GetScene(), preloaded);
  EXPECT_FALSE(window->OwnsScene());
  // A new preloaded scene while the old one is shown: the window keeps it and deletes it later.
  SetMainGameRes(new MainGameRes_t);
  EXPECT_NE(GetMainGameRes(), preloaded);
  EXPECT_EQ(window->GetScene(), preloaded);
  EXPECT_TRUE(window->OwnsScene());
  EXPECT_EQ(preloaded->GetWindow(), window);
  delete window;
  EXPECT_NE(GetMainGameRes(), nullptr);
}

TEST_F(MainGameTest, ScriptFunctionsAndDialogResults) {
  TMainGame* window = Open();
  MainGameRes_t* scene = window->GetScene();
  scene->items.lists[0]->MarkFound("duck");
  EXPECT_TRUE(Run("ProcessGameClose(true)"));
  EXPECT_EQ(GetGameProgress().GetLocInfo("pond").listEntries.size(), 4u);  // both lists
  EXPECT_TRUE(Run("StartSoundFade = 1 CSStep = 2 ProcessGameReplay()"));
  EXPECT_TRUE(GlobalIsNil("StartSoundFade"));
  EXPECT_TRUE(GlobalIsNil("CSStep"));
  bool recorded = false;
  for (const LocInfo_t& info : GetGameProgress().locations) recorded = recorded || info.name == "pond";
  EXPECT_FALSE(recorded);
  EXPECT_EQ(window->GetScene(), scene);

  TModalWindow dialog;
  struct Case {
    const char* name;
    int32_t result;
    bool cellsPaused;
  };
  const Case cases[] = {{"YesNo", 2, false}, {"LocMenu", 5, false}, {"KeyItemWin", 0, false},
                        {"YesNo", 4, true},  {"Other", 2, true}};
  for (const Case& c : cases) {
    scene->pause.on = true;
    dialog.SetName(c.name);
    window->OnModalClosed(&dialog, c.result);
    EXPECT_EQ(scene->pause.on, c.cellsPaused) << c.name << " " << c.result;
  }
  // Swallowed message types.
  TMessage swallowed(1001, "x");
  EXPECT_TRUE(window->OnMessage(&swallowed));
  delete window;
}

// The diary button opens the book without a page; a diary that still held a
// window to pop would pop a screen the transition has already closed.
TEST_F(MainGameTest, TheDiaryButtonOpensTheBookWithoutPageOrWindowToPop) {
  TMainGame* window = Open();
  SetDiaryOpenParams("scripts/maingame.lua", "pond", "lake");
  TMessage press(3, "butdiary");
  EXPECT_FALSE(window->OnMessage(&press));
  EXPECT_TRUE(GetDiaryOpenParams().windowToPop.IsEmpty());
  EXPECT_TRUE(GetDiaryOpenParams().nextPage.IsEmpty());
  EXPECT_TRUE(GetDiaryOpenParams().revealPage.IsEmpty());
  delete window;
}

TEST_F(MainGameTest, DeveloperKeysNeedTheFlag) {
  TMainGame* window = Open();
  EXPECT_FALSE(window->OnKeyDown('P', 0));
  EXPECT_FALSE(window->IsPaused());
  delete window;
  GetMainXml().Parse(R"(<Quillmere><Common Cheet="1"/></Quillmere>)");
  window = Open();
  EXPECT_EQ(window->GetDeveloperFlag(), 1);
  EXPECT_FALSE(window->OnKeyDown('p', 0));
  EXPECT_TRUE(window->IsPaused());
  window->OnMouseUp(TPixelPoint{1, 1});
  EXPECT_FALSE(window->IsPaused());
  delete window;
  GetMainXml().Clear();
}

}  // namespace
