// The hot-spot informer's timers: it looks for a close-up with items only
// after a while on the scene, shows the effect for a while, and never counts
// while a close-up is open.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/play/itemlist.h"
#include "game/play/pictmix.h"
#include "game/play/screens/gamescreenset.h"
#include "game/play/screens/hotspotinformer.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

// Each test rebuilds a level with Build and then drives the informer with Run in half-second
// steps, so every timer value it checks is a multiple of 0.5 s.
class HotSpotInformerTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    for (const char* name : {"back", "chest", "coin", "cup"}) Add(name, 40, 40);
  }
  // Teardown runs in the reverse order of Build: the screen set was built from the list and
  // pictures, and the list was loaded against the pictures.
  void TearDown() override {
    screens.reset();
    list.reset();
    picts.reset();
    ScenePictTest::TearDown();
  }
  // The chest on the scene switches to screen 2, and the coin lies on that screen. The default
  // list names the coin and the cup, so screen 2 holds one listed item.
  void Build(const std::string& informerXml, const std::string& entries = "<Item name='coin'/><Item name='cup'/>") {
    // Clearing first lets a single test call Build more than once on a fresh document.
    document.Clear();
    document.Parse(("<Level><Pict><Item name='back'/><Item name='chest' pos='100,200' switch_to_screen='2'/>"
                    "<Item name='coin' screen='2'/><Item name='cup'/></Pict>"
                    "<ScreenInfo><screen needTool='0'/></ScreenInfo><List>" +
                    entries + "</List>" + informerXml + "</Level>")
                       .c_str());
    const TiXmlElement* root = document.RootElement();
    desc = std::make_unique<PictMixDesc_t>();
    desc->Load(*root->FirstChildElement("Pict"));
    picts = std::make_unique<PictMix_t>(desc.get(), 0, 0, 1.0f, 0, nullptr);
    list = std::make_unique<ItemList_t>();
    int32_t counter = 0;
    list->Load(*root->FirstChildElement("List"), picts.get(), counter);
    screens = std::make_unique<GameScreenSet_t>(picts.get(), root->FirstChildElement("ScreenInfo"), list.get());
    // A fresh informer stops timers from an earlier Build carrying into the next one.
    informer = HotSpotInformer_t();
    // When the level has no such element, this is handed a null element, and IsLoaded stays false.
    informer.Load(root->FirstChildElement("HotSpotInformer"), screens.get(), picts.get());
  }
  void Run(float seconds, int32_t screen) {
    // Each step is 0.5 s, and the 0.001 slack keeps the step count exact. For example, Run(2.0f)
    // updates four times, at t = 0, 0.5, 1 and 1.5.
    for (float t = 0; t < seconds - 0.001f; t += 0.5f) informer.Update(0.5f, screen, list.get(), nullptr);
  }

  TiXmlDocument document;
  std::unique_ptr<PictMixDesc_t> desc;
  std::unique_ptr<PictMix_t> picts;
  std::unique_ptr<ItemList_t> list;
  std::unique_ptr<GameScreenSet_t> screens;
  HotSpotInformer_t informer;
};

TEST_F(HotSpotInformerTest, KeysAndDefaults) {
  Build("<HotSpotInformer/>");
  EXPECT_TRUE(informer.IsLoaded());
  EXPECT_EQ(informer.GetEffectName(), "HintHotSpot");
  // With no attributes, the wait is 60 s: after 119 steps (59.5 s) it is idle, and one more step
  // fires it.
  Run(59.5f, 1);
  EXPECT_FALSE(informer.IsActive());
  Run(0.5f, 1);
  EXPECT_TRUE(informer.IsActive());
  Build("<HotSpotInformer testTime='2' infoTime='1' EffectName='Glint'/>");
  EXPECT_EQ(informer.GetEffectName(), "Glint");
  Run(2.0f, 1);
  EXPECT_TRUE(informer.IsActive());
}

TEST_F(HotSpotInformerTest, NeverFiresOnACloseUpAndKeepsItsTimer) {
  Build("<HotSpotInformer testTime='10' infoTime='2'/>");
  // Four seconds on the scene, then a minute on close-up 2, leaves the test timer at 4.
  Run(4.0f, 1);
  Run(60.0f, 2);
  EXPECT_FALSE(informer.IsActive());
  EXPECT_FLOAT_EQ(informer.GetTestTimer(), 4.0f);
  // 4 + 5.5 = 9.5 s is short of testTime 10, and one more step reaches it.
  Run(5.5f, 1);
  EXPECT_FALSE(informer.IsActive());
  Run(0.5f, 1);
  EXPECT_TRUE(informer.IsActive());
  // The effect plays for infoTime, on any screen, then both timers restart.
  Run(1.5f, 2);
  EXPECT_TRUE(informer.IsActive());
  Run(0.5f, 2);
  EXPECT_FALSE(informer.IsActive());
  EXPECT_FLOAT_EQ(informer.GetTestTimer(), 0.0f);
}

TEST_F(HotSpotInformerTest, ResetAndNothingToPointAt) {
  Build("<HotSpotInformer testTime='10'/>");
  Run(9.5f, 1);
  // Resetting at 9.5 s restarts the count, so 9.5 s more still falls short of 10.
  informer.Reset(nullptr);  // a click on the scene
  Run(9.5f, 1);
  EXPECT_FALSE(informer.IsActive());
  // Only ordinary open items on the close-up count.
  Build("<HotSpotInformer testTime='1'/>", "<Item name='cup'/><Item name='coin' QuestType='QUEST'/>");
  Run(5.0f, 1);
  EXPECT_FALSE(informer.IsActive());
  Build("<HotSpotInformer testTime='1'/>");
  list->MarkFound("coin");
  // The screen set is handed the list again after the find, and the test then expects nothing left
  // to point at.
  screens->SetItemLists(list.get(), picts.get(), nullptr);
  Run(5.0f, 1);
  EXPECT_FALSE(informer.IsActive());
  // Without the element it stays idle.
  Build("");
  EXPECT_FALSE(informer.IsLoaded());
  Run(120.0f, 1);
  EXPECT_FALSE(informer.IsActive());
}

}  // namespace
