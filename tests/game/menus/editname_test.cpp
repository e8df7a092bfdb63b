#include "game/menus/editname.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/files/filepath.h"
#include "core/files/prefs.h"
#include "core/text/fontcache.h"
#include "game/menus/customtextedit.h"
#include "game/data/playerprofiles.h"
#include "tests/core/files/tempfolder.h"
#include "tests/core/text/layoutfonts.h"
#include "tests/game/menus/menutesting.h"
#include "tests/game/support/recordinghost.h"

namespace {

// Players Ann (current) and Bob in a preferences file of a temporary folder.
class NameDialogTest : public MenuTest {
 protected:
  // Fresh file roots and fonts for every test, so profiles saved by one test never reach the next.
  void SetUp() override {
    ResetFileSystemForTests();
    std::filesystem::create_directories(dir / "user");
    std::filesystem::create_directories(dir / "common");
    SetFileRoots(dir / "user", dir / "common", dir / "desktop");
    InstallTestFonts();
    TPrefsConfig config;
    config.encryptionKey = "abcdefghIJKL";
    config.installKey = "test";
    CreatePlayerProfiles(config);
    // Creating a user makes it current: Ann, created last, is current, as the assertion checks.
    GetPlayerProfiles()->CreateNewUser("Bob");
    GetPlayerProfiles()->CreateNewUser("Ann");
    ASSERT_EQ(GetPlayerProfiles()->GetCurrentUserName(), TSharedString("Ann"));
    // The game's script makes a player, unless it is broken (a player of
    // another name, so that the names the cases check stay as they are).
    script.whileRunning = [this] {
      // Reads the last recorded script text, so the hook acts only while an OkEnterName call runs.
      const std::string& text = script.scripts.back();
      if (text.rfind("OkEnterName('", 0) != 0 || text == "OkEnterName('Broken')") return;
      PlayerProfiles_t* profiles = GetPlayerProfiles();
      const TSharedString current = profiles->GetCurrentUserName();
      // The new MadeN player becomes current, so the loop below restores the former current player
      // by name; cases that compare against Ann keep working.
      profiles->CreateNewUser(("Made" + std::to_string(++made)).c_str());
      for (int32_t i = 0; i < profiles->GetNumUsers(); ++i)
        if (profiles->GetUserName(i) == current) profiles->SetCurrentUser(i, false);
    };
  }
  void TearDown() override {
    // The menu fixture is torn down first, while the profiles and fonts its windows may use still
    // exist.
    MenuTest::TearDown();
    DestroyPlayerProfiles();
    DestroyFontCache();
    ResetFileSystemForTests();
  }

  enum Kind { kEdit, kAdd, kFirst };
  // The OK button sits at x 100 and the cancel button at x 200, which the Click(110, 10) and
  // Click(210, 10) calls below hit; kFirst gets no cancel button.
  TBoardWidget* Open(Kind kind, const char* name, bool withField = true) {
    MapStyle style{{"okbutt", Button("ok", 100)}};
    if (kind != kFirst) style.values["cancelbutt"] = Button("b_cancel", 200);
    TBoardWidget* dialog = nullptr;
    if (kind == kEdit) dialog = OpenDialog<TEditName>(style);
    if (kind == kAdd) dialog = OpenDialog<TAddName>(style);
    if (kind == kFirst) dialog = OpenDialog<TFirstEnterName>(style);
    // With withField false the dialog has no text field, which exercises the fallback name checked
    // in WithoutATextFieldFirstTheNameIsOne.
    if (withField) {
      field = new TCustomTextEdit;
      dialog->AddChild(field, true);
      field->Init(MapStyle{{"name", std::string("namefield")}, {"w", 200.0}, {"h", 30.0}, {"y", 100.0},
                           {"length", 40.0}});
      field->SetText(name);
      manager.SetFocus(field);
    }
    return dialog;
  }
  // Accept works through dynamic_cast; a TAddName dialog takes the TEditName branch, because
  // OpenDialog<TAddName> converts to TEditName* elsewhere in this file.
  void Accept(TBoardWidget* dialog) {
    if (auto* d = dynamic_cast<TEditName*>(dialog)) d->Accept();
    if (auto* d = dynamic_cast<TFirstEnterName*>(dialog)) d->Accept();
  }

  TempFolder dir;
  RecordingHost host;
  TCustomTextEdit* field = nullptr;
  // Counts players the hook has made, giving Made1, Made2 and so on, names no case uses.
  int made = 0;
};

TEST_F(NameDialogTest, NamesAreCheckedThenHandedToTheScript) {
  const struct {
    Kind kind;
    const char* name;
    const char* script;  // empty: none runs
    const char* notice;  // empty: the opener hears nothing
  } cases[] = {
      {kEdit, "", "", ""},
      {kEdit, "   ", "", ""},
      {kEdit, "O'Neil", "", ""},
      {kEdit, "ANN", "CloseWindow('ANN')", "EditName 3"},  // the current player's own name
      {kEdit, "Cy", "CloseWindow('Cy')", "EditName 3"},
      {kEdit, "bob", "OkEditName('bob', true)", ""},
      {kAdd, "ann", "OkEditName('ann', false)", ""},
      {kAdd, "BOB", "OkEditName('BOB', false)", ""},
      {kAdd, "Cy", "CloseWindow('Cy')", "EditName 3"},
      {kAdd, "", "", ""},
      {kFirst, "Cy", "OkEnterName('Cy')", "FirstEnterName 3"},
      {kFirst, "Ann", "OkEnterName('Ann')", "FirstEnterName 3"},  // no test of names in use
      {kFirst, " ", "", ""},
      {kFirst, "a'b", "", ""},
      // Spaces at the ends do not show: they are not kept, and a name that
      // differs only in them is in use.
      {kAdd, "Ann ", "OkEditName('Ann', false)", ""},
      {kAdd, "  bob", "OkEditName('bob', false)", ""},
      {kAdd, " Cy  ", "CloseWindow('Cy')", "EditName 3"},
      {kEdit, "ann  ", "CloseWindow('ann')", "EditName 3"},
      {kEdit, " Bob", "OkEditName('Bob', true)", ""},
      {kFirst, " Zoe ", "OkEnterName('Zoe')", "FirstEnterName 3"},
      // The first name is answered once the script made the player: one
      // whose script made none (it failed) is not answered by the dialog.
      {kFirst, "Broken", "OkEnterName('Broken')", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " '" + c.name + "'");
    notices.clear();
    script.scripts.clear();
    // A fresh opener on the modal stack, so the number of entries after the click shows whether it
    // was notified.
    OpenerBoard* opener = AddOpener(false);
    GetModalStack()->Add(opener, 0);
    TBoardWidget* dialog = Open(c.kind, c.name);
    Click(110, 10);  // the OK button
    EXPECT_EQ(script.scripts, std::string(c.script).empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{c.script});
    EXPECT_EQ(notices, std::string(c.notice).empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.notice});
    // The dialog stays until its script closes it; an in-use name records
    // the dialog as the opener of what the script opens.
    EXPECT_EQ(manager.GetTopModal(), dialog->GetModalParent());
    const bool inUse = std::string(c.script).rfind("OkEditName", 0) == 0;
    // A notice empties the stack (0), an in-use name adds the dialog as a second entry (2), and a
    // rejected name leaves only the opener (1). For example, kEdit "bob" gives OkEditName('bob',
    // true) and 2 entries, while kEdit "ANN" gives CloseWindow('ANN'), "EditName 3" and 0 entries.
    ASSERT_EQ(GetModalStack()->GetEntries().size(), std::string(c.notice).empty() ? (inUse ? 2u : 1u) : 0u);
    if (inUse) {
      EXPECT_EQ(GetModalStack()->GetEntries().back().opener, dialog);
    }
    while (!GetModalStack()->GetEntries().empty()) GetModalStack()->PopModal(nullptr, 0, false);
    manager.PopModal();
    Settle();
    screen->DeleteChildren();
  }
}

TEST_F(NameDialogTest, TheFieldSetsTheLongestName) {
  OpenerBoard* opener = AddOpener(false);
  GetModalStack()->Add(opener, 0);
  TEditName* dialog = OpenDialog<TAddName>(MapStyle{{"okbutt", Button("ok", 100)}});
  field = new TCustomTextEdit;
  dialog->AddChild(field, true);
  // No "length" style is given here; typing 12 characters keeps only the first 9, as the expected
  // script shows.
  field->Init(MapStyle{{"w", 200.0}, {"h", 30.0}});
  manager.SetFocus(field);
  Type("Abcdefghijkl");
  Click(110, 10);
  EXPECT_EQ(script.scripts, std::vector<std::string>{"CloseWindow('Abcdefghi')"});
}

TEST_F(NameDialogTest, WithoutATextFieldFirstTheNameIsOne) {
  for (Kind kind : {kEdit, kFirst}) {
    script.scripts.clear();
    TBoardWidget* dialog = Open(kind, "", false);
    if (kind == kEdit) {
      // With no text field the entered name is "1", and adding a plain TText as the first child
      // leaves it at "1".
      EXPECT_EQ(static_cast<TEditName*>(dialog)->GetEnteredName(), TSharedString("1"));
      auto* label = new TText;
      dialog->AddChild(label, true);  // now the first child, not a text field
      EXPECT_EQ(static_cast<TEditName*>(dialog)->GetEnteredName(), TSharedString("1"));
    } else {
      EXPECT_EQ(static_cast<TFirstEnterName*>(dialog)->GetEnteredName(), TSharedString("1"));
    }
    Accept(dialog);
    EXPECT_EQ(script.scripts, std::vector<std::string>{kind == kEdit ? "CloseWindow('1')" : "OkEnterName('1')"});
    manager.PopModal();
    Settle();
  }
  // The first-name dialog looks past other windows for the field.
  TFirstEnterName* first = static_cast<TFirstEnterName*>(Open(kFirst, "Dee"));
  // The TText is added after the field, yet the field's "Dee" is still found.
  first->AddChild(new TText, true);
  EXPECT_EQ(first->GetEnteredName(), TSharedString("Dee"));
}

TEST_F(NameDialogTest, KeysAndCancel) {
  const struct {
    Kind kind;
    int32_t key;       // 0: the cancel button
    bool taken;
    const char* notice;
    bool closed;
  } cases[] = {
      {kEdit, 27, true, "EditName 4", true},
      {kAdd, 27, true, "EditName 4", true},
      {kFirst, 27, false, "", false},  // the first name cannot be cancelled
      {kEdit, 0, true, "EditName 4", true},
      {kAdd, 0, true, "EditName 4", true},
      {kEdit, 'x', false, "", false},
      {kEdit, 13, true, "EditName 3", false},
      {kFirst, 13, true, "FirstEnterName 3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " key " + std::to_string(c.key));
    notices.clear();
    OpenerBoard* opener = AddOpener(false);
    GetModalStack()->Add(opener, 0);
    TBoardWidget* dialog = Open(c.kind, "Cy", false);
    if (c.key) {
      // Escape is taken by the edit and add dialogs but not by the first-name dialog; any other
      // key such as 'x' is passed on.
      EXPECT_EQ(dialog->OnKeyDown(uint8_t(c.key), 0), c.taken);
    } else {
      Click(210, 10);
    }
    EXPECT_EQ(notices, std::string(c.notice).empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.notice});
    Settle();
    // Closed means the dialog left and the screen is the top modal again; cancel notices carry 4
    // and accept notices carry 3.
    EXPECT_EQ(manager.GetTopModal() == screen, c.closed);
    while (!GetModalStack()->GetEntries().empty()) GetModalStack()->PopModal(nullptr, 0, false);
    // Dialogs that stay open, such as after Enter or an ignored key, are popped here by hand.
    if (!c.closed) manager.PopModal();
    Settle();
    screen->DeleteChildren();
  }
}

TEST_F(NameDialogTest, EnterInTheFieldAcceptsOnce) {
  OpenerBoard* opener = AddOpener(false);
  GetModalStack()->Add(opener, 0);
  Open(kEdit, "");
  Type("Cy");
  // Enter arrives as both a key-down and a character; together they must run the script and send
  // the notice once.
  Key(13);
  Char(13);
  EXPECT_EQ(script.scripts, std::vector<std::string>{"CloseWindow('Cy')"});
  EXPECT_EQ(notices, std::vector<std::string>{"EditName 3"});
}

TEST_F(NameDialogTest, NamesReachTheScriptAsQuotedLiterals) {
  // A player name set outside the field cannot break out of the script text.
  GetPlayerProfiles()->CreateNewUser("x\\')");
  GetPlayerProfiles()->SetCurrentUser(0, false);
  TBoardWidget* dialog = Open(kAdd, "x\\')");
  Accept(dialog);
  ASSERT_EQ(script.scripts.size(), 1u);
  // Each backslash and quote gets a backslash in front, so x\') reaches the script as x\\\').
  EXPECT_EQ(script.scripts[0], "OkEditName('x\\\\\\')', false)");
}

TEST_F(NameDialogTest, ClassesAndNames) {
  const struct {
    TClassId id;
    const char* className;
    const char* windowName;
  } cases[] = {{TEditName::ClassId(), "TEditName", "EditName"},
               {TAddName::ClassId(), "TAddName", "EditName"},
               {TFirstEnterName::ClassId(), "TFirstEnterName", "FirstEnterName"}};
  for (const auto& c : cases) {
    // The factory of each class id builds a window that reports its class name and window name;
    // the add dialog shares the name "EditName".
    TWindow* w = static_cast<TWindow*>(GetFactoryFromClassId(c.id)());
    EXPECT_STREQ(w->GetClassName(), c.className);
    EXPECT_EQ(w->GetName(), TSharedString(c.windowName));
    EXPECT_TRUE(w->IsKindOf(c.id));
    EXPECT_TRUE(w->IsKindOf(TWindow::ClassId()));
    EXPECT_FALSE(w->IsKindOf(TBoardWidget::ClassId()));
    delete w;
  }
  TWindow* add = TAddName::Create();
  // By class id, TAddName is not a kind of TEditName, and it does not rename.
  EXPECT_FALSE(add->IsKindOf(TEditName::ClassId()));
  EXPECT_FALSE(static_cast<TEditName*>(add)->IsRename());
  delete add;
}

}  // namespace
