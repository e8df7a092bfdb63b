#include "core/windows/modalwindow.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/windows/button.h"
#include "tests/core/windows/windowtesting.h"

namespace {

using ::testing::ElementsAre;

TEST(ParseHotkeyTest, NormalisesModifiersAndTheLastCharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"Ctrl-Shift-s", "shift-ctrl-S"}, {"shift-control-S", "shift-ctrl-S"}, {"alt-x", "alt-X"},
      {"@x", "@X"},                     {"escape", "E"},                     {"s", "S"},
      {"@", "@"},                       {"", ""},
  };
  for (auto [text, expected] : cases) {
    EXPECT_STREQ(TModalWindow::ParseHotkey(text).CStr(), expected) << text;
  }
}

class HotkeyTest : public WindowTest {
 protected:
  HotkeyTest() {
    dialog = PushModal("dialog", 400, 300);
    save = AddButton("save");
    other = AddButton("other");
  }
  TButton* AddButton(const char* name) {
    auto* b = new TButton;
    b->SetName(name);
    dialog->AddChild(b, true);
    b->SetSize(10, 10);
    return b;
  }
  int Presses(const char* name) {
    return static_cast<int>(std::count_if(script.received.begin(), script.received.end(), [&](auto& r) {
      return r.type == kButtonPress && r.name == name;
    }));
  }
  TModalWindow* dialog;
  TButton* save;
  TButton* other;
};

TEST_F(HotkeyTest, ExactBindingNeedsItsModifiersAndAtBindingTakesAny) {
  dialog->RegisterHotkey("ctrl-s", "save");
  Send(kEventKeyDown, 0, 0, 0x53, 0);
  EXPECT_EQ(Presses("save"), 0);
  Send(kEventKeyDown, 0, 0, 0x53, kModCtrl);
  EXPECT_EQ(Presses("save"), 1);

  dialog->RegisterHotkey("@o", "other");
  Send(kEventKeyDown, 0, 0, 0x4F, kModShift | kModAlt);
  EXPECT_EQ(Presses("other"), 1);
  dialog->RegisterHotkey("@o", "");
  Send(kEventKeyDown, 0, 0, 0x4F, 0);
  EXPECT_EQ(Presses("other"), 1);
}

TEST_F(HotkeyTest, FunctionKeysDoNotFireLetterBindings) {
  dialog->RegisterHotkey("p", "save");
  Send(kEventKeyDown, 0, 0, 0x70, 0);  // F1
  EXPECT_EQ(Presses("save"), 0);
  Send(kEventKeyDown, 0, 0, 0x50, 0);  // P
  EXPECT_EQ(Presses("save"), 1);
}

TEST_F(HotkeyTest, CharacterAfterAFiredHotkeyIsSwallowedOnce) {
  ProbeWindow* edit = AddProbe(dialog, "edit", {50, 50, 60, 60});
  manager.SetFocus(edit);
  dialog->RegisterHotkey("a", "save");
  log.clear();
  Send(kEventKeyDown, 0, 0, 0x41, 0);
  Send(kEventChar, 0, 0, 'a');
  Send(kEventChar, 0, 0, 'b');
  EXPECT_THAT(log, ElementsAre("edit:key:65", "edit:char:98"));
}

TEST_F(HotkeyTest, HotkeyWithoutCharacterDoesNotSwallowALaterOne) {
  ProbeWindow* edit = AddProbe(dialog, "edit", {50, 50, 60, 60});
  manager.SetFocus(edit);
  dialog->RegisterHotkey("@x", "save");  // 'x' has code 0x58
  Send(kEventKeyDown, 0, 0, 0x58, 0);   // fired, but suppose no character follows
  Send(kEventKeyDown, 0, 0, 0x42, 0);   // an unrelated key
  log.clear();
  Send(kEventChar, 0, 0, 'b');
  EXPECT_THAT(log, ElementsAre("edit:char:98"));
}

// Enter and Escape come as a key-down and then as their character. A window
// that takes the key has acted on the press: the character then fires no
// default or cancel button and asks no window again. A key nobody takes
// acts as its character, through the buttons as before.
TEST_F(HotkeyTest, APressTakenAsAKeyIsNotActedOnAgainAsItsCharacter) {
  save->SetButtonFlag(TButton::kDefault, true);
  other->SetButtonFlag(TButton::kCancel, true);
  ProbeWindow* board = AddProbe(dialog, "board", {0, 0, 50, 50});
  dialog->SetFocusChild(board);
  for (const bool takes : {true, false}) {
    for (const int key : {13, 27}) {
      SCOPED_TRACE(std::to_string(key) + (takes ? " taken" : " passed"));
      board->takeKeys = takes;
      log.clear();
      script.received.clear();
      Send(kEventKeyDown, 0, 0, key, 0);
      Send(kEventChar, 0, 0, key);
      const std::string k = std::to_string(key);
      std::vector<std::string> heard;  // the messages the board is told of aside
      std::copy_if(log.begin(), log.end(), std::back_inserter(heard),
                   [](const std::string& line) { return line.find(":msg:") == std::string::npos; });
      if (takes) {
        EXPECT_THAT(heard, ElementsAre("board:key:" + k));
        EXPECT_TRUE(script.received.empty());
      } else {
        EXPECT_THAT(heard, ElementsAre("board:key:" + k, "board:char:" + k));
        EXPECT_EQ(Presses(key == 13 ? "save" : "other"), 1);
      }
    }
  }
}

// With Ctrl or Alt held no character follows the key: the next one typed is
// another press and is taken.
TEST_F(HotkeyTest, ATakenKeyWithCtrlOrAltSwallowsNoLaterCharacter) {
  ProbeWindow* board = AddProbe(dialog, "board", {0, 0, 50, 50});
  dialog->SetFocusChild(board);
  board->takeKeys = true;
  for (const int modifier : {int(kModCtrl), int(kModAlt)}) {
    log.clear();
    Send(kEventKeyDown, 0, 0, 13, modifier);
    Send(kEventWideChar, 0, 0, 'b');
    EXPECT_THAT(log, ElementsAre("board:key:13", "board:char:98")) << modifier;
  }
}

TEST_F(HotkeyTest, MissingHotkeyButtonIsLoggedAndStillHandled) {
  dialog->RegisterHotkey("q", "nothing");
  Send(kEventKeyDown, 0, 0, 0x51, 0);
  EXPECT_TRUE(TWindow::GetHotkeyFired());
  TWindow::SetHotkeyFired(false);
}

TEST_F(HotkeyTest, EnterFiresTheDefaultButtonAndStillTellsTheFocusWindow) {
  save->SetButtonFlag(TButton::kDefault, true);
  Send(kEventChar, 0, 0, 13);
  EXPECT_EQ(Presses("save"), 1);
  int defaults = static_cast<int>(std::count_if(script.received.begin(), script.received.end(),
                                                [](auto& r) { return r.type == kDefaultAction; }));
  EXPECT_EQ(defaults, 1);
}

TEST_F(HotkeyTest, EscapeWithoutCancelButtonOnlySendsTheDefaultAction) {
  Send(kEventChar, 0, 0, 27);
  ASSERT_EQ(script.received.size(), 1u);
  EXPECT_EQ(script.received[0].type, kDefaultAction);
}

// Windows that draw their own buttons answer Enter and Escape themselves:
// without a default or cancel button the key goes to them as a key, the one
// on top first, and a window that takes it ends the search.
TEST_F(HotkeyTest, EnterAndEscapeWithoutTheButtonGoToTheWindowsThatDrawTheirOwn) {
  AddProbe(dialog, "below", {0, 0, 50, 50});  // heard in the log
  ProbeWindow* above = AddProbe(dialog, "above", {0, 0, 50, 50});
  for (const int key : {13, 27}) {
    SCOPED_TRACE(key);
    const std::string heard = "key:" + std::to_string(key);
    above->takeKeys = true;
    log.clear();
    Send(kEventChar, 0, 0, key);
    EXPECT_THAT(log, ElementsAre("above:" + heard));
    above->takeKeys = false;
    log.clear();
    Send(kEventChar, 0, 0, key);
    EXPECT_THAT(log, ElementsAre("above:" + heard, "below:" + heard));
  }
}

TEST_F(HotkeyTest, HiddenDefaultButtonIsNotUsed) {
  save->SetButtonFlag(TButton::kDefault, true);
  save->SetFlags(save->GetFlags() & ~kWindowVisible);
  Send(kEventChar, 0, 0, 13);
  EXPECT_EQ(Presses("save"), 0);
}

TEST_F(HotkeyTest, CloseMessageWithTheModalNamePopsIt) {
  dialog->SendMessage(new TMessage(kCloseWindow, "", nullptr));
  EXPECT_EQ(manager.GetTopModal(), dialog);  // an empty name is consumed without effect
  dialog->SendMessage(new TMessage(kCloseWindow, "dialog", nullptr));
  EXPECT_EQ(manager.GetTopModal(), screen);
}

TEST_F(HotkeyTest, FocusChildReceivesTheFocusWithTheModal) {
  ProbeWindow* child = AddProbe(dialog, "child", {0, 0, 5, 5});
  dialog->SetFocusChild(child);
  EXPECT_EQ(manager.GetFocus(), child);
  TModalWindow* upper = PushModal("upper", 10, 10);
  EXPECT_EQ(manager.GetFocus(), upper);
  manager.PopModal();
  EXPECT_EQ(manager.GetFocus(), child);
}

}  // namespace
