/*
 * Checks the window manager's event routing, mouse capture, modal stack, deferred deletion,
 * message dispatch and frame pacing. Tests drive it through the WindowTest fixture: Send turns a
 * platform event into manager work, and probes log lines such as "name:down@x,y" in their own
 * coordinates. The recording script keeps messages that reach the script, and the recording
 * renderer keeps draw calls. Deletions happen only when a later event is handled, so several tests
 * send an idle or activation event before checking counts.
 */
#include "core/windows/windowmanager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/core/windows/windowtesting.h"

namespace {

using ::testing::ElementsAre;

// Exact-match search in the log.
bool Contains(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// ---------------------------------------------------------------- routing

TEST_F(WindowTest, ClickGoesToTheDeepestWindowThenFallsToTheSiblingBelowThenTheParent) {
  // The click at 170,170 is 70,70 in the parent, 20,20 in above (origin 150,150) and 10,10 in
  // inner (origin 160,160). An unhandled click goes from the deepest window, to the older sibling
  // below, and then to the parent. Once below takes the mouse, the parent never sees it.
  ProbeWindow* parent = AddProbe(screen, "parent", {100, 100, 400, 400});
  ProbeWindow* below = AddProbe(parent, "below", {0, 0, 100, 100});
  ProbeWindow* above = AddProbe(parent, "above", {50, 50, 150, 150});  // newest: on top
  ProbeWindow* inner = AddProbe(above, "inner", {10, 10, 40, 40});
  (void)below;
  (void)inner;
  Send(kEventLeftDown, 170, 170);  // inside inner and below, in screen coordinates
  EXPECT_THAT(log, ElementsAre("inner:down@10,10", "above:down@20,20", "below:down@70,70", "parent:down@70,70"));

  log.clear();
  below->takeMouse = true;
  Send(kEventLeftDown, 170, 170);
  EXPECT_THAT(log, ElementsAre("inner:down@10,10", "above:down@20,20", "below:down@70,70"));
}

TEST_F(WindowTest, UnhandledKeysClimbToTheParentAndNeverReachASibling) {
  // 'x' is logged as 120, its character code. The focused edit passes it to its parent only, even
  // though the sibling lies at the parent's origin.
  ProbeWindow* parent = AddProbe(screen, "parent", {0, 0, 400, 400});
  ProbeWindow* sibling = AddProbe(parent, "sibling", {0, 0, 100, 100});  // lies at the parent's origin
  ProbeWindow* edit = AddProbe(parent, "edit", {200, 200, 300, 300});
  (void)sibling;
  manager.SetFocus(edit);
  log.clear();
  Send(kEventChar, 0, 0, 'x');
  EXPECT_THAT(log, ElementsAre("edit:char:120", "parent:char:120"));
}

TEST_F(WindowTest, UnhandledButtonUpBecomesExactlyOneMouseUpMessage) {
  // Run once with overlaymouse off and once with it on. Each pass adds another plain probe; the
  // check is that an unhandled left-up becomes one "mouse:up" script message, not two.
  for (bool overlay : {false, true}) {
    SCOPED_TRACE(overlay);
    platform.settings["overlaymouse"] = overlay;
    script.received.clear();
    AddProbe(screen, "plain", {0, 0, 50, 50});
    Send(kEventLeftUp, 10, 10);
    int mouseUps = static_cast<int>(std::count_if(script.received.begin(), script.received.end(), [](auto& r) {
      return r.type == kPressAnyKey && r.name == "mouse:up";
    }));
    EXPECT_EQ(mouseUps, 1);
  }
}

TEST_F(WindowTest, RawKeyMessageCarriesTheKeyCodeAsOneCharacter) {
  // 0x41 is ASCII 'A', so the message name is "raw:" plus that one character.
  Send(kEventKeyDown, 0, 0, 0x41);
  ASSERT_EQ(script.received.size(), 1u);
  EXPECT_EQ(script.received[0].type, kPressAnyKey);
  EXPECT_EQ(script.received[0].name, "raw:A");
}

// ---------------------------------------------------------------- capture

TEST_F(WindowTest, CapturedWindowGetsEveryMouseEventAndLosesCaptureWhenThePointerLeaves) {
  // While captured, the button gets the move over the other window, in its own coordinates (150 -
  // 10 = 140). It gets "lost" first because the pointer left it. When its lost handler releases
  // capture, the move is not delivered and the capture list ends empty.
  ProbeWindow* button = AddProbe(screen, "button", {10, 10, 60, 60});
  ProbeWindow* other = AddProbe(screen, "other", {100, 100, 200, 200});
  (void)other;
  manager.CaptureMouse(button);
  button->releaseOnLost = false;
  Send(kEventMouseMove, 150, 150);  // over the other window
  EXPECT_THAT(log, ElementsAre("button:lost", "button:move@140,140"));

  log.clear();
  button->releaseOnLost = true;
  Send(kEventMouseMove, 160, 160);
  EXPECT_THAT(log, ElementsAre("button:lost"));  // released there: no event
  EXPECT_TRUE(manager.GetCaptureList().empty());
}

TEST_F(WindowTest, PushingAModalCancelsEveryCapture) {
  // Pushing a modal sends every captured window a lost notice and empties the list.
  ProbeWindow* button = AddProbe(screen, "button", {10, 10, 60, 60});
  manager.CaptureMouse(button);
  PushModal("dialog");
  EXPECT_TRUE(Contains(log, "button:lost"));
  EXPECT_TRUE(manager.GetCaptureList().empty());
}

TEST_F(WindowTest, RelativeMouseMovesReachOnlyCapturedWindowsUnchanged) {
  // mouseMode 1 makes moves relative. An uncaptured window gets none, and a captured one at
  // 100,100 gets 5,7 as sent, with no origin subtracted.
  platform.mouseMode = 1;
  ProbeWindow* plain = AddProbe(screen, "plain", {0, 0, 800, 600});
  (void)plain;
  Send(kEventMouseMove, 5, 7);
  EXPECT_TRUE(log.empty());
  ProbeWindow* captured = AddProbe(screen, "captured", {100, 100, 200, 200});
  captured->takeMouse = true;
  manager.CaptureMouse(captured);
  Send(kEventMouseMove, 5, 7);
  EXPECT_THAT(log, ElementsAre("captured:move@5,7"));
}

// ---------------------------------------------------------------- modal stack

TEST_F(WindowTest, PopModalByNameOrIdTextPopsEverythingAboveToo) {
  // The stack holds the screen plus three modals, four in all. Popping the lowest by name, or by
  // its id text, pops the two above it too. The idle event deletes them before the next pass
  // pushes again.
  for (bool byId : {false, true}) {
    SCOPED_TRACE(byId);
    TModalWindow* first = PushModal("first");
    PushModal("second");
    PushModal("third");
    ASSERT_EQ(manager.GetModalStack().size(), 4u);
    manager.PopModalByName(byId ? first->GetIdString() : TSharedString("first"));
    EXPECT_EQ(manager.GetTopModal(), screen);
    Send(kEventIdle);  // deletes them
  }
}

TEST_F(WindowTest, ScreenCannotBePoppedByName) {
  // The screen's reserved name and its own id text are both ignored, and input still reaches its
  // children afterwards.
  manager.PopModalByName("_screen_");
  manager.PopModalByName(screen->GetIdString());
  EXPECT_EQ(manager.GetTopModal(), screen);
  ProbeWindow* w = AddProbe(screen, "w", {0, 0, 10, 10});
  w->takeMouse = true;
  Send(kEventLeftDown, 5, 5);
  EXPECT_FALSE(log.empty());  // events still arrive
}

TEST_F(WindowTest, ClosedModalTellsTheWindowBelowWithItsIdText) {
  // The id text is copied now because the dialog is deleted on the next idle event. Popping first
  // tells its children "popped"; deleting it then posts kModalClosed carrying that text.
  TModalWindow* dialog = PushModal("dialog");
  const std::string id = dialog->GetIdString().CStr();
  ProbeWindow* child = AddProbe(dialog, "child", {0, 0, 10, 10});
  (void)child;
  manager.PopModal();
  EXPECT_TRUE(Contains(log, "child:popped"));
  Send(kEventIdle);  // deletes the dialog, which posts kModalClosed
  ASSERT_FALSE(script.received.empty());
  EXPECT_EQ(script.received.back().type, kModalClosed);
  EXPECT_EQ(script.received.back().name, id);
}

TEST_F(WindowTest, CoveredModalClockStandsStillUntilItIsTopAgainByName) {
  // The lower clock reads 100 ms when covered. The 500 ms that pass under "upper" do not count,
  // and only the 50 ms after it is popped by name are added.
  TModalWindow* lower = PushModal("lower");
  time.Advance(100);
  const uint32_t before = lower->GetClock()->GetTime();
  PushModal("upper");
  time.Advance(500);
  EXPECT_EQ(lower->GetClock()->GetTime(), before);
  manager.PopModalByName("upper");
  time.Advance(50);
  EXPECT_EQ(lower->GetClock()->GetTime(), before + 50);
}

TEST_F(WindowTest, PushedZeroSizedModalTakesItsParentsSize) {
  // A modal pushed with no size takes the screen's 800 x 600, gets the focus and is handed to the
  // script's stack reset.
  TModalWindow* dialog = PushModal("dialog");
  EXPECT_EQ(dialog->GetWidth(), 800);
  EXPECT_EQ(dialog->GetHeight(), 600);
  EXPECT_EQ(manager.GetFocus(), dialog);
  EXPECT_EQ(script.stackResets.back(), dialog);
}

// ---------------------------------------------------------------- deletion

TEST_F(WindowTest, ScheduledWindowsDieAtTheNextEventButNotOnNothing) {
  // w and its child make two deletions. kEventNothing triggers none, activation does both, and the
  // second ScheduleDelete of w does not make a third.
  ProbeWindow* w = AddProbe(screen, "w", {0, 0, 10, 10});
  AddProbe(w, "child", {0, 0, 5, 5});
  screen->RemoveChild(w);
  manager.ScheduleDelete(w);
  manager.ScheduleDelete(w);  // a second schedule must not delete twice
  Send(kEventNothing);
  EXPECT_EQ(deletions, 0);
  Send(kEventActivation);
  EXPECT_EQ(deletions, 2);
  Send(kEventIdle);
  EXPECT_EQ(deletions, 2);
}

TEST_F(WindowTest, SchedulingAChildDetachesItSoItsParentCannotDeleteItAgain) {
  // Scheduling the child detaches it at once, so deleting the parent later does not reach it
  // again: two deletions, not three.
  ProbeWindow* parent = AddProbe(screen, "parent", {0, 0, 10, 10});
  ProbeWindow* child = AddProbe(parent, "child", {0, 0, 5, 5});
  manager.ScheduleDelete(child);
  EXPECT_EQ(child->GetParent(), nullptr);
  screen->RemoveChild(parent);
  manager.ScheduleDelete(parent);
  Send(kEventIdle);
  EXPECT_EQ(deletions, 2);
}

class SelfDeleting : public ProbeWindow {
 public:
  using ProbeWindow::ProbeWindow;
  // Posts a message addressed to itself, then detaches and schedules itself from inside its own
  // handler; returning true claims the click.
  bool OnMouseDown(const TPixelPoint& p) override {
    GetWindowManager()->PostMessage(new TMessage(kGeneric, "late", this));
    GetParent()->RemoveChild(this);
    GetWindowManager()->ScheduleDelete(this);
    return true;
  }
};

TEST_F(WindowTest, WindowMayScheduleItsOwnDeletionAndMessagesToItAreRetargeted) {
  // The third argument counts deletions for this probe, as for probes made by AddProbe.
  auto* w = new SelfDeleting("self", &log, &deletions);
  screen->AddChild(w, true);
  w->SetSize(50, 50);
  Send(kEventLeftDown, 5, 5);  // survives its own handler; the message goes to the focus window
  EXPECT_EQ(deletions, 0);
  ASSERT_FALSE(script.received.empty());
  EXPECT_EQ(script.received.back().name, "late");
  Send(kEventIdle);
  EXPECT_EQ(deletions, 1);
}

TEST_F(WindowTest, DeletedWindowIsForgottenAsFocusCaptureAndFocusChild) {
  ProbeWindow* w = AddProbe(screen, "w", {0, 0, 10, 10});
  manager.SetFocus(w);
  manager.CaptureMouse(w);
  screen->SetFocusChild(w);
  screen->RemoveChild(w);
  manager.ScheduleDelete(w);
  Send(kEventActivation);
  EXPECT_EQ(manager.GetFocus(), nullptr);
  EXPECT_TRUE(manager.GetCaptureList().empty());
  EXPECT_EQ(screen->GetFocusChild(), nullptr);
}

// ---------------------------------------------------------------- messages

class Reposter : public ProbeWindow {
 public:
  using ProbeWindow::ProbeWindow;
  // Posts "second" while "first" is still being dispatched, then logs as a normal probe.
  bool OnMessage(TMessage* m) override {
    if (m->GetName() == "first") GetWindowManager()->PostMessage(new TMessage(kGeneric, "second", this));
    return ProbeWindow::OnMessage(m);
  }
};

TEST_F(WindowTest, MessagesPostedDuringDispatchAreDeliveredBeforeItReturns) {
  // The message posted mid-dispatch comes out of the same DispatchMessages call, right after the
  // first.
  auto* w = new Reposter("w", &log, &deletions);
  w->takeMessages = true;
  screen->AddChild(w, true);
  manager.PostMessage(new TMessage(kGeneric, "first", w));
  manager.DispatchMessages();
  EXPECT_THAT(log, ElementsAre("w:msg:0:first", "w:msg:0:second"));
}

TEST_F(WindowTest, UntakenMessageGoesToTheModalFocusChildThenTheScript) {
  // SetFocusChild logs "focuschild:focus" first. The owner does not take the press message (logged
  // as type 3), so it goes to the screen's focus child and then on to the script.
  ProbeWindow* owner = AddProbe(screen, "owner", {0, 0, 10, 10});
  ProbeWindow* focusChild = AddProbe(screen, "focuschild", {20, 20, 30, 30});
  screen->SetFocusChild(focusChild);
  owner->SendMessage(new TMessage(kButtonPress, "b", nullptr));
  EXPECT_THAT(log, ElementsAre("focuschild:focus", "owner:msg:3:b", "focuschild:msg:3:b"));
  ASSERT_EQ(script.received.size(), 1u);
  EXPECT_EQ(script.received[0].name, "b");
}

TEST_F(WindowTest, QuitNowMessageAsksThePlatformToQuit) {
  // kQuitNow asks the platform to quit with code 0.
  manager.PostMessage(new TMessage(kQuitNow, "", nullptr));
  manager.DispatchMessages();
  EXPECT_THAT(platform.quitCodes, ElementsAre(0));
}

TEST_F(WindowTest, CloseRequestResumesTheScriptOnce) {
  // A close request resumes the script exactly one time.
  Send(kEventCloseRequest);
  EXPECT_EQ(script.resumes, 1);
}

// ---------------------------------------------------------------- frame

TEST_F(WindowTest, FramesArePacedAndDrawnOnlyWhenAsked) {
  // Redraw gaps: 12 ms in the foreground, 200 ms in the background, and 12 ms again when the
  // background app is hosted.
  struct Case {
    bool foreground;
    bool hosted;
    uint32_t period;
  } cases[] = {{true, false, 12}, {false, false, 200}, {false, true, 12}};
  // Per case: the first idle after a long wait draws once, and an idle with no Invalidate draws
  // nothing. An Invalidate one millisecond before the gap ends is kept pending. The next
  // millisecond lets the second BeginDraw run and clears the request.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    platform.foreground = c.foreground;
    platform.hosted = c.hosted;
    time.Advance(1000);
    manager.Invalidate();
    renderer.calls.clear();
    Send(kEventIdle);
    EXPECT_EQ(std::count(renderer.calls.begin(), renderer.calls.end(), "BeginDraw"), 1);
    Send(kEventIdle);  // nothing asked for a redraw
    manager.Invalidate();
    time.Advance(c.period - 1);
    Send(kEventIdle);  // too early: the request stays
    EXPECT_EQ(std::count(renderer.calls.begin(), renderer.calls.end(), "BeginDraw"), 1);
    EXPECT_TRUE(manager.IsRedrawNeeded());
    time.Advance(1);
    Send(kEventIdle);
    EXPECT_EQ(std::count(renderer.calls.begin(), renderer.calls.end(), "BeginDraw"), 2);
    EXPECT_FALSE(manager.IsRedrawNeeded());
  }
}

TEST_F(WindowTest, FailedBeginDrawKeepsTheRedrawRequest) {
  // When BeginDraw fails, the frame is not presented and the redraw stays pending, so a later idle
  // retries it.
  time.Advance(1000);
  manager.Invalidate();
  renderer.beginDrawResult = false;
  Send(kEventIdle);
  EXPECT_TRUE(manager.IsRedrawNeeded());
  EXPECT_EQ(std::count(renderer.calls.begin(), renderer.calls.end(), "EndDraw(present)"), 0);
}

TEST_F(WindowTest, ScreenSizedCoveringModalHidesTheModalsBelow) {
  // The backdrop is flagged covering and sized to the whole screen, which makes "cover" covering
  // too. Drawing then starts at cover and skips lower, and SetTopModalOnly drops everything below
  // top. Clearing the flag uncovers cover, and lowerchild draws again.
  TModalWindow* lower = PushModal("lower", 800, 600);
  AddProbe(lower, "lowerchild", {0, 0, 10, 10});
  TModalWindow* cover = PushModal("cover", 800, 600);
  // An opaque child as large as the screen makes its modal window covering.
  ProbeWindow* backdrop = AddProbe(cover, "backdrop", {0, 0, 10, 10});
  backdrop->SetFlags(backdrop->GetFlags() | kWindowCovering);
  backdrop->SetSize(800, 600);
  EXPECT_TRUE(cover->GetFlags() & kWindowCovering);
  TModalWindow* top = PushModal("top", 100, 100);
  AddProbe(top, "topchild", {0, 0, 10, 10});
  auto drawn = [&] {
    log.clear();
    time.Advance(1000);
    manager.Invalidate();
    Send(kEventIdle);
    std::vector<std::string> out;
    for (const std::string& e : log) {
      if (e.ends_with(":draw")) out.push_back(e);
    }
    return out;
  };
  EXPECT_THAT(drawn(), ElementsAre("backdrop:draw", "topchild:draw"));
  manager.SetTopModalOnly(true);
  EXPECT_THAT(drawn(), ElementsAre("topchild:draw"));
  manager.SetTopModalOnly(false);
  backdrop->SetFlags(backdrop->GetFlags() & ~kWindowCovering);
  EXPECT_FALSE(cover->GetFlags() & kWindowCovering);
  EXPECT_THAT(drawn(), ElementsAre("lowerchild:draw", "backdrop:draw", "topchild:draw"));
}

TEST_F(WindowTest, ScreenClearsOnlyWhileItIsTheTopModal) {
  // The screen fills its background only while it is the top modal. Once a dialog is on top,
  // SetAlwaysClear(true) makes it fill again, giving the second fill.
  time.Advance(1000);
  manager.Invalidate();
  Send(kEventIdle);
  EXPECT_EQ(renderer.fills.size(), 1u);
  PushModal("dialog", 100, 100);
  time.Advance(1000);
  manager.Invalidate();
  Send(kEventIdle);
  EXPECT_EQ(renderer.fills.size(), 1u);
  screen->SetAlwaysClear(true);
  time.Advance(1000);
  manager.Invalidate();
  Send(kEventIdle);
  EXPECT_EQ(renderer.fills.size(), 2u);
}

}  // namespace
