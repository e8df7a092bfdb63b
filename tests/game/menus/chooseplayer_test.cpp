/*
 * Drives the choose-player window against the real players store: rows laid out from the window's
 * style, selection by keys and clicks saved at once, buttons that run script functions, deletion,
 * and a panel that scrolls when players outnumber its rows. Each test opens the window over an
 * opener board on the modal stack and often checks the outcome by restarting the profiles from the
 * preferences file.
 */
#include "game/menus/chooseplayer.h"

#include <gtest/gtest.h>

#include "core/runtime/platformevent.h"
#include "tests/game/menus/menufixture.h"

namespace {

class ChoosePlayerTest : public PlayerMenuTest {
 protected:
  // Rows 40 px high every 50 px from (100, 100); buttons along the top.
  TChoosePlayer* Open(double maxShown = 0) {
    // The opener is pushed with mode 3, and that mode comes back in the notice when the window is
    // accepted.
    opener = AddOpener(false);
    GetModalStack()->Add(opener, 3);
    // The list rectangle is x, y, width, height, so row i spans y 100+50i to 140+50i from x 100 to
    // 400; maxNumUsers 0 is used unless a test needs a short panel, and each button sits at the x
    // given to Button along the top.
    return OpenDialog<TChoosePlayer>(MapStyle{{"listRect", std::string("100,100,300,40")},
                                              {"shiftDy", 50.0},
                                              {"maxNumUsers", maxShown},
                                              {"fontH", 20.0},
                                              {"butadd", Button("create", 0)},
                                              {"butrename", Button("b_rename", 100)},
                                              {"butdelete", Button("delete", 200)},
                                              {"butok", Button("ok", 300)}},
                                     "ChoosePlayerWindow");
  }
  void AddPlayers(std::initializer_list<const char*> names) {
    for (const char* n : names) GetPlayerProfiles()->CreateNewUser(n);
  }
  std::string Current() const { return GetPlayerProfiles()->GetCurrentUserName().CStr(); }
  // What the window script's delete function does.
  void DeleteCurrent(TChoosePlayer* window) {
    // Deletes whoever is current and then rebuilds the rows, the same two steps the script's
    // delete function takes.
    GetPlayerProfiles()->DeleteUser(GetPlayerProfiles()->GetCurrentUser());
    window->FillUserDataList();
  }

  OpenerBoard* opener = nullptr;
};

TEST_F(ChoosePlayerTest, RowsFollowThePlayersAndChoosingSavesAtOnce) {
  AddPlayers({"Ann", "Bob", "Cy"});
  TChoosePlayer* window = Open();
  ASSERT_EQ(window->GetRows().size(), 3u);
  // Row 2 starts at 100 + 2 × 50 = 200 and is 40 px high, ending at 240.
  EXPECT_EQ(window->GetRows()[2].rect, TPixelRect(100, 200, 400, 240));
  EXPECT_EQ(Current(), "Cy");

  const struct {
    int32_t key;    // 0: a click at y
    int32_t y;
    const char* current;
  } steps[] = {
      {uint8_t(kKeyDown), 0, "Cy"},  // already the last
      {uint8_t(kKeyUp), 0, "Bob"},     {uint8_t(kKeyPageUp), 0, "Ann"}, {uint8_t(kKeyUp), 0, "Ann"},
      {uint8_t(kKeyPageDown), 0, "Cy"}, {0, 110, "Ann"},                {0, 145, "Ann"},  // between rows
      {0, 160, "Bob"},
  };
  for (const auto& s : steps) {
    if (s.key) {
      // OnKeyDown returns false for these keys even though it changes the current player.
      EXPECT_FALSE(window->OnKeyDown(uint8_t(s.key), 0));
    } else {
      Click(200, s.y);
    }
    EXPECT_EQ(Current(), s.current) << s.key << " " << s.y;
  }
  // The choice is in the preferences file at once.
  DestroyPlayerProfiles();
  // Restarting the profiles reads the file again, so "Bob" here shows the last click was saved
  // without an explicit save.
  StartProfiles();
  EXPECT_EQ(Current(), "Bob");
}

TEST_F(ChoosePlayerTest, ButtonsRunTheScriptsFunctionsWithTheWindowAsOpener) {
  AddPlayers({"Ann"});
  TChoosePlayer* window = Open();
  const struct {
    int x;
    const char* code;
  } presses[] = {{10, "TestCreateUser()"}, {110, "TestRenameUser()"}, {210, "TestDeleteUser()"}};
  for (const auto& p : presses) {
    script.scripts.clear();
    Click(p.x, 10);
    EXPECT_EQ(script.scripts, std::vector<std::string>{p.code});
    ASSERT_FALSE(GetModalStack()->GetEntries().empty());
    // Each button opens its dialog with the choose-player window as its opener and mode 0.
    EXPECT_EQ(GetModalStack()->GetEntries().back().opener, window);
    EXPECT_EQ(GetModalStack()->GetEntries().back().mode, 0);
    // Only a yes from the yes/no dialog deletes.
    TWindow dialog;
    dialog.SetName("YesNo");
    script.scripts.clear();
    // Result 1 from the YesNo dialog runs FuncDeleteUser only after the delete button; result 2
    // after the other buttons runs nothing.
    GetModalStack()->PopModal(&dialog, p.x == 210 ? 1 : 2, false);
    EXPECT_EQ(script.scripts, p.x == 210 ? std::vector<std::string>{"FuncDeleteUser()"} : std::vector<std::string>{});
  }
  Click(310, 10);
  // The OK button at x 300 reports back to the opener with the mode it was pushed with.
  EXPECT_EQ(notices, std::vector<std::string>{"ChoosePlayerWindow 3"});
}

TEST_F(ChoosePlayerTest, DeletingKeepsTheOthersInThePreferencesFile) {
  const struct {
    const char* what;
    std::vector<const char*> players;
    int32_t current;
    std::vector<std::string> after;
    const char* currentAfter;
  } cases[] = {
      {"the current one in the middle", {"Ann", "Bob", "Cy"}, 1, {"Ann", "Cy"}, "Cy"},
      {"the current one at the end", {"Ann", "Bob", "Cy"}, 2, {"Ann", "Bob"}, "Bob"},
      {"the first one", {"Ann", "Bob"}, 0, {"Bob"}, "Bob"},
      {"the last player left", {"Ann"}, 0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    while (GetPlayerProfiles()->GetNumUsers() > 0) GetPlayerProfiles()->DeleteUser(0);
    for (const char* n : c.players) GetPlayerProfiles()->CreateNewUser(n);
    // Slot 0 holds shared settings, so this value must survive even when player 0 is the one
    // deleted.
    GetPlayerProfiles()->Prefs().SetInt("musiclevel", 321, 0, true);
    GetPlayerProfiles()->SetCurrentUser(c.current, true);
    TChoosePlayer* window = Open();
    DeleteCurrent(window);
    EXPECT_EQ(window->GetRows().size(), c.after.size());
    DestroyPlayerProfiles();
    StartProfiles();
    EXPECT_EQ(Names(), c.after);
    EXPECT_EQ(Current(), c.currentAfter);
    if (!c.after.empty()) {
      EXPECT_EQ(GetPlayerProfiles()->Prefs().GetInt("musiclevel", -1, 0), 321);
    }
    if (c.after.empty()) {
      // No player left: the keys select nothing.
      for (uint8_t key : {uint8_t(kKeyPageDown), uint8_t(kKeyDown), uint8_t(kKeyUp)}) window->OnKeyDown(key, 0);
      EXPECT_EQ(GetPlayerProfiles()->GetCurrentUser(), -1);
    }
    while (!GetModalStack()->GetEntries().empty()) GetModalStack()->PopModal(nullptr, 0, false);
    manager.PopModal();
    Settle();
  }
}

TEST_F(ChoosePlayerTest, EnterAcceptsAndEscapeCancelsThroughTheModalStack) {
  AddPlayers({"Ann"});
  for (int32_t key : {13, 27}) {
    notices.clear();
    TChoosePlayer* window = Open();
    window->OnKeyDown(uint8_t(key), 0);
    // Enter (13) reports mode 3 like OK, Escape (27) reports 4, and either way the window leaves
    // the modal stack.
    EXPECT_EQ(notices, std::vector<std::string>{key == 13 ? "ChoosePlayerWindow 3" : "ChoosePlayerWindow 4"});
    EXPECT_TRUE(GetModalStack()->GetEntries().empty());
    Settle();
    EXPECT_EQ(manager.GetTopModal(), screen);
  }
}

// More players than the panel holds (a tampered file): the panel shows
// "maxNumUsers" rows in their own places, following the current player;
// clicks reach only the rows shown.
TEST_F(ChoosePlayerTest, ALongListScrollsInsideThePanel) {
  for (int i = 0; i < 10; ++i) GetPlayerProfiles()->CreateNewUser(("P" + std::to_string(i)).c_str());
  // Ten players with three rows shown; P9, created last, is current.
  TChoosePlayer* window = Open(3);
  window->Draw();
  ASSERT_EQ(window->GetRows().size(), 10u);
  EXPECT_EQ(window->ShownRowCount(), 3u);
  // Rows 7 to 9 are shown so the current P9 sits in the bottom slot, and row 7 takes the top
  // slot's rectangle.
  EXPECT_EQ(window->FirstShownRow(), 7u);  // the current, last player shown at the bottom
  EXPECT_EQ(window->ShownRect(7), TPixelRect(100, 100, 400, 140));
  Click(200, 110);
  EXPECT_EQ(Current(), "P7");
  // y 260 would be the fourth slot (250 to 290), past the three shown, so the click selects
  // nothing.
  Click(200, 260);  // below the three rows shown: nothing there
  EXPECT_EQ(Current(), "P7");
  window->OnKeyDown(uint8_t(kKeyUp), 0);
  window->Draw();
  // Up moves the current player to P6, which is above the shown rows, so the view moves up by one.
  EXPECT_EQ(window->FirstShownRow(), 6u);
  window->OnKeyDown(uint8_t(kKeyPageUp), 0);
  window->Draw();
  EXPECT_EQ(window->FirstShownRow(), 0u);
  EXPECT_EQ(window->ShownRect(0), TPixelRect(100, 100, 400, 140));
}

// Keys that come within one frame scroll the list as the same keys a frame
// apart do: each from where the one before left it.
TEST_F(ChoosePlayerTest, KeysWithinOneFrameScrollAsKeysAFrameApart) {
  for (int i = 0; i < 4; ++i) GetPlayerProfiles()->CreateNewUser(("P" + std::to_string(i)).c_str());
  const int32_t keys[] = {kKeyUp, kKeyUp, kKeyDown};
  // Four players with two rows shown. PageUp then PageDown leave P3 current with rows 2 and 3
  // shown; Up makes P2 current (still shown), Up makes P1 current and moves the view to start at
  // 1, and Down returns to P2, which rows 1 and 2 already show.
  TChoosePlayer* window = Open(2);
  for (const bool drawBetween : {true, false}) {
    SCOPED_TRACE(drawBetween ? "a frame between keys" : "all keys in one frame");
    window->OnKeyDown(uint8_t(kKeyPageUp), 0);
    window->Draw();
    window->OnKeyDown(uint8_t(kKeyPageDown), 0);
    window->Draw();
    for (const int32_t key : keys) {
      window->OnKeyDown(uint8_t(key), 0);
      if (drawBetween) window->Draw();
    }
    window->Draw();
    EXPECT_EQ(Current(), "P2");
    // If scrolling were worked out only from the current player at Draw, the run without frames
    // between keys would end with rows 2 and 3 shown; both runs must end at 1.
    EXPECT_EQ(window->FirstShownRow(), 1u);  // P1 went to the top row on the way
  }
}

}  // namespace
