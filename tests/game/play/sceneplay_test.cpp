// Playing a scene over a small fixture level: the click's gates and hit test,
// quest order, pair halves, the find end, list progression, completion and
// the saved record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "game/play/autotypedcell.h"
#include "game/play/clickpenalty.h"
#include "game/play/itemlist.h"
#include "game/play/maingameres.h"
#include "game/play/sceneobserver.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/button.h"
#include "game/play/maingame.h"
#include "game/play/panepict.h"
#include "game/play/pictmix.h"
#include "game/play/scenecutscene.h"
#include "game/ui/animbutton.h"
#include "game/data/gamedata.h"
#include "tests/game/play/sceneeventrecorder.h"
#include "tests/game/play/scenelisttesting.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

// cup and vase overlap (vase on top); cup_ and cup_reflect are cup's companions.
const char* kPlayScenePictures =
    "<Item name='back' CanSelect='0'/>"
    "<Item name='cup' pos='100,100'/>"
    "<Item name='cup_' pos='300,300'/>"
    "<Item name='cup_reflect' pos='360,300'/>"
    "<Item name='vase' pos='120,120'/>"
    "<Item name='key' pos='500,100'/>"
    "<Item name='idol' pos='200,400'/>"
    "<Item name='shoe' pos='300,100'/>"
    "<Item name='shoe2' pos='380,100'/>"
    "<Item name='stone' pos='450,400'/>";

// Every fixture picture is 40x40 except the 800x600 back, so the item at pos (100,100) covers
// 100..139 on both axes.
class ScenePlayTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    Add("back", 800, 600);
    for (const char* name : {"cup", "cup_", "cup_reflect", "vase", "key", "idol", "shoe", "shoe2", "stone"})
      Add(name, 40, 40);
    // Both find effects move at speed 4000 with no delay, so the 200 updates of 0.05 s in
    // FinishEffects are far more than a find needs.
    SetEffects("<EffFind><move t1='0' speed='4000'/></EffFind><EffFindFall><move t1='0' speed='4000'/></EffFindFall>");
    // The progress is reset here and in TearDown because SaveFind and SaveLocationState write the
    // global record under "fixture".
    GetGameProgress().Reset();
  }
  void TearDown() override {
    // The scene goes first, while the pictures, atlases and main data it uses are still held by
    // the base fixture.
    scene.reset();
    GetGameProgress().Reset();
    ScenePictTest::TearDown();
  }
  // A scene with the fixture pictures and these List elements.
  void Make(const std::string& listsXml) {
    scene = std::make_unique<MainGameRes_t>();
    Fill(*scene, listsXml);
  }
  // The fixture pictures and these List elements in place of what the scene has.
  void Fill(MainGameRes_t& target, const std::string& listsXml) {
    // The local pointer hides the member on purpose: the target may be a window's own scene, not
    // the member.
    MainGameRes_t* scene = &target;
    active = scene;
    // Old cells, lists, mix and desc are released first, so a scene that was already built can be
    // filled again.
    scene->items.DeleteCells();
    for (ItemList_t* list : scene->items.lists) delete list;
    scene->items.lists.clear();
    delete scene->pictures.mix;
    delete scene->pictures.desc;
    scene->locationName = "fixture";
    // Sounds and events go to watcher, which the tests compare against.
    scene->observer = &watcher;
    LoadScenePicturesAndLists(*scene, picturesDoc, listsDoc, kPlayScenePictures, listsXml);
  }
  // The tests read true as the scene taking the click and false as the click being left to the
  // buttons.
  bool Click(int32_t x, int32_t y) { return scene->OnMouseDown(TPixelPoint(x, y)); }
  // Lookups use active, so they also reach a window's scene filled through Fill.
  PictSmall_t* Pict(const char* name) const { return active->pictures.mix->FindPict(name); }
  ItemList_t* Current() const { return active->items.Current(); }
  ListItem_t* Item(const char* pictName) const {
    // A negative index means no entry holds that picture, and then null is returned.
    const int32_t i = Current()->FindItemByInstance(pictName);
    return i < 0 ? nullptr : Current()->GetItem(i);
  }
  // Runs the scene's pictures until every effect has ended.
  void FinishEffects() {
    for (int i = 0; i < 200; ++i) scene->pictures.mix->Update(0.05f);
  }

  std::unique_ptr<MainGameRes_t> scene;
  MainGameRes_t* active = nullptr;  // the scene filled last
  SceneEventRecorder watcher;
  TiXmlDocument picturesDoc, listsDoc;
};

// (130,130) lies inside both cup (100..139) and vase (120..159); vase comes later in the picture
// list and is the one found.
TEST_F(ScenePlayTest, TheTopmostOfTwoOverlappingPicturesIsFound) {
  Make(ListXml("<Item name='cup'/><Item name='vase'/>"));
  EXPECT_FALSE(Click(130, 130));  // a find without a tool leaves the click to the buttons
  EXPECT_NE(Pict("vase")->GetEffect(), nullptr);
  EXPECT_EQ(Pict("cup")->GetEffect(), nullptr);
  EXPECT_EQ(watcher.sounds, std::vector<std::string>{"item_finding"});
  ASSERT_FALSE(watcher.events.empty());
  EXPECT_EQ(watcher.events.front(), "nameAfterClickOnPict(vase,-2)");
}

// (700,50) touches only back, which has CanSelect='0'; (210,410) touches idol at (200,400), which
// is on no list.
TEST_F(ScenePlayTest, ClicksThatHitNothingOrAFoundItem) {
  Make(ListXml("<Item name='cup'/><Item name='key'/>"));
  struct Case {
    const char* what;
    int32_t x, y;
    bool result;
    std::vector<std::string> sounds;
  } cases[] = {
      {"empty background plays nothing", 700, 50, false, {}},
      {"a picture not on the list is a wrong click", 210, 410, false, {"item_wrong"}},
  };
  for (const Case& c : cases) {
    watcher.Clear();
    EXPECT_EQ(Click(c.x, c.y), c.result) << c.what;
    EXPECT_EQ(watcher.sounds, c.sounds) << c.what;
  }
  // Marking key found by hand, without a click, leaves no flight running.
  Item("key")->MarkFound("key");
  watcher.Clear();
  EXPECT_TRUE(Click(510, 110));  // swallowed silently
  EXPECT_TRUE(watcher.sounds.empty());
  EXPECT_TRUE(watcher.events.empty());
  EXPECT_EQ(Pict("key")->GetEffect(), nullptr);
}

// The three points are on cup, on bare background and on the unlisted idol; under any gate all
// three return true and stay silent.
TEST_F(ScenePlayTest, GatesSwallowEveryClick) {
  Make(ListXml("<Item name='cup'/>"));
  struct Gate {
    const char* what;
    std::function<void(MainGameRes_t&)> set;
  } gates[] = {
      {"location entry effect", [](MainGameRes_t& s) { s.locationEntryFlag = 1; }},
      {"level finished without a letter", [](MainGameRes_t& s) { s.win.finished = true; }},
      {"an item flying to a button", [](MainGameRes_t& s) { s.tools.flyingToButton = true; }},
  };
  for (const Gate& g : gates) {
    // A fresh scene for each gate, so one gate's flag cannot carry into the next case.
    Make(ListXml("<Item name='cup'/>"));
    g.set(*scene);
    watcher.Clear();
    for (const TPixelPoint p : {TPixelPoint(110, 110), TPixelPoint(700, 50), TPixelPoint(210, 410)})
      EXPECT_TRUE(scene->OnMouseDown(p)) << g.what;
    EXPECT_TRUE(watcher.sounds.empty()) << g.what;
    EXPECT_EQ(Pict("cup")->GetEffect(), nullptr) << g.what;
  }
}

// While cup is unfound, clicking idol reports its name but plays no sound and starts no effect;
// once cup is found the same click starts idol's effect.
TEST_F(ScenePlayTest, AnItemForAfterAllWaitsForTheOthers) {
  Make(ListXml("<Item name='cup'/><Item name='idol' QuestType='QUEST_AFTER_ALL'/>"));
  EXPECT_FALSE(Click(210, 410));
  EXPECT_EQ(Pict("idol")->GetEffect(), nullptr);
  EXPECT_EQ(watcher.events, std::vector<std::string>{"nameAfterClickOnPict(idol,-2)"});
  EXPECT_TRUE(watcher.sounds.empty());
  Item("cup")->MarkFound("cup");
  EXPECT_FALSE(Click(210, 410));
  EXPECT_NE(Pict("idol")->GetEffect(), nullptr);
}

TEST_F(ScenePlayTest, PairHalves) {
  // One list entry holds both halves as two instances; the list's extra attributes put it in pair
  // mode.
  Make(ListXml("<Item name='shoe,shoe2'/><Item name='cup'/>", "collectMode='MODE_PAIR' CommonString='pairs'"));
  EXPECT_TRUE(Click(310, 110));  // the first half is picked and stays
  EXPECT_EQ(watcher.sounds, std::vector<std::string>{"item_finding"});
  EXPECT_EQ(Current()->pairPicture, Pict("shoe"));
  watcher.Clear();
  // A wrong click in pair mode has its own sound and keeps the half already picked.
  EXPECT_FALSE(Click(460, 410));  // stone is on no list
  EXPECT_EQ(watcher.sounds, std::vector<std::string>{"item_wrong_pair"});
  EXPECT_EQ(Current()->pairPicture, Pict("shoe"));
  watcher.Clear();
  // (390,110) hits shoe2 at (380,100).
  Click(390, 110);  // the other half finds both
  EXPECT_NE(Pict("shoe")->GetEffect(), nullptr);
  EXPECT_NE(Pict("shoe2")->GetEffect(), nullptr);
  EXPECT_EQ(Current()->pairPicture, nullptr);
  FinishEffects();
  // The entry is done only after both flights end, not at the click.
  EXPECT_TRUE(Item("shoe")->done);
}

// The two halves of a pair reach the list one after the other; the record
// keeps the pair only once both have: a save between never holds one half,
// which could not be matched again.
TEST_F(ScenePlayTest, APairIsRecordedWholeOrNotAtAll) {
  // Slow enough that each half's flight, not the effect's least time, ends it.
  SetEffects("<EffFind><move t1='0' speed='400' break_all_eff='1'/></EffFind>");
  // Speed 400 is a tenth of the fixture's, so the halves take longer to arrive and a state with
  // one half found can be caught.
  Make(ListXml("<Item name='shoe,shoe2'/><Item name='cup'/>", "collectMode='MODE_PAIR' CommonString='pairs'"));
  Click(310, 110);
  Click(390, 110);
  // Returns the largest count of found instances saved for any two-instance entry; 0 means no half
  // has been saved.
  auto recordedHalves = [] {
    size_t most = 0;
    for (const ListEntryState_t& entry : GetGameProgress().GetLocInfo("fixture").listEntries)
      if (entry.instanceCount == 2) most = std::max(most, entry.foundInstances.size());
    return most;
  };
  bool halfFound = false;
  // Steps of 0.002 s, at most 2000 of them (4 s), stopping as soon as the pair is done.
  for (int i = 0; i < 2000 && !Item("shoe")->done; ++i) {
    scene->pictures.mix->Update(0.002f);
    // True when exactly one of the two instances is marked found.
    const bool half = Item("shoe")->instances[0].found != Item("shoe")->instances[1].found;
    halfFound = halfFound || half;
    // Saving at every such step checks that no intermediate state ever reaches the record.
    if (half) {
      scene->SaveFind();
      EXPECT_EQ(recordedHalves(), 0u);
    }
  }
  EXPECT_TRUE(halfFound) << "the halves arrived together";
  ASSERT_TRUE(Item("shoe")->done);
  EXPECT_EQ(recordedHalves(), 2u);
}

TEST_F(ScenePlayTest, TheFindEndMarksHidesCompanionsAndMovesTheListOn) {
  // Two ListXml strings give two lists; only the current list has a cell, hence the size of 1.
  Make(ListXml("<Item name='cup'/>") + ListXml("<Item name='key'/>"));
  ASSERT_EQ(scene->items.cells.size(), 1u);
  // The companions are hidden at the click, before the flight ends.
  EXPECT_FALSE(Click(110, 110));
  EXPECT_FALSE(Pict("cup_")->visible);
  EXPECT_FALSE(Pict("cup_reflect")->visible);
  // Clearing here leaves only the sound heard when the flight ends.
  watcher.Clear();
  FinishEffects();
  EXPECT_FALSE(Pict("cup")->visible);
  EXPECT_TRUE(Item("cup")->done);
  EXPECT_EQ(watcher.sounds, std::vector<std::string>{"item_obliterating"});
  // Completion waits because a second list is still to come.
  EXPECT_FALSE(scene->win.completionPending);  // one more list
  // While the finished list's cell is shown the next list waits.
  scene->AdvanceItemList(0.016f);
  EXPECT_EQ(scene->items.current, 0u);
  scene->items.DeleteCells();
  watcher.Clear();
  // With the cells gone the list moves on, makes one cell for key and tells the observer once.
  scene->AdvanceItemList(0.016f);
  EXPECT_EQ(scene->items.current, 1u);
  ASSERT_EQ(scene->items.cells.size(), 1u);
  EXPECT_EQ(scene->items.cells.front()->item, Item("key"));
  EXPECT_EQ(watcher.events, std::vector<std::string>{"OnChangeItemsList(,-2)"});
}

TEST_F(ScenePlayTest, TheLastFindMakesTheCompletionPending) {
  // One list of two items: completion is pending only after the second find.
  Make(ListXml("<Item name='cup'/><Item name='key'/>"));
  Click(110, 110);
  FinishEffects();
  EXPECT_FALSE(scene->win.completionPending);
  EXPECT_NE(std::find(watcher.events.begin(), watcher.events.end(), "OnItemsFoundCount(,1)"), watcher.events.end());
  Click(510, 110);
  FinishEffects();
  EXPECT_TRUE(scene->win.completionPending);
  EXPECT_NE(std::find(watcher.events.begin(), watcher.events.end(), "OnAllItemsFound(,1)"), watcher.events.end());
}

TEST_F(ScenePlayTest, SavingTwiceGivesTheSameRecord) {
  // Three entries in all: cup and the shoe pair in the first list, key in the second.
  Make(ListXml("<Item name='cup'/><Item name='shoe,shoe2'/>") + ListXml("<Item name='key'/>"));
  // shoe2 is the pair's second instance, so its index 1 is what the record keeps.
  Item("shoe")->MarkFound("shoe2");
  Click(110, 110);  // the find is still flying: saving keeps it
  scene->SaveLocationState();
  // A copy is needed because second refers to the same record that the next save rewrites.
  const LocInfo_t first = GetGameProgress().GetLocInfo("fixture");
  scene->SaveLocationState();
  const LocInfo_t& second = GetGameProgress().GetLocInfo("fixture");
  ASSERT_EQ(first.listEntries.size(), 3u);
  ASSERT_EQ(second.listEntries.size(), first.listEntries.size());
  for (size_t i = 0; i < first.listEntries.size(); ++i) {
    EXPECT_EQ(second.listEntries[i].entryIndex, first.listEntries[i].entryIndex);
    EXPECT_EQ(second.listEntries[i].instanceCount, first.listEntries[i].instanceCount);
    EXPECT_EQ(second.listEntries[i].foundInstances, first.listEntries[i].foundInstances);
  }
  EXPECT_EQ(first.listEntries[0].foundInstances, std::vector<int32_t>{0});     // cup, mid-flight
  EXPECT_EQ(first.listEntries[1].foundInstances, std::vector<int32_t>{1});     // shoe2 of the pair
  EXPECT_TRUE(first.listEntries[2].foundInstances.empty());                   // the next list's key
  EXPECT_EQ(GetGameProgress().lastNotCompletedLocation, TSharedString("fixture"));
}

// key covers 500..539 and the click lands at x 510; a pane whose left edge is at or left of 510
// takes the click away from the pictures.
TEST_F(ScenePlayTest, ClicksRightOfAPaneNeverReachThePictures) {
  struct Case {
    const char* what;
    int32_t toolsLeft, secretLeft;
    bool found;
  } cases[] = {
      {"no panes", INT32_MAX, INT32_MAX, true},
      {"the tools pane starts right of the click", 520, INT32_MAX, true},
      {"the tools pane starts left of the click", 505, INT32_MAX, false},
      {"the secret pane starts left of the click", INT32_MAX, 500, false},
  };
  for (const Case& c : cases) {
    Make(ListXml("<Item name='key'/>"));
    // A pane given INT32_MAX is neither loaded nor shown and stays out of the way.
    auto paneAt = [](int32_t left) {
      auto* pane = new ToolsPane_t(nullptr, nullptr);
      if (left != INT32_MAX) {
        // The second field of the description starts with the pane's left edge at x = left.
        pane->Load("-;" + std::to_string(left) + ",0,100,768;0.5", "64,64", nullptr, nullptr, {});
        pane->SetVisible(true);
      }
      return pane;
    };
    // Both panes are swapped in every case, so each case has only the pane it names.
    delete scene->tools.pane;
    scene->tools.pane = paneAt(c.toolsLeft);
    delete scene->tools.secretPane;
    scene->tools.secretPane = paneAt(c.secretLeft);
    watcher.Clear();
    Click(510, 110);
    EXPECT_EQ(Pict("key")->GetEffect() != nullptr, c.found) << c.what;
    if (!c.found) { EXPECT_TRUE(watcher.sounds.empty()) << c.what; }  // not even a wrong click
  }
}

TEST_F(ScenePlayTest, QuestHintTimer) {
  Make(ListXml("<Item name='cup' QuestType='QUEST'/>", "timedHintQuest='1'"));
  GetGameParticlesSystem();  // the quest hint blinks only with particles to show
  scene->SetQuestHint(true, false);
  // 19 s of armed play is not yet enough.
  for (int i = 0; i < 19; ++i) scene->StepQuestHintTimer(1.0f);
  EXPECT_FALSE(scene->hints.questRunning);
  scene->StepQuestHintTimer(1.0f);
  scene->StepQuestHintTimer(1.0f);
  EXPECT_TRUE(scene->hints.questRunning);  // on after 20 s of armed play
  // Four more seconds switch it off while it stays armed.
  for (int i = 0; i < 4; ++i) scene->StepQuestHintTimer(1.0f);
  EXPECT_FALSE(scene->hints.questRunning);  // off again after 3 s
  EXPECT_TRUE(scene->hints.questArmed);
  // Disarmed, 40 s of steps never switch it on.
  scene->SetQuestHint(false, false);
  for (int i = 0; i < 40; ++i) scene->StepQuestHintTimer(1.0f);
  EXPECT_FALSE(scene->hints.questRunning);
  // Frees the particle system created for this test.
  FreeGameParticlesSystem();
}

TEST_F(ScenePlayTest, SceneButtonPositionsAndTheFirstOfAName) {
  Make(ListXml("<Item name='cup'/>"));
  float x = -1, y = -1;
  // An unknown name returns false and leaves x and y untouched.
  EXPECT_FALSE(scene->GetSceneButtonPos("key", x, y));
  EXPECT_FLOAT_EQ(x, -1);
  AnimButton_t* first = scene->CreateSceneButton("key;100,40,51,30");
  AnimButton_t* second = scene->CreateSceneButton("key;300,40,51,30");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->SetVisible(false);
  second->SetVisible(false);
  // The first button of the name wins even when hidden: x is its horizontal centre, 100 + 51 / 2 =
  // 125.5, and y is its top, 40.
  ASSERT_TRUE(scene->GetSceneButtonPos("key", x, y));
  EXPECT_FLOAT_EQ(x, 125.5f);
  EXPECT_FLOAT_EQ(y, 40);
  // Only the first button of the name is shown.
  scene->ShowSceneButton("key");
  EXPECT_TRUE(first->IsVisible());
  EXPECT_FALSE(second->IsVisible());
}

// A cut scene that runs three frames: Update returns true twice, then false; Stop ends it at the
// next Update.
struct FakeVideo : SceneCutScene_t {
  // The name started is kept outside: a video that fails to start is deleted at once.
  FakeVideo(bool starts, std::string& started) : starts(starts), started(started) {}
  bool Start(const std::string& name) override {
    started = name;
    return starts;
  }
  // Counts down, so after Stop the first Update returns false.
  bool Update(float) override { return --frames > 0; }
  void Draw() override {}
  void Stop() override { frames = 0; }
  bool SkipToNextPoint() override { return false; }
  bool ShowsLoadingBar() const override { return false; }
  bool NeedsBackgroundShadow() const override { return false; }
  bool AtLastEntry() const override { return false; }
  float EntryTime() const override { return 0.5f; }
  bool starts;
  std::string& started;
  int frames = 3;
};

// Runs once with a video that starts and once with one that fails; the pending name is cleared
// either way.
TEST_F(ScenePlayTest, AFoundItemsVideoStartsWhenPending) {
  for (const bool starts : {true, false}) {
    Make(ListXml("<Item name='cup'/>"));
    bool made = false;
    std::string started;
    // The player factory is set only around this one start and cleared afterwards, so no later
    // scene builds a FakeVideo.
    SetSceneCutScenePlayer([&](TWindow*) {
      made = true;
      return std::make_unique<FakeVideo>(starts, started);
    });
    scene->pendingCutScene = "cup_video";
    scene->StartPendingCutScene();
    SetSceneCutScenePlayer(nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(started, "cup_video");
    EXPECT_TRUE(scene->pendingCutScene.empty());
    // A failed start leaves no cut scene on the scene.
    EXPECT_EQ(scene->cutScene != nullptr, starts);
    if (starts) { EXPECT_TRUE(Click(110, 110)); }  // a click while it plays goes to the video
    if (starts) { EXPECT_EQ(Pict("cup")->GetEffect(), nullptr); }
  }
}

// Draws through a real TMainGame's scene, with the fixture filled into it and a pane picture at
// (600,440).
TEST_F(ScenePlayTest, DrawingOrder) {
  Add("pane", 200, 120);
  // Speed 1 keeps both flights running during the draws below.
  SetEffects("<EffFind><move t1='0' speed='1'/></EffFind><EffOver drawOverAll='1'><move t1='0' speed='1'/></EffOver>");
  SetNextLocName("fixture");
  auto window = std::make_unique<TMainGame>();
  MainGameRes_t* s = window->GetScene();
  Fill(*s, ListXml("<Item name='cup'/><Item name='key'/>"));
  s->pictures.pane = PanePict_t::Create("pane,600,440").release();
  s->AttachWindow(window.get());
  const TVec2 target(650, 460);
  // Scene pictures only; the list cells are text, not recorded here.
  auto pictures = [&] {
    std::vector<std::string> names = DrawNames([&] { s->Draw(0, false); });
    return names;
  };
  EXPECT_TRUE(pictures().empty());  // nothing before the first update
  s->updatedOnce = true;
  ASSERT_TRUE(Pict("cup")->SetEffect("EffFind", nullptr, &target));
  ASSERT_TRUE(Pict("key")->SetEffect("EffOver", nullptr, &target));
  Pict("idol")->screen = 2;  // a close-up's picture is not drawn on the main scene
  // Pictures without an effect come first in load order, without idol; then cup in flight, then
  // the pane, and key last because its effect draws over all.
  EXPECT_EQ(pictures(), (std::vector<std::string>{"back", "cup_", "cup_reflect", "vase", "shoe", "shoe2", "stone",
                                                  "cup", "pane", "key"}));
  s->locationEntryFlag = 0;
  s->AttachWindow(nullptr);
  EXPECT_TRUE(pictures().empty());  // a scene without a window draws nothing
  // The window goes before the global scene pointer is cleared.
  window.reset();
  SetMainGameRes(nullptr);
}

// stone wants DoorKey on the scene, and shoe is a portal to the cellar that needs DoorKey.
TEST_F(ScenePlayTest, AHeldToolActsOnTheSceneAndAPortalWantsItsToolShown) {
  Make(ListXml("<Item name='cup'/>", "AllowAccessToPortal='1'"));
  Pict("stone")->forTool = "DoorKey";
  // The static document keeps the parsed Tools element alive after the lambda returns, and a copy
  // of its root is kept.
  TiXmlElement tools = *[] {
    static TiXmlDocument doc;
    doc.Parse("<Tools><Tool id='DoorKey' useForScreen='1' button='DoorKey;0,0,40,40;;;'/></Tools>");
    return doc.RootElement();
  }();
  delete scene->tools.pane;
  scene->tools.pane = new ToolsPane_t(nullptr, nullptr);
  // The pane sits at x 900, clear of every fixture picture.
  scene->tools.pane->Load("-;900,0,100,400;0.5", "50,50", nullptr, nullptr, scene->pictures.mix->pictures);
  scene->tools.pane->SetVisible(true);
  ASSERT_TRUE(scene->tools.pane->LoadTools("DoorKey", &tools, nullptr, scene->pictures.mix->pictures));
  TiXmlDocument portalDoc;
  portalDoc.Parse("<Portals><Item name='shoe' loc='cellar' needTool='DoorKey'/></Portals>");
  scene->portals.list.Load(portalDoc.RootElement(), scene->pictures.mix);

  // The key held in hand is hidden in the pane: the portal counts it as missing.
  const TPixelRect button = scene->tools.pane->FindTool("DoorKey")->button->GetRect();
  // Clicking the tool's button picks the tool up.
  EXPECT_TRUE(Click(button.left + 5, button.top + 5));
  ASSERT_NE(scene->tools.Selected(), nullptr);
  // Hiding the pane's tools also hides the held key, which makes the portal see the tool as
  // missing.
  scene->tools.pane->SetToolsVisible(false, nullptr);
  watcher.Clear();
  Click(310, 110);
  EXPECT_TRUE(scene->portals.target.empty());
  ASSERT_FALSE(watcher.events.empty());
  EXPECT_EQ(watcher.events.front(), "nameAfterClickOnPictHasInvisibleTool(shoe,-2)");

  // Shown again, the pane's key opens the way.
  scene->tools.pane->SetToolsVisible(true, nullptr);
  EXPECT_TRUE(Click(310, 110));
  EXPECT_EQ(scene->portals.target, "cellar");
  scene->portals.target.clear();

  // The held key turns in the lock on the scene, and the used-up key is dropped.
  ASSERT_TRUE(scene->tools.pane->Deselect(false));
  ASSERT_TRUE(Click(button.left + 5, button.top + 5));
  // (460,410) hits stone at (450,400).
  EXPECT_TRUE(Click(460, 410));
  EXPECT_FALSE(Pict("stone")->visible);
  EXPECT_EQ(scene->tools.Selected(), nullptr);
  // The used key's button is gone from the pane.
  EXPECT_EQ(scene->tools.pane->FindTool("DoorKey")->button, nullptr);
}

}  // namespace
