// The scene with close-up screens: a click on a hot spot opens its screen
// only when it has items and needs no tool (or the pane holds one), the last
// find on a close-up returns to the scene and tells the tutorial once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "game/play/gametutor.h"
#include "game/play/itemlist.h"
#include "game/play/maingameres.h"
#include "game/play/pictmix.h"
#include "game/play/sceneobserver.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "tests/game/play/sceneeventrecorder.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

// Tools for the close-ups: "Lamp" (dark corner) keeps its button whatever the
// pane shows, "Torch" (dark corner) follows the pane, "Chisel" is the chest's.
const char* kTools =
    "<Tools><Tool id='Lamp' useForScreen='3' IgnoreSetVisibleForToolsCommand='true' button='Lamp;0,0,40,40;;;'/>"
    "<Tool id='Torch' useForScreen='3' button='Torch;0,60,40,40;;;'/>"
    "<Tool id='Chisel' useForScreen='2' button='Chisel;0,120,40,40;;;'/></Tools>";

class SceneCloseUpsTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    Add("back", 800, 600);
    for (const char* name : {"chest", "corner", "coin", "ring", "moon", "cup"}) Add(name, 40, 40);
    SetEffects("<EffFind><move t1='0' speed='4000'/></EffFind>");
    GetGameProgress().Reset();
    document.Parse(
        "<Level><Pict><Item name='back' CanSelect='0'/><Item name='chest' pos='100,100' switch_to_screen='2'/>"
        "<Item name='corner' pos='300,100' switch_to_screen='3'/><Item name='cup' pos='500,100'/>"
        "<Item name='coin' pos='10,10' screen='2'/><Item name='ring' pos='60,10' screen='2'/>"
        "<Item name='moon' pos='10,10' screen='3'/></Pict>"
        "<List><Item name='coin'/><Item name='ring'/><Item name='moon'/><Item name='cup'/></List>"
        "<ScreenInfo><screen x='400' y='300' w='200' h='200' dx='400' dy='300' needTool='0'/>"
        "<screen x='400' y='300' w='200' h='200' dx='400' dy='300'/></ScreenInfo></Level>");
    const TiXmlElement* root = document.RootElement();
    scene = std::make_unique<MainGameRes_t>();
    scene->locationName = "fixture";
    scene->observer = &watcher;
    scene->pictures.desc = new PictMixDesc_t();
    scene->pictures.desc->Load(*root->FirstChildElement("Pict"));
    scene->pictures.mix = new PictMix_t(scene->pictures.desc, 0, 0, 1.0f, 0, nullptr);
    auto* list = new ItemList_t();
    int32_t counter = 0;
    list->Load(*root->FirstChildElement("List"), scene->pictures.mix, counter);
    scene->items.lists.push_back(list);
    scene->tutorial.tutor = new GameTutor_t(nullptr, nullptr, scene.get(), "fixture");
    scene->screens.set = new GameScreenSet_t(scene->pictures.mix, root->FirstChildElement("ScreenInfo"), list);
  }
  void TearDown() override {
    scene.reset();
    GetGameProgress().Reset();
    ScenePictTest::TearDown();
  }
  bool Click(int32_t x, int32_t y) { return scene->OnMouseDown(TPixelPoint(x, y)); }
  // A tools pane at the right holding the tools named (blank-separated),
  // showing its tools or not.
  void GiveTools(const std::string& ids, bool shown) {
    delete scene->tools.pane;
    scene->tools.pane = nullptr;
    if (ids.empty()) return;
    toolsDoc.Parse(kTools);
    auto* pane = new ToolsPane_t(nullptr, nullptr);
    pane->Load("-;900,0,100,400;0.5", "50,50", nullptr, nullptr, scene->pictures.mix->pictures);
    pane->SetVisible(true);
    std::istringstream names(ids);
    for (std::string id; names >> id;)
      EXPECT_TRUE(pane->LoadTools(id, toolsDoc.RootElement(), nullptr, scene->pictures.mix->pictures)) << id;
    pane->SetToolsVisible(shown, nullptr);
    scene->tools.pane = pane;
  }
  void FinishEffects() {
    for (int i = 0; i < 200; ++i) scene->pictures.mix->Update(0.05f);
  }

  TiXmlDocument document, toolsDoc;
  std::unique_ptr<MainGameRes_t> scene;
  SceneEventRecorder watcher;
};

TEST_F(SceneCloseUpsTest, AHotSpotOpensItsScreenOnlyWhenItMay) {
  // The dark corner's screen needs a tool and no pane holds one.
  EXPECT_TRUE(Click(310, 110));
  EXPECT_EQ(scene->screens.current, 1);
  EXPECT_EQ(watcher.sounds, std::vector<std::string>{"item_wrong"});
  // The chest's screen needs none.
  watcher.sounds.clear();
  EXPECT_TRUE(Click(110, 110));
  EXPECT_EQ(scene->screens.current, 2);
  EXPECT_EQ(watcher.Count("OnOpenedHotSpotScreen(,2)"), 1);
  EXPECT_TRUE(watcher.sounds.empty());
  // On the close-up the scene's hot spots are not clicked through.
  EXPECT_FALSE(Click(410, 310));
  EXPECT_NE(scene->pictures.mix->FindPict("coin")->GetEffect(), nullptr);
  EXPECT_EQ(scene->screens.current, 2);
}

TEST_F(SceneCloseUpsTest, TheLastFindOnACloseUpReturnsToTheSceneAndTellsOnce) {
  ASSERT_TRUE(Click(110, 110));
  ASSERT_EQ(scene->screens.current, 2);
  Click(410, 310);
  FinishEffects();
  EXPECT_EQ(scene->screens.current, 2);
  EXPECT_EQ(watcher.Count("OnAllItemsFoundInHotSpot(,2)"), 0);
  Click(460, 310);
  FinishEffects();
  EXPECT_EQ(scene->screens.current, 1);
  EXPECT_EQ(watcher.Count("OnAllItemsFoundInHotSpot(,2)"), 1);
  EXPECT_FALSE(scene->screens.set->HasItems(2));
  // An emptied close-up no longer opens; a find on the scene tells nothing about it.
  watcher.sounds.clear();
  EXPECT_TRUE(Click(110, 110));
  EXPECT_EQ(scene->screens.current, 1);
  EXPECT_EQ(watcher.sounds, std::vector<std::string>{"item_wrong"});
  Click(510, 110);
  FinishEffects();
  EXPECT_EQ(watcher.Count("OnAllItemsFoundInHotSpot(,2)"), 1);
}

// Opening a close-up tells the tutorial whether the pane holds a tool for it
// and whether one is in hand; a hidden pane that shows one of the close-up's
// tools and hides another has an event of its own.
TEST_F(SceneCloseUpsTest, OpeningACloseUpTellsTheTutorialAboutItsTools) {
  struct Case {
    const char* what;
    const char* tools;
    bool paneShown, inHand;
    const char* event;
  } cases[] = {
      {"no tools pane", "", true, false, "OnOpenedHotSpotScreen(3) tool=0 hand=0"},
      {"only another close-up's tool", "Chisel", true, false, "OnOpenedHotSpotScreen(3) tool=0 hand=0"},
      {"the pane holds one", "Lamp", true, false, "OnOpenedHotSpotScreen(3) tool=1 hand=0"},
      {"one in hand", "Lamp", true, true, "OnOpenedHotSpotScreen(3) tool=1 hand=1"},
      {"a hidden pane holding its only one", "Torch", false, false, "OnOpenedHotSpotScreen(3) tool=1 hand=0"},
      {"a hidden pane showing one and holding another", "Lamp Torch", false, false,
       "OnOpenedHotSpotScreenHasInvisibleTool(3) tool=0 hand=0"},
  };
  for (const Case& c : cases) {
    GiveTools(c.tools, c.paneShown);
    watcher.flagged.clear();
    scene->screens.current = 3;
    scene->EnterScreen(TPixelPoint(310, 110), c.inHand, 1);
    EXPECT_EQ(watcher.flagged, std::vector<std::string>{c.event}) << c.what;
  }
  // The same through a click: the pane's lamp lets the dark corner open.
  GiveTools("Lamp", true);
  scene->screens.current = 1;
  watcher.flagged.clear();
  EXPECT_TRUE(Click(310, 110));
  EXPECT_EQ(scene->screens.current, 3);
  EXPECT_EQ(watcher.flagged, std::vector<std::string>{"OnOpenedHotSpotScreen(3) tool=1 hand=0"});
}

TEST_F(SceneCloseUpsTest, AStepTeachingAHotSpotLetsItOpenAndItsStepFollows) {
  TiXmlDocument tutorial;
  tutorial.Parse(
      "<GameTutor><item id='h' TutorInteractDesc='OPEN_HOTSPOT'><text name='t'/></item>"
      "<item id='s' OnOpenedHotSpotScreen='2' closeAfterCloseHotSpot='2'><text name='t'/></item></GameTutor>");
  delete scene->tutorial.tutor;
  scene->tutorial.tutor = new GameTutor_t(nullptr, tutorial.RootElement(), scene.get(), "fixture", nullptr);
  scene->tutorial.tutor->Update(1);
  ASSERT_EQ(scene->tutorial.tutor->GetInteractKind(), 5);
  Click(110, 110);
  EXPECT_EQ(scene->screens.current, 2);
  EXPECT_EQ(watcher.Count("OnOpenedHotSpotScreen(,2)"), 1);
  scene->tutorial.tutor->Update(0.1f);
  EXPECT_EQ(scene->tutorial.tutor->GetCurrentStep(), 1);
  EXPECT_EQ(scene->tutorial.tutor->GetInteractKind(), 0);
  // Leaving the close-up closes the step that waits for it.
  scene->tutorial.tutor->Update(1);
  scene->screens.current = 1;
  scene->EnterScreen(TPixelPoint(0, 0), false, 2);
  scene->tutorial.tutor->Update(0.1f);
  EXPECT_FALSE(scene->tutorial.tutor->IsWindowShown());
}

}  // namespace
