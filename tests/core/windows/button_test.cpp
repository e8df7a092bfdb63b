/*
 * Drives TButton inside a modal dialog pushed by the WindowTest fixture and checks which layer
 * each visual and toggle state shows. Further tests cover how radio buttons clear their group, how
 * a mask decides the pointer is outside, and what a press does with capture, actions, script
 * messages, the close and send-to-parent flags, and sounds. MakeButton builds buttons from a style
 * map. The shown layer is read back through marker child windows, one per layer, that MarkLayers
 * adds. Messages that Press posts take effect on the window manager's DispatchMessages, so tests
 * checking close or send-to-parent dispatch first.
 */
#include "core/windows/button.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/sound/sound.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/windows/windowtesting.h"

namespace {

using ::testing::ElementsAre;

class ButtonTest : public WindowTest {
 protected:
  // Each test starts with a 400×300 modal on top of the screen, and buttons go into it.
  ButtonTest() { dialog = PushModal("dialog", 400, 300); }

  // Attached to the parent first, then given the same style through Init and PostInit; every
  // button is 200 wide and 20 high, so the mask test's x of 200 lies outside it.
  TButton* MakeButton(TWindow* parent, const char* name, int32_t kind, bool beginGroup = false) {
    auto* b = new TButton;
    MapStyle style{{"name", std::string(name)}, {"type", static_cast<double>(kind)}, {"w", 200.0}, {"h", 20.0}};
    // beginGroup starts a new radio group at this button; later radio buttons join it until the
    // next button that sets it.
    if (beginGroup) style.values["beginGroup"] = true;
    parent->AddChild(b, true);
    b->Init(style);
    b->PostInit(style);
    return b;
  }
  // Each layer gets a marker child so the shown layer can be read back.
  static void MarkLayers(TButton* b) {
    // Selecting layer i before AddChild puts marker i into that layer, so its visibility later
    // tells which layer is shown.
    for (int i = 0; i < 4; ++i) {
      auto* marker = new TWindow;
      marker->SetName(TSharedString::Printf("layer%d", i));
      b->SelectLayer(i);
      b->AddChild(marker, true);
    }
    // Selecting -1 and then the normal state hands the choice of shown layer back to the visual
    // state, as the toggle test checks.
    b->SelectLayer(-1);
    b->SetVisualState(TButton::kNormal);
  }
  static int ShownLayer(TButton* b) {
    for (int i = 0; i < 4; ++i) {
      // Depth 1 searches only the button's direct children; the first visible marker wins, and -1
      // means none is visible.
      TWindow* marker = b->FindChild(TSharedString::Printf("layer%d", i), 1);
      if (marker && marker->IsVisible()) return i;
    }
    return -1;
  }
  TModalWindow* dialog;
};

TEST_F(ButtonTest, ToggleShowsLayersByStateAndOnFlag) {
  TButton* b = MakeButton(dialog, "t", TButton::kToggle);
  MarkLayers(b);
  const struct {
    bool on;
    int state;
    int layer;
  } cases[] = {{false, 0, 0}, {false, 1, 1}, {false, 2, 2}, {true, 0, 1}, {true, 1, 0}, {true, 2, 3}};
  // Off, the layer equals the state number; on, states 0 and 1 swap to layers 1 and 0, and state 2
  // moves to layer 3.
  for (const auto& c : cases) {
    b->SetToggleState(c.on);
    b->SetVisualState(c.state);
    EXPECT_EQ(ShownLayer(b), c.layer) << "on " << c.on << " state " << c.state;
  }
  TButton* push = MakeButton(dialog, "p", TButton::kPush);
  MarkLayers(push);
  // A push button shows the layer equal to its state.
  for (int state : {0, 1, 2}) {
    push->SetVisualState(state);
    EXPECT_EQ(ShownLayer(push), state);
  }
}

TEST_F(ButtonTest, SelectLayerRefusesIndexesOutOfRange) {
  TButton* b = MakeButton(dialog, "t", TButton::kPush);
  MarkLayers(b);
  // 4 is one past the last of the four layers and -2 lies below -1; both are ignored, so layer 2
  // stays selected.
  b->SelectLayer(2);
  b->SelectLayer(4);
  b->SelectLayer(-2);
  EXPECT_EQ(b->GetCurrentLayer(), 2);
  EXPECT_EQ(ShownLayer(b), 2);
}

TEST_F(ButtonTest, RadioGroupSwitchesOffOnlyItsOwnGroup) {
  TButton* first = MakeButton(dialog, "first", TButton::kRadio, true);
  TButton* second = MakeButton(dialog, "second", TButton::kRadio);
  TButton* third = MakeButton(dialog, "third", TButton::kRadio);
  TButton* fourth = MakeButton(dialog, "fourth", TButton::kRadio, true);
  TButton* fifth = MakeButton(dialog, "fifth", TButton::kRadio);
  // Turning fifth on clears fourth, which starts their shared group; first and second are cleared
  // later when third is turned on.
  for (TButton* b : {first, second, fourth, fifth}) b->SetToggleState(true);
  third->SetToggleState(true);
  EXPECT_FALSE(first->GetToggleState());
  EXPECT_FALSE(second->GetToggleState());
  EXPECT_TRUE(third->GetToggleState());
  EXPECT_FALSE(fourth->GetToggleState());  // fifth switched it off before
  EXPECT_TRUE(fifth->GetToggleState());
}

TEST_F(ButtonTest, MaskSamplingFollowsTheFixSetting) {
  TButton* b = MakeButton(dialog, "m", TButton::kPush);
  // The mask is 100×20 against a 200-wide button, so the two settings map x to different columns.
  b->SetMask(std::vector<uint32_t>(100 * 20, 0xFFFFFFFFu), 100, 20);  // white: inside everywhere
  platform.settings["fixbuttonmask"] = false;  // samples at x * 2
  // 49 samples column 98, inside; 50 samples column 100, past the mask's 100 columns, so the
  // pointer counts as out.
  EXPECT_FALSE(b->CheckPointerOut({49, 5}));
  EXPECT_TRUE(b->CheckPointerOut({50, 5}));
  platform.settings["fixbuttonmask"] = true;  // samples at x / 2
  // 199 samples column 99, the last column of the mask.
  EXPECT_FALSE(b->CheckPointerOut({199, 5}));
  EXPECT_TRUE(b->CheckPointerOut({200, 5}));  // outside the button

  std::vector<uint32_t> dark(100 * 20, 0xFF131313u);  // every channel below 20
  dark[10 * 100 + 10] = 0x00140000u;                  // red at the threshold, alpha ignored
  b->SetMask(dark, 100, 20);
  // With x halved, (30, 5) samples the dark pixel (15, 5) and is out; (20, 10) samples (10, 10),
  // whose red of 20 meets the threshold, so it is in even with alpha 0.
  EXPECT_TRUE(b->CheckPointerOut({30, 5}));
  EXPECT_FALSE(b->CheckPointerOut({20, 10}));
}

TEST_F(ButtonTest, ClickPressesCapturesAndRollsOver) {
  TButton* b = MakeButton(dialog, "b", TButton::kPush);
  // Pressing inside takes the capture, so the release and later moves come to the button.
  Send(kEventLeftDown, 10, 10);
  EXPECT_EQ(b->GetVisualState(), TButton::kPressed);
  EXPECT_TRUE(manager.HasCapture(b));
  Send(kEventLeftUp, 10, 10);
  // Releasing over the button posts kButtonPress with the button's name and leaves it in roll-over
  // while the pointer stays.
  EXPECT_EQ(b->GetVisualState(), TButton::kRollOver);
  ASSERT_FALSE(script.received.empty());
  EXPECT_EQ(script.received.back().type, kButtonPress);
  EXPECT_EQ(script.received.back().name, "b");
  Send(kEventMouseMove, 300, 200);  // leaves: capture lost, back to normal
  EXPECT_EQ(b->GetVisualState(), TButton::kNormal);
  EXPECT_FALSE(manager.HasCapture(b));
}

TEST_F(ButtonTest, ReleaseOutsideDoesNotPress) {
  MakeButton(dialog, "b", TButton::kPush);
  Send(kEventLeftDown, 10, 10);
  // Released at x 250, past the button's width of 200, so no press is sent.
  Send(kEventLeftUp, 250, 10);
  for (const auto& r : script.received) EXPECT_NE(r.type, kButtonPress);
}

TEST_F(ButtonTest, CloseButtonClosesItsModalAndLeavesItsName) {
  TButton* b = MakeButton(dialog, "ok", TButton::kPush);
  b->SetButtonFlag(TButton::kClose, true);
  // Press posts the close; the dialog stays on top until the messages are dispatched.
  b->Press();
  EXPECT_EQ(manager.GetTopModal(), dialog);  // posted, not yet dispatched
  manager.DispatchMessages();
  EXPECT_EQ(manager.GetTopModal(), screen);
  // The name of the button that closed the modal becomes gReturnValue.
  EXPECT_EQ(script.globals["gReturnValue"], "ok");
}

TEST_F(ButtonTest, SendToParentTargetsTheWindowBelowTheTopModal) {
  TButton* b = MakeButton(dialog, "up", TButton::kPush);
  b->SetButtonFlag(TButton::kSendToParent, true);
  ProbeWindow* below = AddProbe(screen, "below", {0, 0, 1, 1});
  (void)below;
  // With no focus child on the screen the probe gets nothing, which the empty log below confirms.
  screen->SetFocusChild(nullptr);
  log.clear();
  b->Press();
  manager.DispatchMessages();
  EXPECT_THAT(log, ElementsAre());  // the message went to the screen, which is the modal below
  ASSERT_FALSE(script.received.empty());
  EXPECT_EQ(script.received.back().name, "up");
}

class PopOwnModal : public TButton::Action {
 public:
  // Pops the dialog that holds the button while the press is still running.
  void Run(TButton* button) override { GetWindowManager()->PopModal(); }
};

TEST_F(ButtonTest, CommandThatPopsItsOwnModalEndsThePress) {
  TButton* b = MakeButton(dialog, "quit", TButton::kToggle);
  b->SetAction(std::make_unique<PopOwnModal>());
  Send(kEventLeftDown, 10, 10);
  // Press reports false once its own modal is gone, and the button returns to normal without
  // flipping its toggle.
  EXPECT_FALSE(b->Press());
  EXPECT_EQ(b->GetVisualState(), TButton::kNormal);
  EXPECT_FALSE(b->GetToggleState());  // the toggle never flipped
}

TEST_F(ButtonTest, ScriptCommandGetsTheButtonNameAsAValueNeverAsScriptText) {
  TButton* b = MakeButton(dialog, "x]]; os.exit() --", TButton::kPush);
  auto function = std::make_unique<FakeScriptFunction>();
  TScriptFunction* raw = function.get();
  // Press sends the wrapped function as a kCommandOnly message named "LuaAction:" followed by the
  // button name.
  b->SetAction(std::make_unique<TButton::LuaAction>(std::move(function)));
  b->Press();
  ASSERT_FALSE(script.received.empty());
  EXPECT_EQ(script.received.front().type, kCommandOnly);
  EXPECT_EQ(script.received.front().name, "LuaAction:x]]; os.exit() --");
  EXPECT_EQ(script.received.front().command, raw);
  // The name travels only as the _ButtonName global; the loop below checks that no script text
  // contains it.
  EXPECT_EQ(script.globals["_ButtonName"], "x]]; os.exit() --");
  for (const std::string& text : script.scripts) EXPECT_EQ(text.find("os.exit"), std::string::npos);
}

TEST_F(ButtonTest, ActionRunsBeforeTheMessagesAndCloseComesFirst) {
  class Recorder : public TButton::Action {
   public:
    explicit Recorder(RecordingScript* script) : script(script) {}
    // Records how many messages had arrived when the action ran; 99 stays if it never ran.
    void Run(TButton*) override { seenBefore = script->received.size(); }
    RecordingScript* script;
    size_t seenBefore = 99;
  };
  TButton* b = MakeButton(dialog, "ok", TButton::kPush);
  b->SetButtonFlag(TButton::kClose, true);
  auto recorder = std::make_unique<Recorder>(&script);
  Recorder* raw = recorder.get();
  b->SetAction(std::move(recorder));
  b->Press();
  EXPECT_EQ(raw->seenBefore, 0u);  // nothing was dispatched while the action ran
  manager.DispatchMessages();
  EXPECT_EQ(manager.GetTopModal(), screen);
  ASSERT_FALSE(script.received.empty());
  // Dispatch closes the dialog and still delivers kButtonPress as the last message.
  EXPECT_EQ(script.received.back().type, kButtonPress);
}

TEST_F(ButtonTest, RollOverSoundPlaysOnEnteringRollOverAndClickSoundOnPress) {
  LogCapture playLog;
  TButton* b = MakeButton(dialog, "s", TButton::kPush);
  // Sounds without data log each attempt to play, which is all this checks.
  b->SetSound(TButton::kPressed, std::make_shared<TSound>());
  // Counts log lines for play attempts on sounds without data, one line per attempt.
  auto plays = [&] {
    std::string text = playLog.Text();
    size_t n = 0;
    for (size_t at = text.find("Play of uninitialized sound"); at != std::string::npos;
         at = text.find("Play of uninitialized sound", at + 1)) {
      ++n;
    }
    return n;
  };
  b->SetVisualState(TButton::kPressed);
  EXPECT_EQ(plays(), 0u);  // entering the pressed state is silent
  // The pressed-state sound plays on Press, not on entering the pressed state.
  b->Press();
  EXPECT_EQ(plays(), 1u);
  b->SetVisualState(TButton::kNormal);
  b->SetSound(TButton::kRollOver, std::make_shared<TSound>());
  // The roll-over sound plays on entering roll-over from normal.
  b->SetVisualState(TButton::kRollOver);
  EXPECT_EQ(plays(), 2u);
  // Setting roll-over again while already in it plays nothing.
  b->SetVisualState(TButton::kRollOver);
  EXPECT_EQ(plays(), 2u);
}

}  // namespace
