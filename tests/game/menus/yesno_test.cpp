/*
 * Tests the yes/no dialog. A yes answer reaches the opener on top of the modal stack as "YesNo 1"
 * and a no answer as "YesNo 2". Either one is delivered exactly once, removes that stack record
 * and closes the dialog. A test opens it the way a game does: the opener is pushed with the
 * dialog's script, and in mode 3 the script runs only once the opener's overlay has darkened.
 * OpenYesNo then builds the dialog from its style. The other tests cover which button names,
 * messages and keys it takes, and how it registers as a class.
 */
#include "game/menus/yesno.h"

#include <gtest/gtest.h>

#include "tests/game/menus/menutesting.h"

namespace {

class YesNoTest : public MenuTest {
 protected:
  TYesNo* OpenYesNo() {
    // The yes button sits at x 100 and the no button at x 200, so clicks at 110 and 210 hit them.
    return OpenDialog<TYesNo>(MapStyle{{"yesbutt", Button("yes", 100)}, {"nobutt", Button("b_no", 200)}}, "yesno");
  }
  void Press(TYesNo* dialog, const char* name) { dialog->SendMessage(new TMessage(kButtonPress, name, dialog)); }
};

TEST_F(YesNoTest, AnswersReachTheOpenerOnceAndCloseTheDialog) {
  const struct {
    int32_t mode;
    const char* button;  // empty: clicked instead
    int32_t clickX;
    const char* notice;
  } cases[] = {
      {0, "", 110, "YesNo 1"},    {0, "", 210, "YesNo 2"},    {3, "", 110, "YesNo 1"},
      {3, "", 210, "YesNo 2"},    {0, "yes", 0, "YesNo 1"},   {0, "b_yes", 0, "YesNo 1"},
      {3, "no", 0, "YesNo 2"},    {3, "b_no", 0, "YesNo 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.button + " " + std::to_string(c.clickX));
    notices.clear();
    script.scripts.clear();
    OpenerBoard* opener = AddOpener(true);
    const char* code = "DisplayDialog{'scripts/yesno.lua', body ='skipMinigame', title = ''}";
    GetModalStack()->PushWithShadow(opener, code, c.mode);
    if (c.mode == 3) {
      EXPECT_TRUE(script.scripts.empty());  // not before the overlay is dark
      // Half a second of overlay update is enough to darken it, and then the queued script runs.
      opener->GetOverlay()->Update(0.5f);
    }
    EXPECT_EQ(script.scripts, std::vector<std::string>{code});
    ASSERT_EQ(GetModalStack()->GetEntries().size(), 1u);

    TYesNo* dialog = OpenYesNo();
    EXPECT_EQ(dialog->GetName(), TSharedString("YesNo"));
    ASSERT_EQ(dialog->GetButtons().size(), 2u);
    if (c.clickX) {
      Click(c.clickX, 10);
    } else {
      Press(dialog, c.button);
    }
    EXPECT_EQ(notices, std::vector<std::string>{c.notice});
    EXPECT_TRUE(GetModalStack()->GetEntries().empty());
    // Only an opener darkened for the dialog brightens again.
    EXPECT_EQ(opener->GetOverlay()->IsRunning(), c.mode == 3);
    Settle();
    EXPECT_EQ(manager.GetTopModal(), screen);
    // The opener is removed, so the next case starts with only its own opener.
    screen->DeleteChildren();
  }
}

TEST_F(YesNoTest, OtherButtonsAreSwallowedWithoutAnAnswer) {
  OpenerBoard* opener = AddOpener(false);
  GetModalStack()->Add(opener, 0);
  TYesNo* dialog = OpenYesNo();
  // Near-miss names are consumed (true) but give no answer.
  for (const char* name : {"maybe", "b_", "yess", "b_cancel", "ok"}) {
    TMessage message(kButtonPress, name, dialog);
    EXPECT_TRUE(dialog->OnMessage(&message)) << name;
  }
  // Another message type is not the dialog's, even when it names "yes".
  TMessage other(kButtonPress + 1, "yes", dialog);
  EXPECT_FALSE(dialog->OnMessage(&other));
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(GetModalStack()->GetEntries().size(), 1u);
  EXPECT_EQ(manager.GetTopModal()->GetName(), TSharedString("yesno"));
}

TEST_F(YesNoTest, EscapeAnswersNoAndNoOtherKeyIsTheDialogs) {
  OpenerBoard* opener = AddOpener(false);
  GetModalStack()->Add(opener, 0);
  TYesNo* dialog = OpenYesNo();
  // Enter, Y, N and space are not handled, either directly or sent through the window system.
  for (int32_t key : {13, int('Y'), int('N'), int(' ')}) {
    EXPECT_FALSE(dialog->OnKeyDown(uint8_t(key), 0)) << key;
    Key(key);
  }
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(GetModalStack()->GetEntries().size(), 1u);
  // Escape (27) answers no.
  EXPECT_TRUE(dialog->OnKeyDown(27, 0));
  EXPECT_EQ(notices, std::vector<std::string>{"YesNo 2"});
}

TEST_F(YesNoTest, OnlyTheOpenerOnTopOfTheStackHearsTheAnswer) {
  std::vector<std::string> bystanderNotices;
  // An opener that is not on the stack must never be told the answer.
  auto* bystander = new OpenerBoard(&bystanderNotices);  // opened the dialog without the stack
  screen->AddChild(bystander, true);
  OpenerBoard* below = AddOpener(false);
  OpenerBoard* top = AddOpener(false);
  GetModalStack()->Add(below, 0);
  GetModalStack()->Add(top, 0);
  TYesNo* dialog = OpenYesNo();
  Press(dialog, "yes");
  EXPECT_EQ(notices, std::vector<std::string>{"YesNo 1"});  // once, from the top record
  EXPECT_TRUE(bystanderNotices.empty());
  ASSERT_EQ(GetModalStack()->GetEntries().size(), 1u);
  // Only the top record is removed; the one below stays.
  EXPECT_EQ(GetModalStack()->GetEntries()[0].opener, below);
}

TEST_F(YesNoTest, ClassAndCursor) {
  // Opening the dialog resets the cursor state set here to 0.
  GetCursorManager()->SetCursorByName("cursor/hand", 2, TSharedString());
  TYesNo* dialog = OpenYesNo();
  EXPECT_EQ(GetCursorManager()->GetState(), 0);
  EXPECT_STREQ(dialog->GetClassName(), "TYesNo");
  EXPECT_TRUE(dialog->IsKindOf(TYesNo::ClassId()));
  EXPECT_TRUE(dialog->IsKindOf(TWindow::ClassId()));
  EXPECT_FALSE(dialog->IsKindOf(TBoardWidget::ClassId()));
  // The factory for the class id makes a new TYesNo that the caller owns and deletes.
  TWindow* made = static_cast<TWindow*>(GetFactoryFromClassId(TYesNo::ClassId())());
  EXPECT_STREQ(made->GetClassName(), "TYesNo");
  delete made;
}

}  // namespace
