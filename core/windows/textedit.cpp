/*
 * Implements an editable field on top of TText, keeping the raw text in mText with a byte cursor.
 * Every change rebuilds an escaped mark-up copy, masked for passwords and with a blinking cursor
 * tag while focused, and hands it to TText::SetText. Edits in one modal window share an EditList,
 * joined lazily by Register, which Tab follows to move focus. Typed text comes through OnChar and
 * OnText and passes AllowChar and AllowEdit for length and glyph checks. OnKeyDown moves the
 * cursor, deletes and pastes.
 */
#include "core/windows/textedit.h"

#include <algorithm>
#include <string>

#include "core/base/utf8.h"
#include "core/runtime/message.h"
#include "core/text/textfonts.h"
#include "core/text/textlayoututil.h"
#include "core/text/vecfont.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowservices.h"
#include "core/windows/windowstyle.h"

constinit const TClassDescriptor kTextEditClass{"TTextEdit", &kTextClass, &MakeInstance<TWindow, TTextEdit>};

namespace {

// The cursor shows while mClock's time modulo kBlinkPeriod exceeds kBlinkHidden: 1300 leaves 500
// and shows it, while 1100 leaves 300 and hides it.
constexpr uint32_t kBlinkPeriod = 800, kBlinkHidden = 400;
constexpr uint32_t kUpdateDelay = 200;

// Bytes of the character at pos, never past the end.
int32_t CharLengthAt(const TSharedString& text, int32_t pos) {
  const int32_t n = Utf8SequenceLength(static_cast<unsigned char>(text.CharAt(pos)));
  return std::clamp(n, 1, std::max(1, text.Length() - pos));
}

// The buffer as mark-up that shows it literally: a typed '<' or '\' must
// not become a tag or an escape.
void AppendEscaped(std::string& out, const char* bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (bytes[i] == '<' || bytes[i] == '\\') out += '\\';
    out += bytes[i];
  }
}

// Finds the first other registered edit in a modal window's tree.
class TTextSpider : public TWindowSpider {
 public:
  explicit TTextSpider(TTextEdit* self) : mSelf(self) {}
  // Searches depth first for an edit other than mSelf whose list does not yet hold mSelf; it
  // returns false once found is set.
  bool Visit(TWindow* child) override {
    TTextEdit* edit = TTextEdit::Cast(child);
    if (edit && edit != mSelf && edit->GetEditList()) {
      const TTextEdit::EditList& list = *edit->GetEditList();
      if (std::find(list.begin(), list.end(), mSelf) == list.end()) {
        found = edit;
        return false;
      }
    }
    child->WalkChildren(*this);
    return found == nullptr;
  }
  TTextEdit* found = nullptr;

 private:
  TTextEdit* mSelf;
};

// Keeps ASCII and whole, valid UTF-8 sequences.
TSharedString ValidUtf8(const TSharedString& text) {
  std::string out;
  const char* bytes = text.CStr();
  const int32_t length = text.Length();
  for (int32_t p = 0; p < length;) {
    int32_t count = 1;
    const uint32_t code = DecodeUtf8Bounded(bytes, length, p, count);
    if (count > 1 || code < 0x80) out.append(bytes + p, static_cast<size_t>(count));
    p += count;
  }
  return TSharedString(out.c_str(), static_cast<int>(out.size()));
}

}  // namespace

int32_t Utf8Length(const TSharedString& text) {
  int32_t count = 0;
  for (int32_t p = 0; p < text.Length(); p += CharLengthAt(text, p)) ++count;
  return count;
}

// Gives the bytes of the character ending at position, walking from the start. After a one-byte
// and a two-byte character, position 3 gives 2, position 2, inside the sequence, gives 1, and
// position 0 gives 0.
int32_t Utf8PrevCharLength(int32_t position, const TSharedString& text) {
  position = std::clamp(position, 0, text.Length());
  int32_t p = 0, last = 0;
  while (p < position) {
    last = std::min(CharLengthAt(text, p), position - p);
    p += last;
  }
  return last;
}

TTextEdit::TTextEdit() {
  SetLowFlags(kWindowFocusOnClick, true);
  mClock.Start();
}

TTextEdit::~TTextEdit() {
  // Leaves the shared list, so Tab from the other edits never reaches this one.
  if (mEditList) {
    auto it = std::find(mEditList->begin(), mEditList->end(), this);
    if (it != mEditList->end()) mEditList->erase(it);
  }
}

TWindow* TTextEdit::Create() { return new TTextEdit; }
TClassId TTextEdit::ClassId() { return &kTextEditClass; }

TTextEdit* TTextEdit::Cast(TWindow* window) {
  return window && window->IsKindOf(ClassId()) ? static_cast<TTextEdit*>(window) : nullptr;
}

// Acts once, and only when a modal parent exists, so early calls do nothing and later calls from
// Init, Activate, Draw or OnKeyDown retry. The edit joins another edit's list or starts its own,
// and list order, which Tab follows, is registration order.
void TTextEdit::Register() {
  if (mEditList) return;
  TModalWindow* modal = GetModalParent();
  if (!modal) return;
  Animate(kUpdateDelay, true, true, false);
  TTextSpider spider(this);
  modal->WalkChildren(spider);
  if (spider.found) {
    mEditList = spider.found->GetEditList();
    mEditList->push_back(this);
  } else {
    mEditList = std::make_shared<EditList>(1, this);
  }
}

bool TTextEdit::Activate() {
  Register();
  return TText::Activate();
}

void TTextEdit::Init(const TWindowStyle& style) {
  Register();
  const bool password = style.GetBool("password", false);
  const int32_t length = GetStyleInt(style, "length", 10);
  const TSharedString ignore = style.GetString("ignore", TSharedString());
  const bool utf8 = style.GetBool("utf8", false);
  // The label is the edit's first text, never a string-table label.
  TWindowManager* manager = GetWindowManager();
  // The value SetTranslateLabels returns is put back after TText::Init. The password flag is set
  // first, so the label, which reaches SetText through Setup, is already masked.
  const bool translate = manager ? manager->SetTranslateLabels(false) : false;
  if (password) SetPassword(true);
  TText::Init(style);
  if (manager) manager->SetTranslateLabels(translate);
  mMaxLength = length;
  mIgnore = ignore;
  mUtf8 = utf8;
}

void TTextEdit::Draw() {
  Register();
  TText::Draw();
}

bool TTextEdit::Update() {
  RebuildShownText();
  return true;
}

void TTextEdit::SetText(const TSharedString& text) {
  mText = text;
  mCursor = mText.Length();
  RebuildShownText();
}

void TTextEdit::SetPassword(bool password) {
  mPassword = password;
  RebuildShownText();
}

void TTextEdit::SetEditable(bool editable) {
  mEditable = editable;
  RebuildShownText();
}

// A password shows one star per byte, so a two-byte character shows two. The cursor tag goes in
// only while focused, in the visible phase and editable. A focused field invalidates only when its
// phase flips.
void TTextEdit::RebuildShownText() {
  TWindowManager* manager = GetWindowManager();
  const bool focused = manager && manager->GetFocus() == this;
  mCursor = std::clamp(mCursor, 0, mText.Length());
  const std::string base = mPassword ? std::string(static_cast<size_t>(mText.Length()), '*') : mText.CStr();
  std::string shown;
  if (focused && mClock.GetTime() % kBlinkPeriod > kBlinkHidden) {
    if (!mCursorShown && manager) manager->Invalidate();
    mCursorShown = true;
    AppendEscaped(shown, base.data(), mCursor);
    if (mEditable) shown += "<cursor>";
    AppendEscaped(shown, base.data() + mCursor, static_cast<int32_t>(base.size()) - mCursor);
  } else {
    if (focused && mCursorShown && manager) manager->Invalidate();
    if (focused) mCursorShown = false;
    AppendEscaped(shown, base.data(), static_cast<int32_t>(base.size()));
  }
  TText::SetText(TSharedString(shown.c_str(), static_cast<int>(shown.size())));
}

// Without UTF-8, bytes plus one must stay below mMaxLength: with a maximum of 10, an insert is
// allowed at 8 bytes and refused at 9. Refusals are reported through AllowEdit with kRefused, and
// kinds other than insert, move and paste return false.
bool TTextEdit::AllowEdit(int32_t kind, uint8_t character) {
  switch (kind) {
    case kInsert:
      if (mUtf8 || mText.Length() + 1 < mMaxLength) return true;
      AllowEdit(kRefused, character);
      return false;
    case kMove:
    case kPaste:
      return true;
    default:
      return false;
  }
}

// An insert is refused when a UTF-8 field already holds mMaxLength characters, or when neither the
// block's font nor the fallback font has the glyph. Non-ASCII refusals go to AllowChar and ASCII
// ones to AllowEdit. Otherwise AllowEdit decides, with non-ASCII passed as a space.
bool TTextEdit::AllowChar(int32_t kind, uint32_t codePoint) {
  if (kind == kInsert) {
    bool refuse = mUtf8 && Utf8Length(mText) >= mMaxLength;
    if (!refuse) {
      TTextBlock* block = GetTextBlock();
      TVecFont* font = GetTextFont(block ? block->GetFontName() : TSharedString("__DEFAULT"));
      TVecFont* fallback = GetTextFont("fonts/default.mvec");
      refuse = !(font && font->FindGlyph(codePoint) >= 0) && !(fallback && fallback->FindGlyph(codePoint) >= 0);
    }
    if (refuse) {
      if (codePoint > 127) {
        AllowChar(kRefused, codePoint);
      } else {
        AllowEdit(kRefused, static_cast<uint8_t>(codePoint));
      }
      return false;
    }
  }
  return AllowEdit(kind, codePoint < 128 ? static_cast<uint8_t>(codePoint) : ' ');
}

bool TTextEdit::CheckKey(int32_t kind, const TSharedString& text) {
  int32_t count = 1;
  const uint32_t code = text.IsEmpty() ? 0 : DecodeUtf8Bounded(text.CStr(), text.Length(), 0, count);
  return AllowChar(kind, code);
}

bool TTextEdit::OnChar(uint8_t character) {
  // A byte that OnText just left unhandled is not tried again when the same byte also arrives
  // here.
  if (mUnhandledByte == character) {
    mUnhandledByte = -1;
    return false;
  }
  const char byte = static_cast<char>(character);
  const bool handled = OnText(TSharedString(&byte, 1));
  mUnhandledByte = -1;
  return handled;
}

bool TTextEdit::OnText(const TSharedString& text) {
  mUnhandledByte = -1;
  if (!mEditable || text.IsEmpty()) return false;
  const auto first = static_cast<uint8_t>(text.CharAt(0));
  bool handled = false;
  // Backspace (8) removes the whole character before the cursor; at the start it is refused.
  if (first == 8) {
    if (mCursor > 0 && AllowEdit(kMove, first)) {
      const int32_t n = Utf8PrevCharLength(mCursor, mText);
      mText.Erase(mCursor - n, n);
      mCursor -= n;
      handled = true;
    } else if (mCursor == 0) {
      CheckKey(kRefused, text);
    }
  } else if (first == 9) {
    if (CheckKey(kTab, text)) {
      handled = true;
    } else {
      MoveFocusToNext();
    }
  } else if (first == 13) {
    handled = CheckKey(kEnter, text);
  } else if (first < 32 || (first >= 128 && !mPassword && !mUtf8)) {
    // Ignored.
  } else if (mIgnore.Find(text.CStr()) >= 0) {
    handled = true;  // swallowed
  } else if (CheckKey(kInsert, text)) {
    std::string buffer = mText.CStr();
    buffer.insert(static_cast<size_t>(mCursor), text.CStr(), static_cast<size_t>(text.Length()));
    mText = TSharedString(buffer.c_str(), static_cast<int>(buffer.size()));
    mCursor += text.Length();
    handled = true;
  }
  // Handled input rebuilds the shown text and posts kTextEditChanged with the field's name. An
  // unhandled single byte is remembered for OnChar.
  if (handled) {
    RebuildShownText();
    if (TWindowManager* manager = GetWindowManager()) manager->PostMessage(new TMessage(kTextEditChanged, GetName()));
  } else if (text.Length() == 1) {
    mUnhandledByte = first;
  }
  return handled;
}

// Searches forward cyclically from the next edit: with three edits and this one at index 2, it
// tries 0, then 1, then itself, and focuses the first one shown.
void TTextEdit::MoveFocusToNext() {
  TWindowManager* manager = GetWindowManager();
  if (!mEditList || !manager) return;
  const EditList& list = *mEditList;
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  const size_t index = static_cast<size_t>(it - list.begin());
  for (size_t step = 1; step <= list.size(); ++step) {
    TTextEdit* candidate = list[(index + step) % list.size()];
    if (candidate->IsShown()) {
      manager->SetFocus(candidate);
      return;
    }
  }
}

bool TTextEdit::OnKeyDown(uint8_t key, uint32_t modifiers) {
  Register();
  const int32_t length = mText.Length();
  // Framework key codes arrive as their low byte.
  const int32_t code = static_cast<int8_t>(key);
  // Left at the start, and Right or Delete at the end, are refused but consumed. A move refused by
  // AllowEdit falls through to the final modifier test.
  if (code == kKeyLeft) {
    if (mCursor == 0) {
      AllowEdit(kRefused, 0);
      return true;
    }
    if (AllowEdit(kMove, 0)) {
      mCursor -= Utf8PrevCharLength(mCursor, mText);
      RebuildShownText();
      return true;
    }
  } else if (code == kKeyRight) {
    if (mCursor >= length) {
      AllowEdit(kRefused, 0);
      return true;
    }
    if (AllowEdit(kMove, 0)) {
      mCursor += CharLengthAt(mText, mCursor);
      RebuildShownText();
      return true;
    }
  } else if (code == kKeyDelete) {
    if (mCursor >= length) {
      AllowEdit(kRefused, 0);
    } else {
      mText.Erase(mCursor, CharLengthAt(mText, mCursor));
      RebuildShownText();
    }
    return true;
  } else if (code > 'Z' || code == kKeyEnter || code == kKeyEscape) {
    // Enter and Escape reach the field as characters; their keys go on to
    // the dialog, which may act on them instead.
    return false;
  } else if ((key == 'V' && (modifiers & kModCtrl)) || code == kKeyInsert) {
    Paste();
    return true;
  }
  // Other keys are consumed unless Ctrl, Alt or an extended modifier is held.
  return (modifiers & (kModCtrl | kModAlt | kModExtended)) == 0;
}

// Replaces the whole text rather than inserting at the cursor. A non-UTF-8 field refuses clipboard
// text that fails HasNoUtf8LeadBytes, and a UTF-8 field drops invalid bytes first.
void TTextEdit::Paste() {
  if (!AllowChar(kPaste, 0)) return;
  TWindowManager* manager = GetWindowManager();
  TWindowPlatform* platform = manager ? manager->GetPlatform() : nullptr;
  TSharedString clip = platform ? platform->GetClipboardText() : TSharedString();
  if (clip.IsEmpty()) return;
  if (!mUtf8 && !HasNoUtf8LeadBytes(clip)) return;
  if (mUtf8) clip = ValidUtf8(clip);
  // The first maximum-length characters.
  int32_t end = 0;
  // Example: a maximum of 5 and abcdefg keep abcde. Ignored characters and bytes up to 31 are
  // removed afterwards, so the result may be shorter.
  for (int32_t chars = 0; end < clip.Length() && chars < mMaxLength; ++chars) end += CharLengthAt(clip, end);
  std::string kept(clip.CStr(), static_cast<size_t>(end));
  for (int32_t i = 0; i < mIgnore.Length();) {
    const int32_t n = CharLengthAt(mIgnore, i);
    const std::string c(mIgnore.CStr() + i, static_cast<size_t>(n));
    for (size_t at = kept.find(c); at != std::string::npos; at = kept.find(c, at)) kept.erase(at, c.size());
    i += n;
  }
  kept.erase(std::remove_if(kept.begin(), kept.end(), [](char c) { return static_cast<unsigned char>(c) <= 31; }),
             kept.end());
  // The text is cleared first. The insert check then runs once with its answer unused, and the
  // kept text is set with the cursor at its end.
  SetText(TSharedString());
  if (!kept.empty()) {
    AllowChar(kInsert, ' ');
    SetText(TSharedString(kept.c_str(), static_cast<int>(kept.size())));
  }
}
