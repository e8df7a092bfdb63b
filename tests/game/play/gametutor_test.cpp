// The location tutorial: steps shown in the panel, the chain, timers,
// reminders, pictures, the panel's buttons and the saved progress.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "core/files/stringtable.h"
#include "game/data/gameprogress.h"
#include "game/data/gametext.h"
#include "game/play/gametutor.h"
#include "game/ui/animbutton.h"
#include "tests/game/play/scenepicturetesting.h"

namespace {

// A panel at (100, 50), 300 x 120, fading in over half a second, with its three buttons.
const char* kPanel = R"(<gamepanel movingTime="500" xStart="100" yStart="50" xEnd="100" yEnd="0">
  <imgBG path="panelbg"/>
  <textParam rect="10,10,280,60" font="f" color="20,20,20,255" xAlign="1" yAlign="1" fh="16"/>
  <but_tutor_x description="but_tutor_x;260,80,30,30;f;0,0,0,255;0,0,0,255;12"/>
  <but_tutor_next description="but_tutor_next;200,80,50,30;f;0,0,0,255;0,0,0,255;12"/>
  <but_tutor_skip description="but_tutor_skip;10,80,50,30;f;0,0,0,255;0,0,0,255;12"/>
  <shadow description="shade;0,0,800,600;0.5;0.6"/>
</gamepanel>)";

// Counts the tutor's notifications and keeps each event text, so tests can check when and how
// often the tutor calls back.
struct TutorRecorder : GameTutorListener_t {
  void OnTutorNotify() override { ++notices; }
  void OnTutorEvent(const std::string& text) override { events.push_back(text); }
  int notices = 0;
  std::vector<std::string> events;
};

// Registers picture sizes, a string table and the panel, and clears the saved progress of location
// pond before and after each test, so marks saved by one test never reach the next.
class GameTutorTest : public ScenePictTest {
 protected:
  void SetUp() override {
    ScenePictTest::SetUp();
    // Same size as the panel, 300 x 120, which the pointer tests below rely on.
    Add("panelbg", 300, 120);
    Add("shade", 8, 8);
    Add("arrow", 20, 20);
    Add("hero", 40, 60);
    strings.Set("hello", "Hello there");
    // A step whose text resolves to this label is the pause step tested below, shown without
    // drawing.
    strings.Set("pause", "_Pause_");
    SetGameStringTable(&strings);
    GetGameProgress().RemoveLocInfo("pond");
    panelDoc.Parse(kPanel);
  }
  void TearDown() override {
    tutor.reset();
    SetGameStringTable(nullptr);
    GetGameProgress().RemoveLocInfo("pond");
    ScenePictTest::TearDown();
  }
  // A step with the "hello" text; attributes and children as given.
  static std::string Step(const std::string& attributes, const std::string& children = "") {
    return "<item " + attributes + "><text name=\"hello\"/>" + children + "</item>";
  }
  GameTutor_t& Make(const std::string& steps, const std::string& attributes = "") {
    // The old tutor goes before the document it was loaded from is cleared. A second Make in one
    // test sees the progress the first one saved.
    tutor.reset();
    doc.Clear();
    doc.Parse(("<GameTutor " + attributes + ">" + steps + "</GameTutor>").c_str());
    tutor = std::make_unique<GameTutor_t>(nullptr, doc.RootElement(), &listener, "pond", panelDoc.RootElement());
    return *tutor;
  }
  // Updates in steps of dt. The 1e-4 margin keeps float drift from adding a step, so Run(1) makes
  // exactly ten 0.1 s updates.
  void Run(float seconds, float dt = 0.1f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) tutor->Update(dt);
  }
  // A click on a panel button, in screen coordinates.
  bool Click(int x, int y) {
    const TPixelPoint p{x, y};
    tutor->OnMouseDown(p);
    // Down, then up at the same point; the result of the up says whether a panel button took the
    // click.
    return tutor->OnMouseUp(p);
  }
  // The panel's start (100, 50) plus a point inside each button's own rect. For example, next
  // spans 200..250 across, giving x 310, and all buttons span 80..110 down, giving y 140.
  static constexpr int kNextX = 100 + 210, kCloseX = 100 + 270, kSkipX = 100 + 20, kButtonY = 50 + 90;

  TStringTable strings;
  TiXmlDocument panelDoc, doc;
  TutorRecorder listener;
  std::unique_ptr<GameTutor_t> tutor;
};

TEST_F(GameTutorTest, ThePanelFadesInThenHidesAtOnce) {
  GameTutor_t& t = Make(Step(R"(id="a")"));
  const TutorWindow_t& panel = *t.GetWindow();
  EXPECT_EQ(panel.GetStepIndex(), 0);
  EXPECT_EQ(panel.GetText(), "Hello there");
  // The first step is handed to the panel at load but counts as shown only after an update.
  EXPECT_FALSE(t.IsWindowShown());  // handed over, not faded in yet
  t.Update(0.25f);
  // The fade lasts 500 ms, so 0.25 s gives alpha 0.5.
  EXPECT_NEAR(panel.GetAlpha(), 0.5f, 1e-4);
  EXPECT_TRUE(t.IsWindowShown());
  // Only the background shows while fading; text and buttons at full alpha. The shadow darkens.
  EXPECT_EQ(DrawNames([&] { t.Draw(); }), (std::vector<std::string>{"panelbg"}));
  // The shadow's alpha follows the panel's fade: 0.3 while the panel is at 0.5.
  EXPECT_NEAR(panel.GetShadow()->GetAlpha(), 0.3f, 1e-3);
  // 0.55 s in total passes the 0.5 s fade, so alpha stops at 1.
  t.Update(0.3f);
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 1.0f);
  EXPECT_TRUE(panel.IsFullyShown());
  // The buttons were moved by the panel position; without a next step only "close" shows.
  EXPECT_EQ(panel.GetButton(TutorWindow_t::Button::kClose)->GetRect().left, 360);
  EXPECT_TRUE(panel.GetButton(TutorWindow_t::Button::kClose)->IsVisible());
  EXPECT_FALSE(panel.GetButton(TutorWindow_t::Button::kNext)->IsVisible());
  EXPECT_FALSE(panel.GetButton(TutorWindow_t::Button::kSkip)->IsVisible());
  // Pointer over the background (less its lowest 30 pixels) is the panel's.
  EXPECT_TRUE(t.OnMouseMove({150, 100}));
  // y 150 lies in the background's lowest 30 pixels, 140..170, so it is not the panel's; x 50 is
  // left of the panel.
  EXPECT_FALSE(t.OnMouseMove({150, 50 + 100}));
  EXPECT_FALSE(t.OnMouseMove({50, 100}));

  EXPECT_TRUE(Click(kCloseX, kButtonY));
  // The close click takes effect on the next update.
  t.Update(0.01f);
  EXPECT_FALSE(Click(kCloseX, kButtonY));  // hidden now: no button answers
  EXPECT_EQ(panel.GetAlpha(), 0);
  EXPECT_EQ(panel.GetStepIndex(), -1);
  EXPECT_TRUE(panel.GetText().empty());
  EXPECT_TRUE(t.GetSteps()[0].done);  // the hidden step with text hands over and is done
}

TEST_F(GameTutorTest, ATimedFreeFirstStepChainsAfterItsTime) {
  // time 3 ends the first step after three seconds, and n follows it through afterItem.
  GameTutor_t& t = Make(Step(R"(id="w" time="3")") + Step(R"(id="n" afterItem="w")"));
  EXPECT_EQ(t.GetCurrentStep(), 0);  // shown at load
  Run(2.9f);
  EXPECT_EQ(t.GetCurrentStep(), 0);
  // 2.9 + 0.4 = 3.3 s, past the step's time.
  Run(0.4f);
  EXPECT_EQ(t.GetCurrentStep(), 1);
  EXPECT_TRUE(t.GetSteps()[0].done);
  EXPECT_TRUE(t.GetSteps()[1].afterItem.empty());  // it left the chain when shown
}

TEST_F(GameTutorTest, StepsWithTheSameIdFinishTogether) {
  GameTutor_t& t = Make(Step(R"(id="x" nameAfterClickOnPict="cup")") + Step(R"(id="x" OnUseTool="key")") +
                        Step(R"(id="y" OnUseTool="key")"));
  // The click finishes x's first step and its twin with the same id, whose trigger is cleared, but
  // not y.
  EXPECT_TRUE(t.OnGameEvent("nameAfterClickOnPict", "cup", -2, false, false));
  EXPECT_EQ(t.GetCurrentStep(), 0);
  EXPECT_TRUE(t.GetSteps()[1].done);
  EXPECT_TRUE(t.GetSteps()[1].trigger.name.empty());
  EXPECT_FALSE(t.GetSteps()[2].done);
  // The twin is gone: the tool's event goes to "y".
  t.CloseWindow();
  t.Update(0.1f);
  // With the twin done, the key event reaches y, at index 2.
  EXPECT_TRUE(t.OnGameEvent("OnUseTool", "key", -2, false, false));
  EXPECT_EQ(t.GetCurrentStep(), 2);
}

TEST_F(GameTutorTest, AReminderShowsOnceAfterALullAlsoAcrossVisits) {
  // lullTimeToShow is given in milliseconds: 20000 is read as 20 s.
  const std::string steps = Step(R"(id="r" lullTimeToShow="20000" OnUseTool="never")");
  GameTutor_t& t = Make(steps);
  Run(15);
  t.OnGameEvent("nameAfterClickOnPict", "cup", -2, false, false);  // any event restarts the lull
  // The event at 15 s restarts the lull, so 19.5 s later nothing shows and 20.5 s later the
  // reminder does.
  Run(19.5f);
  EXPECT_EQ(t.GetCurrentStep(), -1);
  Run(1);
  EXPECT_EQ(t.GetCurrentStep(), 0);
  // The shown reminder saves its index 0 as the reminder mark and sets its lull to -1, so it does
  // not come back in this visit.
  EXPECT_EQ(GetGameProgress().GetLocInfo("pond").reminderMark, 0);
  EXPECT_EQ(t.GetSteps()[0].lullTimeToShow, -1);
  t.CloseWindow();
  Run(60);
  EXPECT_EQ(t.GetCurrentStep(), -1);

  // The next visit: the mark keeps it done.
  GameTutor_t& again = Make(steps);
  // Loaded again, the saved reminder mark makes the step done at once.
  EXPECT_TRUE(again.GetSteps()[0].done);
  Run(60);
  EXPECT_EQ(again.GetCurrentStep(), -1);
}

TEST_F(GameTutorTest, StepPicturesFollowTheirDelayAndHideTime) {
  struct Case {
    const char* what;
    const char* tutorAttributes;
    const char* stepAttributes;
    float at;
    bool shown;
  } cases[] = {
      {"no delay", "", R"(id="a" time="10")", 0.6f, true},
      {"hidden from the start", "", R"(id="a" time="10" timeHidePicts="0")", 0.6f, false},
      {"hidden from the start, later", "", R"(id="a" time="10" timeHidePicts="0")", 5.0f, false},
      {"before the delay", R"(delayBeforeShowPicts="2")", R"(id="a" time="10")", 1.8f, false},
      {"after the delay", R"(delayBeforeShowPicts="2")", R"(id="a" time="10")", 2.2f, true},
      {"hide time passed", "", R"(id="a" time="10" timeHidePicts="3")", 3.2f, false},
  };
  for (const Case& c : cases) {
    // A fresh tutor for each row. time 10 keeps the step shown past every checked moment, and the
    // tutor-level delay reaches the step's pictures.
    GameTutor_t& t = Make(Step(c.stepAttributes, R"(<img name="arrow" pos="400,300"/>)"), c.tutorAttributes);
    Run(c.at);
    const std::vector<std::string> names = DrawNames([&] { t.Draw(); });
    // The arrow is drawn once while shown, and not at all before its delay or after its hide time;
    // timeHidePicts 0 hides it throughout.
    EXPECT_EQ(std::count(names.begin(), names.end(), "arrow"), c.shown ? 1 : 0) << c.what;
  }
}

TEST_F(GameTutorTest, TheMainCharacterFollowsThePanelUnlessTheStepRefusesIt) {
  // The main character is declared on the tutor, not on a step.
  const std::string hero = R"(<imgMainCharacter name="hero" pos="20,400"/>)";
  GameTutor_t& t = Make(hero + Step(R"(id="a")") + Step(R"(id="b" NeedMainCharacterPict="0" OnUseTool="key")"));
  t.Update(0.25f);
  draws.clear();
  DrawNames([&] { t.Draw(); });
  ASSERT_FALSE(draws.empty());
  // Drawn last, at the panel's alpha of 0.5 a quarter second into the fade.
  EXPECT_EQ(draws.back().name, "hero");
  EXPECT_NEAR(draws.back().alpha, 0.5f, 1e-3);
  t.CloseWindow();
  t.Update(0.1f);
  // Step b refuses the character with NeedMainCharacterPict 0.
  t.OnGameEvent("OnUseTool", "key", -2, false, false);
  t.Update(1);
  const std::vector<std::string> names = DrawNames([&] { t.Draw(); });
  EXPECT_EQ(std::count(names.begin(), names.end(), "hero"), 0);
}

TEST_F(GameTutorTest, SkipFinishesTheRestOfTheChainAndItsDependants) {
  // a, b and c form a chain through afterItem; d depends on b; e stands apart.
  GameTutor_t& t = Make(Step(R"(id="a")") + Step(R"(id="b" afterItem="a")") + Step(R"(id="c" afterItem="b")") +
                        Step(R"(id="d" dependOnId="b" OnUseTool="key")") + Step(R"(id="e" OnUseTool="spoon")"));
  t.Update(1);
  const TutorWindow_t& panel = *t.GetWindow();
  // A step with a next one in its chain shows next and skip, not close.
  EXPECT_TRUE(panel.GetButton(TutorWindow_t::Button::kSkip)->IsVisible());
  EXPECT_TRUE(panel.GetButton(TutorWindow_t::Button::kNext)->IsVisible());
  EXPECT_FALSE(panel.GetButton(TutorWindow_t::Button::kClose)->IsVisible());
  // Skip marks the chain's steps and d done, but leaves e, which still fires afterwards.
  EXPECT_TRUE(Click(kSkipX, kButtonY));
  for (int i : {0, 1, 2, 3}) EXPECT_TRUE(t.GetSteps()[size_t(i)].done) << i;
  EXPECT_FALSE(t.GetSteps()[4].done);
  Run(1);
  EXPECT_EQ(t.GetCurrentStep(), -1);
  EXPECT_TRUE(t.OnGameEvent("OnUseTool", "spoon", -2, false, false));
}

TEST_F(GameTutorTest, NextGoesAlongTheChainAndTheLastStepNotifiesTheOwner) {
  GameTutor_t& t = Make(Step(R"(id="a" CallListenerEvent="hello owner")") +
                        Step(R"(id="b" afterItem="a" NeedCallBackListenerAfterHide="1" TutorInteractDesc="PRESS_HINTBUT")"));
  // CallListenerEvent is sent when a is shown at load, before any update.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"hello owner"}));
  EXPECT_EQ(t.GetInteractKind(), 0);
  t.Update(1);
  ASSERT_TRUE(Click(kNextX, kButtonY));
  // The shadow stays while a next step follows.
  EXPECT_TRUE(t.GetWindow()->GetShadow()->IsShown());
  t.Update(0.1f);
  EXPECT_EQ(t.GetCurrentStep(), 1);
  // PRESS_HINTBUT gives interact kind 1 while b is in the panel, and 0 once it is gone.
  EXPECT_EQ(t.GetInteractKind(), 1);
  // NeedCallBackListenerAfterHide notifies the owner on closing, not on showing.
  EXPECT_EQ(listener.notices, 0);
  t.Update(1);
  ASSERT_TRUE(Click(kCloseX, kButtonY));
  EXPECT_EQ(listener.notices, 1);
  t.Update(0.1f);
  EXPECT_EQ(t.GetInteractKind(), 0);
  EXPECT_TRUE(t.GetSteps()[1].done);
}

// The keys press the panel's buttons as clicks do: on a step with a next one,
// Enter is "next" and Escape "skip"; on the last step "close" is the single
// way on, which both keys press. A hidden panel takes no key.
TEST_F(GameTutorTest, EnterAndEscapePressThePanelsButtons) {
  struct Case {
    const char* what;
    // 13 is Enter and 27 Escape, as the row names say.
    uint8_t key;
    bool onLastStep;
    int32_t shownAfter;     // the step in the panel afterwards
    int doneAfter;          // how many of the three steps are done
  };
  const Case cases[] = {
      {"Enter goes to the next step", 13, false, 1, 1},
      {"Escape skips the chain", 27, false, -1, 3},
      {"Enter closes the last step", 13, true, -1, 3},
      {"Escape closes the last step", 27, true, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameTutor_t& t = Make(Step(R"(id="a")") + Step(R"(id="b" afterItem="a")") + Step(R"(id="c" afterItem="b")"));
    // Keys are ignored until the panel has faded in.
    EXPECT_FALSE(t.OnKeyDown(c.key));  // handed over, not faded in yet
    t.Update(1);
    if (c.onLastStep) {
      // Two next clicks take the panel to c, the last step.
      for (int step : {1, 2}) {
        ASSERT_TRUE(Click(kNextX, kButtonY)) << step;
        Run(1);
        ASSERT_EQ(t.GetCurrentStep(), step);
      }
    }
    // A key that no button answers is not taken.
    EXPECT_FALSE(t.OnKeyDown('A'));
    EXPECT_TRUE(t.OnKeyDown(c.key));
    t.Update(0.1f);
    EXPECT_EQ(t.GetCurrentStep(), c.shownAfter);
    int done = 0;
    for (const TutorStep_t& step : t.GetSteps()) done += step.done ? 1 : 0;
    EXPECT_EQ(done, c.doneAfter);
    // Once the panel is hidden, the key is not taken.
    if (c.shownAfter < 0) EXPECT_FALSE(t.OnKeyDown(c.key));
  }
}

TEST_F(GameTutorTest, AnEventWhileAStepIsShownQueuesItsStepBehindIt) {
  GameTutor_t& t = Make(Step(R"(id="a")") + Step(R"(id="b" OnUseTool="key")"));
  t.Update(1);
  ASSERT_EQ(t.GetCurrentStep(), 0);
  // b fires while a is shown: a is let go, and b waits behind it through afterItem.
  EXPECT_TRUE(t.OnGameEvent("OnUseTool", "key", -2, false, false));
  EXPECT_EQ(t.GetCurrentStep(), -1);  // the panel let "a" go
  EXPECT_EQ(t.GetSteps()[1].afterItem, "a");
  EXPECT_EQ(t.GetSteps()[1].trigger.firedName, "OnUseTool");
  // The next update shows b and marks a done.
  t.Update(0.1f);
  EXPECT_EQ(t.GetCurrentStep(), 1);
  EXPECT_TRUE(t.GetSteps()[0].done);
}

TEST_F(GameTutorTest, APauseStepHoldsTheOwnerWithoutDrawing) {
  // The text resolves to _Pause_, which makes this a pause step.
  GameTutor_t& t = Make("<item id=\"p\" OnUseTool=\"key\"><text name=\"pause\"/></item>");
  EXPECT_TRUE(t.OnGameEvent("OnUseTool", "key", -2, false, false));
  Run(1);
  EXPECT_TRUE(t.IsWindowShown());
  // It counts as shown, yet sits at alpha 0 and draws nothing. CloseWindow on it returns false,
  // and the next update hides it.
  EXPECT_EQ(t.GetWindow()->GetAlpha(), 0);
  EXPECT_TRUE(DrawNames([&] { t.Draw(); }).empty());
  EXPECT_FALSE(t.CloseWindow());
  t.Update(0.1f);
  EXPECT_FALSE(t.IsWindowShown());
  EXPECT_EQ(t.GetCurrentStep(), -1);
}

TEST_F(GameTutorTest, RestoringKeepsStepsThatCannotFinish) {
  std::string steps = Step(R"(id="s0")");
  for (int i = 1; i < 6; ++i)
    steps += Step("id=\"s" + std::to_string(i) + "\" OnUseTool=\"t" + std::to_string(i) + "\"" +
                  (i == 2 ? " CanFinish=\"0\"" : ""));
  // With a saved tutorial mark of 4, steps 0 to 4 load as done except s2, which has CanFinish 0;
  // s5 lies past the mark.
  GetGameProgress().GetLocInfo("pond").tutorialMark = 4;
  GameTutor_t& t = Make(steps);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.GetSteps()[size_t(i)].done, i != 2 && i != 5) << i;
  EXPECT_EQ(t.GetCurrentStep(), -1);  // a saved mark shows nothing at load
  // The step that cannot finish shows again when its turn comes, and keeps its trigger.
  EXPECT_TRUE(t.OnGameEvent("OnUseTool", "t2", -2, false, false));
  EXPECT_EQ(t.GetCurrentStep(), 2);
  EXPECT_EQ(t.GetSteps()[2].trigger.name, "OnUseTool");
  t.Update(1);
  // Ending a step that cannot finish leaves it not done.
  t.EndCurrentStep();
  EXPECT_FALSE(t.GetSteps()[2].done);
  // Saving does not lose the steps done after it.
  t.SaveProgress();
  // The mark stays 4 even though s2, before it, is not done.
  EXPECT_EQ(GetGameProgress().GetLocInfo("pond").tutorialMark, 4);
}

TEST_F(GameTutorTest, WhatTheOwnerAsks) {
  GameTutor_t& t = Make(Step(R"(id="a" nameAfterClickOnPict="cup" closeAfterClickOnPict="cup")") +
                        Step(R"(id="b" OnOpenedHotSpotScreen="3" closeAfterCloseHotSpot="3")") +
                        Step(R"(id="c" OnUseTool="key" DelIfEmptyScreenNum="3")") +
                        Step(R"(id="d" OnUseTool="spoon" DelIfEmptyScreenNum="1")"));
  // An item a waiting step names is held back until that step is fully shown.
  EXPECT_FALSE(t.IsItemAllowed("cup"));
  EXPECT_TRUE(t.IsItemAllowed("plate"));
  t.OnGameEvent("nameAfterClickOnPict", "cup", -2, false, false);
  EXPECT_FALSE(t.IsItemAllowed("cup"));  // still fading in
  t.Update(1);
  EXPECT_TRUE(t.IsItemAllowed("cup"));
  // Clicking another picture leaves the step open. Clicking cup, named by closeAfterClickOnPict,
  // closes it on the next update.
  t.OnPictureClicked("plate");
  EXPECT_TRUE(t.IsWindowShown());
  t.OnPictureClicked("cup");
  t.Update(0.1f);
  EXPECT_FALSE(t.IsWindowShown());
  EXPECT_TRUE(t.IsItemAllowed("cup"));  // done

  t.OnGameEvent("OnOpenedHotSpotScreen", "", 3, false, false);
  t.Update(1);
  // With closeAfterCloseHotSpot 3, closing hot spot 2 leaves the panel up, and closing 3 hides it
  // after an update.
  t.OnHotSpotClosed(2);
  EXPECT_TRUE(t.IsWindowShown());
  t.OnHotSpotClosed(3);
  t.Update(0.1f);
  EXPECT_FALSE(t.IsWindowShown());

  t.DropStepsOfEmptyScreen(1);  // the scene itself never drops
  EXPECT_FALSE(t.GetSteps()[3].done);
  // Step c, with DelIfEmptyScreenNum 3, is now done, and its key event no longer fires.
  t.DropStepsOfEmptyScreen(3);
  EXPECT_TRUE(t.GetSteps()[2].done);
  EXPECT_FALSE(t.OnGameEvent("OnUseTool", "key", -2, false, false));

  // A tutor with no element has no window, allows every item and has interact kind 0; saving
  // writes -1 over a mark of 3.
  GameTutor_t none(nullptr, nullptr, nullptr, "pond");
  EXPECT_FALSE(none.IsWindowShown());
  EXPECT_FALSE(none.CloseWindow());
  EXPECT_TRUE(none.IsItemAllowed("cup"));
  EXPECT_EQ(none.GetInteractKind(), 0);
  GetGameProgress().GetLocInfo("pond").tutorialMark = 3;
  none.SaveProgress();
  EXPECT_EQ(GetGameProgress().GetLocInfo("pond").tutorialMark, -1);
}

TEST_F(GameTutorTest, ChainLinksThatLoopEndTheSkip) {
  // b and c depend on each other, yet finishing the current step still ends, with all three done.
  GameTutor_t& t = Make(Step(R"(id="a")") + Step(R"(id="b" afterItem="a" dependOnId="c")") +
                        Step(R"(id="c" afterItem="b" dependOnId="b")"));
  t.Update(1);
  t.FinishCurrentStep();
  for (const TutorStep_t& step : t.GetSteps()) EXPECT_TRUE(step.done) << step.id;
}

TEST_F(GameTutorTest, AStepReadsItsKeysWithTheirDefaults) {
  // By default canFinish and the character are on, the screen tool is off, time and lull are -1
  // and interact is 0.
  struct Case {
    const char* attributes;
    bool canFinish, needCharacter, needScreenTool;
    float time, lull;
    int32_t interact;
  } cases[] = {
      {"", true, true, false, -1, -1, 0},
      {R"(CanFinish="0" NeedMainCharacterPict="0" NeedHasScreenTool="2")", false, false, true, -1, -1, 0},
      {R"(CanFinish="x" time="3" lullTimeToShow="20000" TutorInteractDesc="OPEN_HOTSPOT")", true, true, false, 3, 20, 5},
      {R"(time="soon" TutorInteractDesc="SELECT_ITEM2")", true, true, false, -1, -1, 10},
      {R"(TutorInteractDesc="press_hintbut")", true, true, false, -1, -1, 0},
  };
  // A value that does not parse keeps its default (CanFinish x, time soon), and NeedHasScreenTool
  // 2 reads as on. Interact names match case by case, so lower-case press_hintbut gives 0.
  for (const Case& c : cases) {
    TiXmlDocument step;
    step.Parse((std::string("<item ") + c.attributes + "/>").c_str());
    TutorStep_t s;
    // The second argument becomes the step's delayBeforeShowPicts, as 2 does below.
    s.Load(*step.RootElement(), 0, false);
    EXPECT_EQ(s.canFinish, c.canFinish) << c.attributes;
    EXPECT_EQ(s.needMainCharacterPict, c.needCharacter) << c.attributes;
    EXPECT_EQ(s.needHasScreenTool, c.needScreenTool) << c.attributes;
    EXPECT_FLOAT_EQ(s.time, c.time) << c.attributes;
    EXPECT_FLOAT_EQ(s.lullTimeToShow, c.lull) << c.attributes;
    EXPECT_EQ(s.interactKind, c.interact) << c.attributes;
    EXPECT_TRUE(s.text.empty()) << c.attributes;  // no text child
  }
  // A label the table lacks shows the table's placeholder.
  TiXmlDocument step;
  step.Parse(R"(<item><text name="nowhere"/><img name="arrow" character="1"/></item>)");
  TutorStep_t s;
  s.Load(*step.RootElement(), 2, false);
  // An unknown label gives the game text's placeholder, not an empty text.
  EXPECT_EQ(s.text, GetGameText("nowhere").CStr());
  EXPECT_FALSE(s.text.empty());
  // An img with character 1 sets hasCharacterPict and still counts among the pictures.
  EXPECT_TRUE(s.hasCharacterPict);
  EXPECT_EQ(s.pictures.size(), 1u);
  EXPECT_FLOAT_EQ(s.delayBeforeShowPicts, 2);
}

TEST_F(GameTutorTest, AFirstStepThatCannotFinishEndsByItsTimeAndShowsAgain) {
  // A step that cannot finish ends by its time of 2 s: still shown at 1.5 s and gone at 2.5 s, not
  // done, its timer back at 0, so the same event shows it again.
  GameTutor_t& t = Make(Step(R"(id="a" OnUseTool="key" CanFinish="0" time="2")"));
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(t.OnGameEvent("OnUseTool", "key", -2, false, false)) << round;
    Run(1.5f);
    EXPECT_TRUE(t.IsWindowShown()) << round;
    Run(1);
    EXPECT_FALSE(t.IsWindowShown()) << round;
    EXPECT_FALSE(t.GetSteps()[0].done) << round;
    EXPECT_EQ(t.GetSteps()[0].timer, 0) << round;
  }
}

}  // namespace
