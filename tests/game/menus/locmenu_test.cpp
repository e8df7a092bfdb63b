/*
 * Tests for the in-game location menu and its mini-game variant, driven through MenuTest's window
 * manager. Each case opens the menu over an OpenerBoard on the modal stack and clicks its buttons
 * by position. It then checks the script calls recorded in script.scripts and the notices the
 * opener logs when the menu's modal closes. A yes/no answer is given by popping a bare window
 * named "YesNo" off the modal stack. The last test checks the class registry's factories, names
 * and kinds.
 */
#include "game/menus/locmenu.h"

#include <gtest/gtest.h>

#include "tests/game/menus/menutesting.h"

namespace {

class LocMenuTest : public MenuTest {
 protected:
  // The three buttons are 40 wide at x 0, 100 and 200, so clicks at x 10, 110 and 210 hit return,
  // options and main menu.
  template <class T>
  T* Open() {
    opener = AddOpener(false);
    // The opener goes on the modal stack before the dialog opens, so the menu's closing reaches
    // OnModalClosed of this opener and lands in the shared notices vector.
    GetModalStack()->Add(opener, 3);
    return OpenDialog<T>(MapStyle{{"returnbutt", Button("b_return", 0)},
                                  {"optionsbutt", Button("b_options", 100)},
                                  {"mainmenubutt", Button("b_mainmenu", 200)}},
                         "LocMenu");
  }
  // The yes/no dialog answers the menu through the modal stack.
  void Answer(int32_t answer) {
    // Only the name is set on this window; the menu sees the answer as coming from the popped
    // window of that name.
    TWindow dialog;
    dialog.SetName("YesNo");
    GetModalStack()->PopModal(&dialog, answer, false);
  }

  // Replaced by every Open call; each case's opener writes to the fixture's single notices vector.
  OpenerBoard* opener = nullptr;
};

TEST_F(LocMenuTest, ReturnPathsReachTheWindowBelow) {
  // Answer 0 means the return button was clicked and nothing was asked. Answer 1 closes the menu
  // with notice 6, and answer 2 keeps it open with no notice. miniGame changes both the question
  // and the window name in the notice.
  const struct {
    bool miniGame;
    int clickX;
    int32_t answer;  // 0: no question
    const char* question;
    std::vector<std::string> notices;
  } cases[] = {
      {false, 10, 0, nullptr, {"LocMenu 5"}},
      {false, 210, 1, "gameAsk2MainMenu", {"LocMenu 6"}},
      {false, 210, 2, "gameAsk2MainMenu", {}},
      {true, 10, 0, nullptr, {"LocMenuMiniGame 5"}},
      {true, 210, 1, "MinigameToMenu", {"LocMenuMiniGame 6"}},
      {true, 210, 2, "MinigameToMenu", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.miniGame) + " " + std::to_string(c.answer));
    // Notices and scripts build up across cases, so they are cleared before each one.
    notices.clear();
    script.scripts.clear();
    TLocMenu* menu = c.miniGame ? Open<TLocMenuMiniGame>() : Open<TLocMenu>();
    Click(c.clickX, 10);
    if (c.question) {
      // The expected call must match character for character, including the spaces around the
      // equals signs.
      EXPECT_EQ(script.scripts, std::vector<std::string>{"DisplayDialog{'scripts/yesno.lua', body ='" +
                                                         std::string(c.question) + "', title = ''}"});
      // The question's modal entry names the menu as its opener, so the popped answer is delivered
      // to the menu.
      EXPECT_EQ(GetModalStack()->GetEntries().back().opener, menu);
      Answer(c.answer);
    }
    EXPECT_EQ(notices, c.notices);
    // Popped windows are deleted only on the next idle event, so the top modal is read after
    // Settle.
    Settle();
    // Closed with its answer, or still open for another choice.
    EXPECT_EQ(manager.GetTopModal() == screen, !c.notices.empty());
    // When the answer kept the menu open, the menu is closed by hand so the next case starts with
    // an empty stack.
    if (c.notices.empty()) {
      ASSERT_EQ(GetModalStack()->GetEntries().size(), 1u);
      GetModalStack()->PopModal(menu, 0, true);
      Settle();
    }
    // Removes this case's opener board from the screen, so the next Open adds a fresh one.
    screen->DeleteChildren();
  }
}

// The options button at x 110 runs the options script modally. Closing "OptionsWindow", and then
// an unrelated "Infos" window with the menu as opener, must give no notice and leave the menu's
// modal parent on top.
TEST_F(LocMenuTest, OptionsOpenOverTheMenuAndTheirClosingChangesNothing) {
  TLocMenu* menu = Open<TLocMenu>();
  Click(110, 10);
  EXPECT_EQ(script.scripts, std::vector<std::string>{"DoModal('scripts/options.lua')"});
  TWindow options;
  options.SetName("OptionsWindow");
  GetModalStack()->PopModal(&options, 3, false);
  TWindow other;
  other.SetName("Infos");
  // Registering the menu as an opener makes the "Infos" pop reach the menu, which must ignore a
  // window it does not know.
  GetModalStack()->Add(menu, 0);
  GetModalStack()->PopModal(&other, 1, false);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(manager.GetTopModal(), menu->GetModalParent());
  // Other keys and unknown buttons are not the menu's: nothing happens.
  EXPECT_FALSE(menu->OnKeyDown('M', 0));
  TMessage decoration(kButtonPress, "b_decoration");
  EXPECT_TRUE(menu->OnMessage(&decoration));
  EXPECT_TRUE(notices.empty());
}

TEST_F(LocMenuTest, Classes) {
  const struct {
    TClassId id;
    const char* className;
    const char* name;
  } cases[] = {{TLocMenu::ClassId(), "TLocMenu", "LocMenu"},
               {TLocMenuMiniGame::ClassId(), "TLocMenuMiniGame", "LocMenuMiniGame"},
               {TGMenu::ClassId(), "TGMenu", ""}};
  for (const auto& c : cases) {
    // The factory returns an untyped object, which is cast to TWindow here; the test owns it and
    // deletes it.
    TWindow* w = static_cast<TWindow*>(GetFactoryFromClassId(c.id)());
    EXPECT_STREQ(w->GetClassName(), c.className);
    EXPECT_EQ(w->GetName(), TSharedString(c.name));
    EXPECT_TRUE(w->IsKindOf(TWindow::ClassId()));
    EXPECT_FALSE(w->IsKindOf(TBoardWidget::ClassId()));
    delete w;
  }
  TWindow* mini = TLocMenuMiniGame::Create();
  EXPECT_FALSE(mini->IsKindOf(TLocMenu::ClassId()));
  delete mini;
}

}  // namespace
