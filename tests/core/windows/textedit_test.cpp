/*
 * Exercises the single-line edit window: byte and UTF-8 length limits, characters refused because
 * no font has them, password display, paste filtering, cursor moves over whole characters, cursor
 * blinking, Tab cycling among the edits of one dialog, and how Enter and Escape reach the dialog.
 * NoticeEdit records each refusal the edit reports through AllowEdit and AllowChar, so a test can
 * check which input was turned down and in what order. Most input goes through the window manager
 * as key-down and character events to the focused edit. OnKeyDown and OnChar are called directly
 * where their return values are checked.
 */
#include "core/windows/textedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/utf8.h"
#include "core/text/fontcache.h"
#include "core/windows/button.h"
#include "tests/core/windows/windowtesting.h"

namespace {

// Records the refusal notices and can refuse moves.
class NoticeEdit : public TTextEdit {
 public:
  // Called with kRefused when the edit turns input down, and with kMove for cursor moves.
  // Returning false for kMove blocks the move; otherwise the base answer stands.
  bool AllowEdit(int32_t kind, uint8_t character) override {
    if (kind == kRefused) notices.push_back("edit:" + std::to_string(character));
    if (kind == kMove && refuseMoves) return false;
    return TTextEdit::AllowEdit(kind, character);
  }
  // A refused character's notice here carries its full code point, while AllowEdit only receives a
  // byte.
  bool AllowChar(int32_t kind, uint32_t code) override {
    if (kind == kRefused) notices.push_back("char:" + std::to_string(code));
    return TTextEdit::AllowChar(kind, code);
  }
  std::vector<std::string> notices;
  bool refuseMoves = false;
};

class TextEditTest : public WindowTest {
 protected:
  TextEditTest() { dialog = PushModal("dialog", 400, 300); }
  ~TextEditTest() override { DestroyFontCache(); }

  // Fixes every edit at 200 by 30 and stacks them by y, so the Tab test's click at y 85 lands on
  // the edit placed at 80. The name defaults to 'edit', which the change messages are counted by.
  NoticeEdit* Make(MapStyle style = {}, int32_t y = 0) {
    if (!style.HasKey("name")) style.values["name"] = std::string("edit");
    style.values["w"] = 200.0;
    style.values["h"] = 30.0;
    style.values["y"] = static_cast<double>(y);
    auto* edit = new NoticeEdit;
    dialog->AddChild(edit, true);
    edit->Init(style);
    return edit;
  }
  // One character event per code point, to the focus window.
  void Type(const std::string& text) {
    // Walks the string one UTF-8 sequence at a time and sends each decoded code point; max(1, ...)
    // keeps a byte that starts no sequence from stalling the loop.
    for (size_t i = 0; i < text.size();) {
      const int n = std::max(1, Utf8SequenceLength(static_cast<unsigned char>(text[i])));
      Send(kEventWideChar, 0, 0, static_cast<int32_t>(Utf8DecodeChar(text.c_str() + i)));
      i += static_cast<size_t>(n);
    }
  }
  // Only the low byte of the key code is sent, matching the uint8_t that OnKeyDown takes.
  void Key(int32_t code, int32_t modifiers = 0) { Send(kEventKeyDown, 0, 0, code & 0xFF, modifiers); }
  std::string Text(TTextEdit* edit) { return edit->GetText().CStr(); }

  TModalWindow* dialog;
};

TEST_F(TextEditTest, LengthLimits) {
  // The first case keeps nine bytes and notices each of its three refused letters once. The second
  // keeps ten letters and notices the two refused ones. The third keeps ten é (twenty bytes), and
  // its one refused é gives two notices, one from each hook.
  const struct {
    bool utf8;
    const char* typed;
    const char* kept;
    size_t notices;
  } cases[] = {
      {false, "abcdefghijkl", "abcdefghi", 3},  // max - 1 bytes outside UTF-8 mode
      {true, "abcdefghijkl", "abcdefghij", 2},
      {true, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2},
  };
  for (const auto& c : cases) {
    NoticeEdit* edit = Make(MapStyle{{"utf8", c.utf8}});
    manager.SetFocus(edit);
    Type(c.typed);
    EXPECT_EQ(Text(edit), c.kept) << c.typed;
    // A refused character above 127 is noticed by AllowChar, which hands the
    // notice on to AllowEdit.
    EXPECT_EQ(edit->notices.size(), c.notices) << c.typed;
    // The cursor is a byte offset and ends after the last kept byte.
    EXPECT_EQ(edit->GetCursor(), edit->GetText().Length());
  }
}

TEST_F(TextEditTest, CharactersNoFontHasAreRefused) {
  NoticeEdit* edit = Make(MapStyle{{"utf8", true}});
  manager.SetFocus(edit);
  Type("a\xCE\xA9" "b\xE2\x82\xAC");  // U+03A9 is in neither font; the euro sign is built in
  EXPECT_EQ(Text(edit), "ab\xE2\x82\xAC");
  // The refused Ω gives its code point to AllowChar and a further notice to AllowEdit.
  EXPECT_EQ(edit->notices, (std::vector<std::string>{"char:937", "edit:32"}));
  // Outside UTF-8 and password mode bytes from 128 are ignored.
  NoticeEdit* plain = Make();
  manager.SetFocus(plain);
  Type("\xC3\xA9x");
  EXPECT_EQ(Text(plain), "x");
}

// One star per byte: two characters taking three bytes show as three stars, while GetText keeps
// the real bytes.
TEST_F(TextEditTest, PasswordShowsAStarPerByte) {
  NoticeEdit* edit = Make(MapStyle{{"password", true}, {"label", std::string("a\xC3\xA9")}});
  EXPECT_TRUE(edit->IsPassword());
  EXPECT_EQ(Text(edit), "a\xC3\xA9");
  EXPECT_EQ(std::string(edit->GetShownText().CStr()), "***");
}

TEST_F(TextEditTest, LabelIsNeverTranslated) {
  // Unlike a text window, the edit shows its label verbatim even with translation on and a
  // matching platform string, and it leaves the flag as it was.
  script.translateLabels = true;
  platform.strings["name"] = "Translated";
  NoticeEdit* edit = Make(MapStyle{{"label", std::string("name")}});
  EXPECT_EQ(Text(edit), "name");
  EXPECT_TRUE(script.translateLabels);
}

TEST_F(TextEditTest, EditingKeysWorkOnWholeCharacters) {
  NoticeEdit* edit = Make(MapStyle{{"utf8", true}, {"label", std::string("a\xE2\x82\xAC" "b")}});
  manager.SetFocus(edit);
  // The cursor counts bytes: after 'a€b' it is 5, Left steps over 'b' to 4, and Backspace removes
  // the three-byte € to leave it at 1.
  EXPECT_EQ(edit->GetCursor(), 5);
  Key(kKeyLeft);
  EXPECT_EQ(edit->GetCursor(), 4);
  Type("\b");
  EXPECT_EQ(Text(edit), "ab");
  EXPECT_EQ(edit->GetCursor(), 1);

  edit->SetText("a\xE2\x82\xAC" "b");
  // SetText puts the cursor at the end, so two Lefts cross 'b' and then the €, reaching 1.
  Key(kKeyLeft);
  Key(kKeyLeft);
  EXPECT_EQ(edit->GetCursor(), 1);
  Key(kKeyDelete);
  EXPECT_EQ(Text(edit), "ab");
  Key(kKeyRight);
  EXPECT_EQ(edit->GetCursor(), 2);
  Type("c");
  EXPECT_EQ(Text(edit), "abc");

  // At the ends: a notice, and the key is still taken.
  edit->notices.clear();
  Key(kKeyRight);
  Key(kKeyDelete);
  edit->SetText("");
  Key(kKeyLeft);
  Type("\b");
  EXPECT_EQ(edit->notices,
            (std::vector<std::string>{"edit:0", "edit:0", "edit:0", "char:8", "edit:8"}));
  EXPECT_EQ(Text(edit), "");
}

TEST_F(TextEditTest, KeyHandlingAnswers) {
  NoticeEdit* edit = Make(MapStyle{{"label", std::string("ab")}});
  const struct {
    int32_t key;
    uint32_t modifiers;
    bool handled;
  } cases[] = {
      {'A', 0, true},       {'A', kModShift, true}, {'A', kModCtrl, false}, {'A', kModAlt, false},
      {0x70, 0, false},     {kKeyUp, 0, true},      {kKeyLeft, 0, true},    {kKeyDelete, 0, true},
      {'V', kModCtrl, true}, {kKeyInsert, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit->OnKeyDown(static_cast<uint8_t>(c.key & 0xFF), c.modifiers), c.handled) << c.key;
  }
  edit->refuseMoves = true;
  edit->SetText("ab");
  // AllowEdit refuses the kMove, so Ctrl-Left is not taken and the cursor stays at 2.
  EXPECT_FALSE(edit->OnKeyDown(static_cast<uint8_t>(kKeyLeft & 0xFF), kModCtrl));
  EXPECT_EQ(edit->GetCursor(), 2);
}

TEST_F(TextEditTest, Paste) {
  const struct {
    const char* clipboard;
    bool utf8;
    const char* ignore;
    const char* result;
  } cases[] = {
      {"abcdefghijklmnop", false, "", "abcdefghij"},  // the first maximum-length characters
      {"a<b>\tc\x01", false, "<>", "abc"},
      {"caf\xC3\xA9", false, "", "old"},  // lead bytes outside UTF-8 mode: not pasted
      {"caf\xC3\xA9", true, "", "caf\xC3\xA9"},
      {"ab\xE2\x82", true, "", "ab"},  // a cut sequence is dropped
      {"", false, "", "old"},
  };
  for (const auto& c : cases) {
    NoticeEdit* edit = Make(MapStyle{{"utf8", c.utf8}, {"ignore", std::string(c.ignore)}, {"label", std::string("old")}});
    platform.clipboard = c.clipboard;
    EXPECT_TRUE(edit->OnKeyDown('V', kModCtrl));
    EXPECT_EQ(Text(edit), c.result) << c.clipboard;
    EXPECT_EQ(edit->GetCursor(), edit->GetText().Length());
  }
  NoticeEdit* edit = Make(MapStyle{{"label", std::string("old")}});
  platform.clipboard = "new";
  // Insert pastes as well, again replacing the whole text.
  edit->OnKeyDown(static_cast<uint8_t>(kKeyInsert & 0xFF), 0);
  EXPECT_EQ(Text(edit), "new");
}

TEST_F(TextEditTest, IgnoredCharactersStillReportAChange) {
  NoticeEdit* edit = Make(MapStyle{{"ignore", std::string("<>")}});
  manager.SetFocus(edit);
  Type("<a>");
  EXPECT_EQ(Text(edit), "a");
  Send(kEventIdle);
  int changes = 0;
  // Each of the three typed characters counts as a change, including the two brackets the ignore
  // list dropped.
  for (const auto& r : script.received) changes += r.type == kTextEditChanged && r.name == "edit";
  EXPECT_EQ(changes, 3);
}

TEST_F(TextEditTest, TypedMarkupIsShownLiterally) {
  NoticeEdit* edit = Make();
  manager.SetFocus(edit);
  Type("<b>\\");
  EXPECT_EQ(Text(edit), "<b>\\");
  const TTextBlock* block = edit->GetTextBlock();
  ASSERT_EQ(block->GetLineCount(), 1);
  for (const TTextRun& run : block->GetLines()[0]->runs) EXPECT_FALSE(run.bold);
  // The shown text escapes '<' with a backslash and doubles the backslash, so the block lays the
  // typed markup out as plain characters and no run turns bold.
  EXPECT_EQ(std::string(edit->GetShownText().CStr()).find("\\<b>\\\\"), 0u);
}

TEST_F(TextEditTest, CursorBlinks) {
  time.Set(50000);
  NoticeEdit* edit = Make(MapStyle{{"label", std::string("ab")}});
  manager.SetFocus(edit);
  const struct {
    uint32_t t;
    bool shown;
  } cases[] = {{0, false}, {400, false}, {401, true}, {799, true}, {800, false}, {1201, true}};
  for (const auto& c : cases) {
    time.Set(50000 + c.t);
    edit->Update();
    const std::string shown = edit->GetShownText().CStr();
    EXPECT_EQ(shown, c.shown ? "ab<cursor>" : "ab") << c.t;
  }
  Key(kKeyLeft);
  EXPECT_EQ(std::string(edit->GetShownText().CStr()), "a<cursor>b");
  // An edit that is not editable, or not focused, shows no cursor; making it editable again
  // without the focus keeps the cursor hidden.
  edit->SetEditable(false);
  EXPECT_EQ(std::string(edit->GetShownText().CStr()), "ab");
  manager.SetFocus(nullptr);
  edit->SetEditable(true);
  EXPECT_EQ(std::string(edit->GetShownText().CStr()), "ab");
}

TEST_F(TextEditTest, UpdateRunsEveryTwoHundredMilliseconds) {
  NoticeEdit* edit = Make(MapStyle{{"label", std::string("ab")}});
  manager.SetFocus(edit);
  // Aligns the clock to 401 past a multiple of 800, then lets idle events run the edit's timed
  // update 200 ms apart; after the second one the cursor must be shown.
  time.Advance(401 - (time.Now() % 800));
  Send(kEventIdle);
  time.Advance(200);
  Send(kEventIdle);
  EXPECT_NE(std::string(edit->GetShownText().CStr()).find("<cursor>"), std::string::npos);
}

TEST_F(TextEditTest, TabMovesTheFocusAmongShownEdits) {
  NoticeEdit* first = Make(MapStyle{{"name", std::string("first")}}, 0);
  NoticeEdit* hidden = Make(MapStyle{{"name", std::string("hidden")}}, 40);
  NoticeEdit* last = Make(MapStyle{{"name", std::string("last")}}, 80);
  // Edits added to one dialog share a single list in the order they were made.
  ASSERT_EQ(first->GetEditList(), last->GetEditList());
  EXPECT_EQ(*first->GetEditList(), (TTextEdit::EditList{first, hidden, last}));
  hidden->SetFlags(hidden->GetFlags() & ~kWindowVisible);
  manager.SetFocus(first);
  // Tab skips the hidden edit and wraps from the last edit back to the first.
  Type("\t");
  EXPECT_EQ(manager.GetFocus(), last);
  Type("\t");
  EXPECT_EQ(manager.GetFocus(), first);
  // A click focuses an edit.
  Send(kEventLeftDown, 10, 85);
  EXPECT_EQ(manager.GetFocus(), last);

  // Removing and deleting an edit takes it out of the shared list.
  dialog->RemoveChild(hidden);
  delete hidden;
  EXPECT_EQ(*first->GetEditList(), (TTextEdit::EditList{first, last}));

  TModalWindow* other = PushModal("other", 400, 300);
  auto* alone = new NoticeEdit;
  other->AddChild(alone, true);
  alone->Init(MapStyle{{"w", 100.0}, {"h", 20.0}});
  manager.SetFocus(alone);
  // An edit alone in another modal has its own list and keeps the focus on Tab.
  Type("\t");
  EXPECT_EQ(manager.GetFocus(), alone);
  EXPECT_NE(alone->GetEditList(), first->GetEditList());
}

TEST_F(TextEditTest, EnterIsNotTaken) {
  NoticeEdit* edit = Make();
  // OnChar refuses Enter (13) and the control character 7, so neither reaches the text; only 'x'
  // is added.
  EXPECT_FALSE(edit->OnChar(13));
  EXPECT_TRUE(edit->OnChar('x'));
  EXPECT_FALSE(edit->OnChar(7));
  EXPECT_EQ(Text(edit), "x");
}

// Enter and Escape reach a field as characters: their keys go on to the
// dialog, and a dialog that does not take them answers the character with
// its default or cancel button, once per press.
TEST_F(TextEditTest, EnterAndEscapeInAFieldPressTheDialogsButtonsOnce) {
  NoticeEdit* edit = Make();
  manager.SetFocus(edit);
  // Each pass adds one button, the default one for Enter and the cancel one for Escape, and
  // expects exactly one press from the key-down and the character together.
  for (const auto& [key, flag] : {std::pair{13, TButton::kDefault}, std::pair{27, TButton::kCancel}}) {
    auto* button = new TButton;
    button->SetName(key == 13 ? "ok" : "cancel");
    dialog->AddChild(button, true);
    button->SetSize(10, 10);
    button->SetButtonFlag(flag, true);
    script.received.clear();
    Send(kEventKeyDown, 0, 0, key);
    Send(kEventWideChar, 0, 0, key);
    const auto presses = std::count_if(script.received.begin(), script.received.end(),
                                       [&](const auto& r) { return r.type == kButtonPress; });
    EXPECT_EQ(presses, 1) << key;
  }
  // Neither key leaves anything in the field.
  EXPECT_EQ(Text(edit), "");
}

TEST_F(TextEditTest, Utf8Helpers) {
  const TSharedString text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // Utf8Length counts code points. Utf8PrevCharLength gives the byte length of the character
  // ending at a byte offset: 0 at the start, 2 for é ending at 3, 3 for € ending at 6, and 4 for
  // the four-byte character ending at 10. An offset past the end is treated as the end.
  EXPECT_EQ(Utf8Length(text), 4);
  EXPECT_EQ(Utf8PrevCharLength(0, text), 0);
  EXPECT_EQ(Utf8PrevCharLength(3, text), 2);
  EXPECT_EQ(Utf8PrevCharLength(6, text), 3);
  EXPECT_EQ(Utf8PrevCharLength(10, text), 4);
  EXPECT_EQ(Utf8PrevCharLength(99, text), 4);
  EXPECT_EQ(Utf8Length(TSharedString("ab\xE2")), 3);  // a cut sequence counts once
}

}  // namespace
