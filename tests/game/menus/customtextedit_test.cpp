/*
 * Tests TCustomTextEdit as a field for typed names. The tests cover which characters it keeps, its
 * refusal flash, its length limit, its typing sounds, the clearing of an initial text, the window
 * it shows while it holds text, and where Enter goes. The fixture registers a builder for .tst
 * sounds, loads four click sounds and opens an 800x600 modal with a probe body as parent. Make
 * adds a 200x30 field, gives it the four sounds under the typing asset names and gives it focus.
 * SoundsPlayed adds up instance counts, so each accepted character shows as one more played sound.
 */
#include "game/menus/customtextedit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/files/filepath.h"
#include "core/sound/sound.h"
#include "core/text/fontcache.h"
#include "tests/core/sound/soundtestutil.h"
#include "tests/core/text/layoutfonts.h"
#include "tests/game/menus/menutesting.h"
#include "tests/game/sound/soundfixture.h"

namespace {

class TextFieldTest : public MenuTest {
 protected:
  TextFieldTest() {
    RegisterSoundDataSourceBuilder("tst", &builder);
    InstallTestFonts();
    modal = PushModal("dialog", 800, 600);
    parent = AddProbe(modal, "dialogbody", {0, 0, 800, 600});
    for (int i = 1; i <= 4; ++i) {
      sounds.push_back(TSound::Get(("click" + std::to_string(i) + ".tst").c_str(), true, 1000));
    }
  }
  ~TextFieldTest() override {
    // The underscore switch is set on the class, not on one field, so it is turned off again after
    // each test.
    TCustomTextEdit::SetAllowUnderscore(false);
    DestroyFontCache();
    ResetFileSystemForTests();
    ClearSoundDataSourceBuilders();
  }
  TCustomTextEdit* Make(MapStyle style = {}) {
    // A name given by the caller is kept; otherwise the field is named field.
    if (!style.HasKey("name")) style.values["name"] = std::string("field");
    style.values["w"] = 200.0;
    style.values["h"] = 30.0;
    auto* edit = new TCustomTextEdit;
    parent->AddChild(edit, true);
    edit->Init(style);
    // The typing sounds as the asset map would hold them, on the test device.
    for (int i = 1; i <= 4; ++i) {
      const std::string name = "audio/sfx/sfx_typing_0" + std::to_string(i) + ".ogg?group=1000";
      edit->GetSounds().AddAsset(name.c_str(), sounds[size_t(i - 1)]);
    }
    manager.SetFocus(edit);
    return edit;
  }
  size_t SoundsPlayed() const {
    size_t n = 0;
    // A sound that failed to load adds nothing.
    for (const auto& s : sounds) n += s ? s->GetInstanceCount() : 0;
    return n;
  }
  static std::string Text(TTextEdit* edit) { return edit->GetText().CStr(); }

  GameTestSoundBuilder builder;
  FakeSoundSystem sys;
  std::vector<std::shared_ptr<TSound>> sounds;
  TModalWindow* modal;
  ProbeWindow* parent;
};

TEST_F(TextFieldTest, LettersDigitsSpacesAndAllowedUnderscoresAreTypedAndOthersFlashTheField) {
  const struct {
    const char* typed;
    bool underscore;
    const char* kept;
    bool flash;
  } cases[] = {
      {"Ann42", false, "Ann42", false}, {"zZ09", false, "zZ09", false}, {"a_b", false, "ab", true},
      {"a_b", true, "a_b", false},      {"a b", false, "a b", false},   {"a.b!c", false, "abc", true},
      {"x-y'z", true, "xyz", true},     {"\x7E", false, "", true},      {"<b>", false, "b", true},
  };
  // Each case sets the underscore switch before its field is made. Every kept character plays one
  // sound, and a refused one only sets the flash.
  for (const auto& c : cases) {
    TCustomTextEdit::SetAllowUnderscore(c.underscore);
    TCustomTextEdit* edit = Make();
    const size_t before = SoundsPlayed();
    Type(c.typed);
    EXPECT_EQ(Text(edit), c.kept) << c.typed;
    EXPECT_EQ(SoundsPlayed() - before, std::string(c.kept).size()) << c.typed;
    EXPECT_EQ(edit->IsRefusalShown(), c.flash) << c.typed;
  }
  // Beyond ASCII: a letter a font draws goes in whole; one that no font
  // draws is refused with the flash. Single bytes are no characters.
  TCustomTextEdit* edit = Make(MapStyle{{"utf8", true}});
  // With utf8 on, a code point the test fonts draw is stored as its two-byte UTF-8 form, with no
  // flash.
  Char(0xE9);
  EXPECT_EQ(Text(edit), "\xC3\xA9");
  EXPECT_FALSE(edit->IsRefusalShown());
  // This code point is one no font draws, so it is refused and the text stays as it was.
  Char(0x4E2D);
  EXPECT_EQ(Text(edit), "\xC3\xA9");
  EXPECT_TRUE(edit->IsRefusalShown());
  // For insert, AllowEdit refuses every lone byte from 128 to 255.
  for (int c = 128; c < 256; ++c) EXPECT_FALSE(edit->AllowEdit(TTextEdit::kInsert, uint8_t(c))) << c;
}

TEST_F(TextFieldTest, PastingIsRefused) {
  platform.clipboard = "Bob";
  TCustomTextEdit* edit = Make();
  Type("a");
  // Neither Ctrl+V nor the Insert key brings in the clipboard text.
  Send(kEventKeyDown, 0, 0, 'V', kModCtrl);
  Send(kEventKeyDown, 0, 0, kKeyInsert & 0xFF);
  EXPECT_EQ(Text(edit), "a");
  EXPECT_FALSE(edit->AllowEdit(TTextEdit::kPaste, 0));
}

TEST_F(TextFieldTest, AtTheLengthLimitALetterIsRefusedWithoutASound) {
  // A length of 4 keeps only three characters, and refused letters play no sound; with no length
  // given, nine are kept.
  TCustomTextEdit* edit = Make(MapStyle{{"length", 4.0}});
  Type("abcdef");
  EXPECT_EQ(Text(edit), "abc");
  EXPECT_EQ(SoundsPlayed(), 3u);
  TCustomTextEdit* defaults = Make();
  Type("abcdefghijkl");
  EXPECT_EQ(Text(defaults), "abcdefghi");
}

TEST_F(TextFieldTest, TheTypingSoundsFollowTheFixedSeed) {
  // Each pass types 12 letters into a new field and records which of the four sounds each letter
  // played.
  auto sequence = [&] {
    TCustomTextEdit* edit = Make(MapStyle{{"length", 40.0}});
    std::vector<int> picks;
    for (int i = 0; i < 12; ++i) {
      std::vector<size_t> before;
      for (const auto& s : sounds) before.push_back(s->GetInstanceCount());
      Type("a");
      for (size_t k = 0; k < sounds.size(); ++k) {
        if (sounds[k]->GetInstanceCount() > before[k]) picks.push_back(int(k) + 1);
      }
    }
    EXPECT_EQ(Text(edit).size(), 12u);
    return picks;
  };
  const std::vector<int> first = sequence();
  ASSERT_EQ(first.size(), 12u);
  EXPECT_EQ(sequence(), first);  // every field starts from the same seed
  for (int pick : first) EXPECT_TRUE(pick >= 1 && pick <= 4);
}

TEST_F(TextFieldTest, TheInitialTextGoesOnTheFirstClickOrKey) {
  const struct {
    const char* what;
    bool clearInitial;
    const char* after;
  } cases[] = {
      {"click", true, ""}, {"refused key", true, ""}, {"letter", true, "k"}, {"backspace", true, ""},
      {"click", false, "Player"}, {"refused key", false, "Player"}, {"letter", false, "Playerk"},
  };
  // A click, a refused key, a letter or a backspace each ends the initial state. With
  // clearinitial, the text is erased first, so a letter gives k; without it, Player stays and a
  // letter is appended to it.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.clearInitial ? " clearing" : " keeping"));
    TCustomTextEdit* edit = Make(MapStyle{{"clearinitial", c.clearInitial}, {"length", 20.0}});
    edit->SetText("Player");
    // With clearinitial off, the initial text counts as cleared from the start.
    EXPECT_EQ(edit->IsInitialTextCleared(), !c.clearInitial);
    const std::string what = c.what;
    if (what == "click") {
      TPixelRect r = edit->GetScreenRect();
      Click(r.left + 5, r.top + 5);
    } else if (what == "refused key") {
      Char('!');
    } else if (what == "letter") {
      Char('k');
    } else {
      Char(8);
    }
    EXPECT_EQ(Text(edit), c.after);
    EXPECT_TRUE(edit->IsInitialTextCleared());
    // Later clicks leave the text alone.
    Type("ab");
    TPixelRect r = edit->GetScreenRect();
    Click(r.left + 5, r.top + 5);
    EXPECT_EQ(Text(edit), std::string(c.after) + "ab");
  }
}

TEST_F(TextFieldTest, TheEnableWindowShowsOnlyWhileTheTextIsNotEmpty) {
  ProbeWindow* okWindow = AddProbe(modal, "okbutton", {0, 100, 50, 120});
  // The okbutton probe starts hidden.
  okWindow->SetFlags(okWindow->GetFlags() & ~uint32_t(kWindowVisible));
  TCustomTextEdit* edit = Make(MapStyle{{"enablewindow", std::string("okbutton")}});
  auto visible = [&] { return (okWindow->GetFlags() & kWindowVisible) != 0; };
  // The first letter shows it; backspacing down to an empty text hides it again.
  Type("a");
  EXPECT_TRUE(visible());
  Type("b");
  Char(8);
  EXPECT_TRUE(visible());
  Char(8);
  EXPECT_FALSE(visible());
  EXPECT_EQ(Text(edit), "");
  Type("xy");
  EXPECT_TRUE(visible());
  // Delete removes characters but leaves the window as it is.
  Key(kKeyLeft);
  Key(kKeyLeft);
  Key(kKeyDelete);
  Key(kKeyDelete);
  EXPECT_EQ(Text(edit), "");
  EXPECT_TRUE(visible());
  // A name that no window has changes nothing.
  TCustomTextEdit* lost = Make(MapStyle{{"enablewindow", std::string("nowhere")}, {"name", std::string("f2")}});
  Type("a");
  EXPECT_EQ(Text(lost), "a");
}

// The field leaves the Enter key to the window holding it; a holder that
// takes the key (as the name dialogs do) hears it once, and the character
// that follows is not acted on again. A holder that lets the key pass hears
// Enter once more when the field forwards the character.
TEST_F(TextFieldTest, EnterReachesTheWindowHoldingTheField) {
  for (const bool takes : {true, false}) {
    SCOPED_TRACE(takes);
    TCustomTextEdit* edit = Make();
    // This sets whether the holder takes the keys it hears.
    parent->takeKeys = takes;
    Type("ab");
    log.clear();
    Key(13);
    Char(13);
    const auto heard = std::count(log.begin(), log.end(), "dialogbody:key:13");
    EXPECT_EQ(heard, takes ? 1 : 2);
    // Enter never changes the text.
    EXPECT_EQ(Text(edit), "ab");
  }
}

TEST_F(TextFieldTest, ClassAndRegistrationName) {
  TCustomTextEdit* edit = Make();
  EXPECT_STREQ(edit->GetClassName(), "TCustomTextEdit");
  // The field must count as a kind of each class above it, and it must cast to TTextEdit.
  for (TClassId id : {TCustomTextEdit::ClassId(), TTextEdit::ClassId(), TText::ClassId(), TWindow::ClassId()}) {
    EXPECT_TRUE(edit->IsKindOf(id));
  }
  EXPECT_TRUE(TTextEdit::Cast(edit) != nullptr);
}

}  // namespace
