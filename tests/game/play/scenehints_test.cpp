// Hints on a small fixture scene: which picture the hint button points at,
// the glow's flight from the button, how long the glow stays, the button's
// charge, and the quest hint's blinking.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/data/gameprogress.h"
#include "game/particles/movingemitter.h"
#include "game/play/gametutor.h"
#include "game/play/itemlist.h"
#include "game/play/maingame.h"
#include "game/play/maingameres.h"
#include "game/play/panepict.h"
#include "game/play/pictmix.h"
#include "game/play/sceneobserver.h"
#include "game/play/tools/tool.h"
#include "game/play/tools/toolspane.h"
#include "game/ui/animbutton.h"
#include "game/ui/animhintobj.h"
#include "tests/game/play/sceneeventrecorder.h"
#include "tests/game/play/scenelisttesting.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

// gate hides gem (gem is invisible until gate goes); lamp needs a tool no pane holds.
const char* kHintsScenePictures =
    "<Item name='back' CanSelect='0'/>"
    "<Item name='cup' pos='100,100'/>"
    "<Item name='key' pos='500,100'/>"
    "<Item name='idol' pos='200,400'/>"
    "<Item name='shoe' pos='300,100'/>"
    "<Item name='shoe2' pos='380,100'/>"
    "<Item name='gate' pos='600,300'/>"
    "<Item name='gem' pos='610,310' vis='0' DependOn='gate'/>"
    "<Item name='lamp' pos='700,100' ForTool='match'/>";

// The hint button's centre is (950, 650).
const char* kHintDescriptor = "30;900,600,100,100;hintfill";
// Its rectangle is the descriptor's own, so a press at (950, 650) lands on the button; the three
// picture names are among those SetUp registers at 100 by 100.
const char* kHintButton = "buthint;900,600,100,100;f;0,0,0,255;0,0,0,255;12;b/n;b/p;b/h";

// Each test builds its scene through Make, which may run again inside one test; the TMainGame
// window lives for the whole test and every scene made from it points at it, while watcher
// collects what each scene reports.
class SceneHintsTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    Add("back", 800, 600);
    // Every item is 40 by 40, so the idol at (200, 400) has its centre at (220, 420) for the glow
    // test, and a press at (120, 120) falls on the cup at (100, 100).
    for (const char* name : {"cup", "key", "idol", "shoe", "shoe2", "gate", "gem", "lamp"}) Add(name, 40, 40);
    for (const char* name : {"b/n", "b/p", "b/h", "hintfill"}) Add(name, 100, 100);
    SetEffects("<EffFind><move t1='0' speed='4000'/></EffFind>");
    // Progress is reset so hint timing and location state left by an earlier test do not carry
    // over.
    GetGameProgress().Reset();
    window = std::make_unique<TMainGame>();
  }
  // The scene's window pointer is cleared before the scene goes, and the scene is freed before the
  // window it points at; the global scene, particles and progress are then dropped so the next
  // test starts empty.
  void TearDown() override {
    if (scene) scene->window = nullptr;
    scene.reset();
    window.reset();
    SetMainGameRes(nullptr);
    FreeGameParticlesSystem();
    GetGameProgress().Reset();
    ScenePictTest::TearDown();
  }
  // Replaces any scene with a fresh one on the same window, detaching the old one first; the
  // events and sounds raised while loading are cleared so a case sees only what it caused, but
  // flagged is left as it is.
  void Make(const std::string& listsXml) {
    if (scene) scene->window = nullptr;
    scene = std::make_unique<MainGameRes_t>();
    scene->locationName = "fixture";
    scene->observer = &watcher;
    scene->window = window.get();
    LoadScenePicturesAndLists(*scene, picturesDoc, listsDoc, kHintsScenePictures, listsXml);
    // A new button starts full, as the first press of each test shows, so a hint can be asked for
    // at once.
    scene->hints.button = AnimHintObj_t::Create(kHintDescriptor, kHintButton, nullptr, true);
    watcher.events.clear();
    watcher.sounds.clear();
  }
  // Looks a picture up by name in the current scene's mix; it is only valid after Make.
  PictSmall_t* Pict(const char* name) const { return scene->pictures.mix->FindPict(name); }

  std::unique_ptr<TMainGame> window;
  std::unique_ptr<MainGameRes_t> scene;
  SceneEventRecorder watcher;
  // Members so their text lasts as long as the scene built from it; each Make clears and parses
  // them again.
  TiXmlDocument picturesDoc, listsDoc;
};

// Each case fixes the random draw and turns the flight off, so ShowHint picks and sets its target
// at once and the pick can be read straight from targetName.
TEST_F(SceneHintsTest, WhichPictureTheHintPointsAt) {
  struct Case {
    const char* what;
    std::string lists;
    int32_t draw;  // what the generator gives, 0..32767
    bool shown;
    const char* target;
    const char* event;
  } cases[] = {
      {"one candidate even with the top draw", ListXml("<Item name='cup'/>"), 32767, true, "cup", ""},
      {"the draw picks in list order", ListXml("<Item name='cup'/><Item name='key'/><Item name='idol'/>"), 16384, true,
       "key", ""},
      {"a quest before all takes over", ListXml("<Item name='cup'/><Item name='key' QuestType='QUEST_BEFORE_ALL'/>"), 0,
       true, "key", ""},
      {"a quest after all waits for the others",
       ListXml("<Item name='cup' QuestType='QUEST_AFTER_ALL'/><Item name='key'/>"), 0, true, "key", ""},
      {"a quest after all alone is hinted", ListXml("<Item name='cup' QuestType='QUEST_AFTER_ALL'/>"), 0, true, "cup",
       ""},
      {"a picture that needs a missing tool comes last", ListXml("<Item name='lamp'/><Item name='key'/>"), 0, true,
       "key", ""},
      {"only a picture that needs a missing tool", ListXml("<Item name='lamp'/>"), 0, true, "lamp", ""},
      {"a hidden picture points at what hides it", ListXml("<Item name='gem'/>"), 0, true, "gate", ""},
      {"idle quests are never hinted", ListXml("<Item name='cup' QuestType='QUEST_IDLE'/>"), 0, false, "",
       "OnHintHasNotEnabledItems(,1)"},
  };
  // With three candidates a mid draw of 16384 lands on the second, key, while one candidate stays
  // chosen even at the top draw of 32767.
  for (const Case& c : cases) {
    Make(c.lists);
    // With no flight the target is named as soon as ShowHint runs, not when UpdateFlyingHints ends
    // a flight.
    scene->hints.flySpeed = 0;
    const int32_t draw = c.draw;
    // The draw is copied into the lambda, since the scene keeps the function after this
    // iteration's case is gone.
    scene->hints.random = [draw] { return draw; };
    EXPECT_EQ(scene->ShowHint(), c.shown) << c.what;
    EXPECT_EQ(scene->hints.targetName, c.target) << c.what;
    // Only the last event is compared; an empty list stands for a hint that reported nothing, and
    // the idle case is the only one expected to report.
    const std::string event = watcher.events.empty() ? "" : watcher.events.back();
    EXPECT_EQ(event, c.event) << c.what;
  }
}

TEST_F(SceneHintsTest, InAPairListTheHintPointsAtTheOtherHalf) {
  Make(ListXml("<Item name='shoe,shoe2'/><Item name='cup'/>", "collectMode='MODE_PAIR' CommonString='pairs'"));
  scene->hints.flySpeed = 0;
  // The press at (310, 110) falls inside shoe's 40-pixel box at (300, 100), making shoe the half
  // already picked.
  scene->OnMouseDown(TPixelPoint(310, 110));  // the first half is picked
  ASSERT_EQ(scene->items.Current()->pairPicture, Pict("shoe"));
  // Even the top draw then lands on shoe2, so the picked half is not offered again.
  scene->hints.random = [] { return 32767; };
  EXPECT_TRUE(scene->ShowHint());
  EXPECT_EQ(scene->hints.targetName, "shoe2");
}

TEST_F(SceneHintsTest, TheButtonShowsAHintThenRecharges) {
  Make(ListXml("<Item name='cup'/><Item name='key'/>"));
  scene->hints.random = [] { return 0; };
  const TPixelPoint onButton(950, 650);
  // The press is taken by the button: it names the first item, plays hint_show, and leaves the
  // button empty and disabled.
  EXPECT_TRUE(scene->OnMouseDown(onButton));
  EXPECT_EQ(scene->hints.targetName, "cup");
  EXPECT_EQ(watcher.sounds, std::vector<std::string>{"hint_show"});
  EXPECT_FALSE(scene->hints.button->IsFull());
  EXPECT_TRUE(scene->hints.button->GetButton()->IsDisabled());

  // While it recharges a press on it shows nothing more.
  scene->ClearHint();
  watcher.sounds.clear();
  scene->OnMouseDown(onButton);
  EXPECT_EQ(scene->hints.targetName, "");
  EXPECT_TRUE(watcher.sounds.empty());

  // Twenty-nine one-second updates leave the button short of full, so it fills only on the
  // thirtieth.
  for (int i = 0; i < 29; ++i) scene->hints.button->Update(1.0f);
  EXPECT_FALSE(scene->hints.button->IsFull());
  scene->hints.button->Update(1.0f);
  EXPECT_TRUE(scene->hints.button->IsFull());  // charged again after 30 s
  EXPECT_FALSE(scene->hints.button->GetButton()->IsDisabled());

  // The developer shortcut leaves a tenth of a second to go.
  scene->hints.button->Reset();
  // After ChargeHint, 0.05 s leaves it short of the tenth, and a further 0.06 s, 0.11 s in all,
  // passes it.
  scene->ChargeHint();
  scene->hints.button->Update(0.05f);
  EXPECT_FALSE(scene->hints.button->IsFull());
  scene->hints.button->Update(0.06f);
  EXPECT_TRUE(scene->hints.button->IsFull());
}

TEST_F(SceneHintsTest, NothingToPointAtKeepsTheButtonCharged) {
  Make(ListXml("<Item name='cup' QuestType='QUEST_IDLE'/>"));
  // The press on the button still returns true, yet with only an idle quest nothing is pointed at,
  // no sound plays and the charge is kept.
  EXPECT_TRUE(scene->OnMouseDown(TPixelPoint(950, 650)));  // swallowed all the same
  EXPECT_TRUE(scene->hints.button->IsFull());
  EXPECT_TRUE(watcher.sounds.empty());
}

// In a close-up whose item cannot be seen yet the hint explains instead of
// pointing: the tutorial hears which tool would help, and a press that names
// a tool the player has counts as a hint (the button is spent) only when a
// tutorial step takes it and shows the player something.
TEST_F(SceneHintsTest, AnItemOutOfSightInACloseUpIsExplainedByTheTools) {
  // Both tools are loaded with useForScreen 3, but only Torch counts as a tool for the item; the
  // FlashLight case is reported as having no tool.
  TiXmlDocument toolsDoc;
  toolsDoc.Parse(
      "<Tools><Tool id='Torch' useForScreen='3' button='Torch;0,0,40,40;;;'/>"
      "<Tool id='FlashLight' useForScreen='3' button='FlashLight;0,60,40,40;;;'/></Tools>");
  TiXmlDocument guide;
  // Step a answers the hidden-tool event for screen 3 and step b the pane-tool event; a case whose
  // guide does not answer has no tutor at all.
  guide.Parse(
      "<GameTutor><item id='a' OnHintInvisibleItemHasInvisibleTool='3'><text name='t'/></item>"
      "<item id='b' OnHintInvisibleItemHasTool='3'><text name='t'/></item></GameTutor>");
  struct Case {
    const char* what;
    const char* tool;  // the one tool of the pane; empty: no pane
    bool paneShown, inHand, guideAnswers;
    const char* event;
    bool counts;
  } cases[] = {
      {"the tool for it in hand", "Torch", true, true, true, "OnHintInvisibleItemSelectTool(3) tool=1 hand=1", false},
      {"a tool for it the pane hides, explained", "Torch", false, false, true,
       "OnHintInvisibleItemHasInvisibleTool(3) tool=1 hand=0", true},
      {"a tool for it the pane hides, no step for it", "Torch", false, false, false,
       "OnHintInvisibleItemHasInvisibleTool(3) tool=1 hand=0", false},
      {"a tool for it in the pane, explained", "Torch", true, false, true, "OnHintInvisibleItemHasTool(3) tool=1 hand=0",
       true},
      {"a tool for it in the pane, no step for it", "Torch", true, false, false,
       "OnHintInvisibleItemHasTool(3) tool=1 hand=0", false},
      {"only the flash light", "FlashLight", true, false, true, "OnHintInvisibleItem(3) tool=0 hand=0", false},
      {"no tools", "", true, false, true, "OnHintInvisibleItem(3) tool=0 hand=0", false},
  };
  for (const Case& c : cases) {
    Make(ListXml("<Item name='gem'/>"));
    // The gem and the current screen are both 3, so the gem is out of sight while the player
    // stands in that close-up.
    Pict("gem")->screen = 3;  // out of sight in the dark corner's close-up
    scene->screens.current = 3;
    if (c.guideAnswers) scene->tutorial.tutor = new GameTutor_t(nullptr, guide.RootElement(), scene.get(), "fixture", nullptr);
    // An empty tool name leaves the scene without a pane, the no-tools case.
    if (*c.tool) {
      scene->tools.pane = new ToolsPane_t(nullptr, nullptr);
      scene->tools.pane->Load("-;900,0,100,400;0.5", "50,50", nullptr, nullptr, scene->pictures.mix->pictures);
      scene->tools.pane->SetVisible(true);
      ASSERT_TRUE(scene->tools.pane->LoadTools(c.tool, toolsDoc.RootElement(), nullptr, scene->pictures.mix->pictures));
      // The tool is put in hand before the pane's tools are shown or hidden by paneShown.
      if (c.inHand) scene->tools.pane->SelectTool(scene->tools.pane->FindTool(c.tool));
      scene->tools.pane->SetToolsVisible(c.paneShown, nullptr);
    }
    // Make does not clear flagged, so it is emptied here to leave only this case's event.
    watcher.flagged.clear();
    if (c.inHand) {
      // A tool in hand passes the button by; a step teaching the button still asks.
      EXPECT_FALSE(scene->ShowHint()) << c.what;
    } else {
      EXPECT_TRUE(scene->OnMouseDown(TPixelPoint(950, 650))) << c.what;
      // The button is spent only in the cases that count, when a tutorial step took the event.
      EXPECT_EQ(scene->hints.button->IsFull(), !c.counts) << c.what;
    }
    // Each case raises exactly one flagged event, and none of them names a target.
    EXPECT_EQ(watcher.flagged, std::vector<std::string>{c.event}) << c.what;
    EXPECT_EQ(scene->hints.targetName, "") << c.what;
  }
}

TEST_F(SceneHintsTest, TheGlowFliesFromTheButtonToTheTarget) {
  Make(ListXml("<Item name='idol'/>"));
  scene->hints.flySpeed = 500;
  scene->FlyHintTo(Pict("idol"));
  ASSERT_EQ(scene->hints.flying.size(), 1u);
  // From (950, 650) to the idol's centre (220, 420).
  const float seconds = std::hypot(950.0f - 220.0f, 650.0f - 420.0f) / 500.0f;
  float flown = 0;
  // The ten-second cap ends the loop if the flight never lands.
  while (!scene->hints.flying.empty() && flown < 10) {
    scene->UpdateFlyingHints(0.02f);
    flown += 0.02f;
  }
  EXPECT_TRUE(scene->hints.flying.empty());
  // The 0.05 s margin covers the 0.02 s step the flight is advanced by.
  EXPECT_NEAR(flown, seconds, 0.05f);
  // The target is named only on arrival.
  EXPECT_EQ(scene->hints.targetName, "idol");

  // Clearing during a flight drops both the flying glow and its target.
  scene->FlyHintTo(Pict("idol"));
  scene->ClearHint();
  EXPECT_TRUE(scene->hints.flying.empty());
  EXPECT_EQ(scene->hints.targetName, "");
}

TEST_F(SceneHintsTest, HowLongTheGlowStays) {
  struct Case {
    const char* what;
    int32_t showingTime;
    float speed;
    float waited;
    float glowAfter;
  } cases[] = {
      {"timed glow still on", 2, 0, 1.5f, 1.5f},
      {"timed glow over", 2, 0, 2.5f, -1.0f},
      {"untimed glow is not counted", -1, 0, 100.0f, -1.0f},
      {"no count while the glow flies", 2, 500, 5.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Make(ListXml("<Item name='idol'/>"));
    GetGameProgress().hintShowingTime = c.showingTime;
    scene->hints.flySpeed = c.speed;
    scene->FlyHintTo(Pict("idol"));
    // The loop makes waited / 0.5 updates, three for 1.5 s and five for 2.5 s; taking off 0.001
    // keeps float drift from adding an extra step.
    for (float t = 0; t < c.waited - 0.001f; t += 0.5f) scene->UpdateHintGlow(0.5f);
    // Only UpdateHintGlow runs here, so at speed 500 the glow is still flying after 5 s and its
    // time stays 0; a glow that is over or untimed reads -1.
    EXPECT_FLOAT_EQ(scene->hints.glowTime, c.glowAfter) << c.what;
    scene->ClearHint();
  }
}

TEST_F(SceneHintsTest, ATimedQuestHintBlinks) {
  Make(ListXml("<Item name='cup'/><Item name='key' QuestType='QUEST'/>", "timedHintQuest='1'"));
  // On a timed list the call only arms the hint; StepQuestHintTimer then decides when it is shown
  // and hidden.
  EXPECT_TRUE(scene->SetQuestHint(true, false));
  EXPECT_TRUE(scene->hints.questArmed);
  EXPECT_FALSE(scene->hints.questRunning);
  // Twenty one-second steps are not enough; the twenty-first shows it.
  for (int i = 0; i < 20; ++i) scene->StepQuestHintTimer(1.0f);
  EXPECT_FALSE(scene->hints.questRunning);
  scene->StepQuestHintTimer(1.0f);
  EXPECT_TRUE(scene->hints.questRunning);  // shown after 20 s
  // Three more steps keep it shown and the fourth hides it.
  for (int i = 0; i < 3; ++i) scene->StepQuestHintTimer(1.0f);
  scene->StepQuestHintTimer(1.0f);
  EXPECT_FALSE(scene->hints.questRunning);  // hidden again after 3 s, still armed
  EXPECT_TRUE(scene->hints.questArmed);

  // An untimed list shows its quest hint at once; a list without a quest has none.
  Make(ListXml("<Item name='key' QuestType='QUEST'/>"));
  EXPECT_TRUE(scene->SetQuestHint(true, false));
  EXPECT_TRUE(scene->hints.questRunning);
  EXPECT_FALSE(scene->hints.questArmed);
  Make(ListXml("<Item name='cup'/>"));
  // With no quest item the call fails and nothing is shown.
  EXPECT_FALSE(scene->SetQuestHint(true, false));
  EXPECT_FALSE(scene->hints.questRunning);
}

}  // namespace

namespace {

class SceneTutorTest : public SceneHintsTest {
 protected:
  // The pane covers the bottom of the screen with the hint button (at 950, 650).
  void MakeWithTutorial(const std::string& steps, const std::string& items = "<Item name='cup'/><Item name='key'/>") {
    // The pane picture is registered before Make so the pane made below can find it.
    Add("pane", 1000, 200);
    Make(ListXml(items));
    scene->hints.random = [] { return 0; };
    // At y 560 and 200 high the pane covers 560 to 760, so both (500, 650) and (950, 650) fall in
    // it.
    scene->pictures.pane = PanePict_t::Create("pane,0,560,pane").release();
    tutorial.Parse(("<GameTutor>" + steps + "</GameTutor>").c_str());
    scene->tutorial.tutor = new GameTutor_t(nullptr, tutorial.RootElement(), scene.get(), "fixture", nullptr);
    // One second's update lets the first step open its window, which the tests expect to be shown.
    scene->tutorial.tutor->Update(1);
  }
  TiXmlDocument tutorial;
};

TEST_F(SceneTutorTest, AStepTeachingTheHintButtonHoldsThePaneUntilItIsPressed) {
  MakeWithTutorial("<item id='h' TutorInteractDesc='PRESS_HINTBUT'><text name='t'/></item>");
  // PRESS_HINTBUT gives interaction kind 1; once the step is done the kind goes back to 0.
  ASSERT_EQ(scene->tutorial.tutor->GetInteractKind(), 1);
  // A press in the pane away from the button is taken, yet the step's window stays open.
  EXPECT_TRUE(scene->OnMouseDown(TPixelPoint(500, 650)));  // in the pane, beside the button: held
  EXPECT_TRUE(scene->tutorial.tutor->IsWindowShown());
  EXPECT_TRUE(scene->OnMouseDown(TPixelPoint(950, 650)));
  EXPECT_EQ(scene->hints.targetName, "cup");
  // The tutor closes its window and marks the step done on the update after the press.
  scene->tutorial.tutor->Update(0.1f);
  EXPECT_FALSE(scene->tutorial.tutor->IsWindowShown());
  EXPECT_TRUE(scene->tutorial.tutor->GetSteps()[0].done);
  EXPECT_EQ(scene->tutorial.tutor->GetInteractKind(), 0);
}

TEST_F(SceneTutorTest, APressOnTheSceneClosesThePanelAndGoesOnOnlyAfterTheLastStep) {
  MakeWithTutorial("<item id='a'><text name='t'/></item><item id='b' afterItem='a'><text name='t'/></item>");
  const TPixelPoint onCup(120, 120);
  // A step follows: the press only closes the panel.
  EXPECT_TRUE(scene->OnMouseDown(onCup));
  // No effect on the cup shows that the first press did not find it.
  EXPECT_EQ(Pict("cup")->GetEffect(), nullptr);
  scene->tutorial.tutor->Update(0.1f);
  EXPECT_EQ(scene->tutorial.tutor->GetCurrentStep(), 1);
  // One second's update opens step b's window.
  scene->tutorial.tutor->Update(1);
  // The last step: the panel closes and the press finds the cup.
  scene->OnMouseDown(onCup);
  EXPECT_NE(Pict("cup")->GetEffect(), nullptr);
  scene->tutorial.tutor->Update(0.1f);
  EXPECT_FALSE(scene->tutorial.tutor->IsWindowShown());
}

TEST_F(SceneTutorTest, AFindWaitingForThePanelGoesOnOnceItsStepLeaves) {
  // The step asks for no notice when it hides: the scene must not wait for one for ever.
  MakeWithTutorial("<item id='c' nameAfterClickOnPict='cup'><text name='t'/></item><item id='k' OnUseTool='x'/>",
                   "<Item name='cup' ShowButton='bag'/><Item name='key'/>");
  // The press on the cup does not end step 0 at once.
  scene->OnMouseDown(TPixelPoint(120, 120));
  EXPECT_EQ(scene->tutorial.tutor->GetCurrentStep(), 0);
  // Up to 100 updates of 0.05 s, five seconds, are allowed for the scene to record the event it
  // waits on.
  for (int i = 0; i < 100 && scene->tutorial.pendingEvent.empty(); ++i) scene->Update(0.05f, 50);
  EXPECT_EQ(scene->tutorial.pendingEvent, "nameAfterClickOnPict");
  EXPECT_TRUE(scene->tutorial.HoldsScene());
  // Once the window closes, a single scene update releases the scene and marks the step done.
  scene->tutorial.tutor->CloseWindow();
  scene->Update(0.05f, 50);
  EXPECT_FALSE(scene->tutorial.HoldsScene());
  EXPECT_TRUE(scene->tutorial.tutor->GetSteps()[0].done);
}

}  // namespace
