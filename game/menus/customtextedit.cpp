/*
 * Implements a name field that accepts only ASCII letters, digits, spaces and, when a process-wide
 * switch allows, underscores. AllowEdit is the gate every edit passes through: it clears a pending
 * initial text, refuses pasting, hands Enter to the parent window, flashes the field red on a
 * refused character and plays a typing sound on an accepted one. Draw paints the flash and the
 * highlight of an uncleared initial text before the base field draws over them. Update ends the
 * flash once both its time and its frame count have passed. A window named by the style is shown
 * or hidden as the text becomes non-empty or empty.
 */
#include "game/menus/customtextedit.h"

#include <algorithm>
#include <cstdio>

#include "core/sound/sound.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowservices.h"
#include "core/windows/windowstyle.h"

constinit const TClassDescriptor kCustomTextEditClass{"TCustomTextEdit", &kTextEditClass,
                                                      &MakeInstance<TWindow, TCustomTextEdit>};

namespace {

// Shared by every field in the process; set only through SetAllowUnderscore.
bool g_allowUnderscore = false;

// The nullptr ends the list for AddAssets; PlayTypingSound builds names of this same pattern by
// number.
const char* const kTypingSounds[] = {
    "audio/sfx/sfx_typing_01.ogg?group=1000", "audio/sfx/sfx_typing_02.ogg?group=1000",
    "audio/sfx/sfx_typing_03.ogg?group=1000", "audio/sfx/sfx_typing_04.ogg?group=1000", nullptr};

// The warm highlight of a chosen text, under the field's ink.
const TRgbaColor kChosenTextColour(1.0f, 0.82f, 0.48f, 0.9f);
// The flash of a refused character over the whole field, and how long it shows.
const TRgbaColor kRefusalColour(0.85f, 0.1f, 0.05f, 0.6f);
constexpr uint32_t kRefusalMs = 600;

bool IsAsciiLetterOrDigit(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A character the text edit has found in the fonts and hands on: ASCII as
// itself, anything beyond ASCII as a blank.
bool IsNameCharacter(uint8_t c) { return IsAsciiLetterOrDigit(c) || c == ' ' || (c == '_' && g_allowUnderscore); }

}  // namespace

TCustomTextEdit::TCustomTextEdit() { sounds_.AddAssets(kTypingSounds); }

TCustomTextEdit::~TCustomTextEdit() = default;

TWindow* TCustomTextEdit::Create() { return new TCustomTextEdit; }
TClassId TCustomTextEdit::ClassId() { return &kCustomTextEditClass; }

void TCustomTextEdit::SetAllowUnderscore(bool allow) { g_allowUnderscore = allow; }
bool TCustomTextEdit::GetAllowUnderscore() { return g_allowUnderscore; }

void TCustomTextEdit::Init(const TWindowStyle& style) {
  // clearinitial true leaves initialTextCleared_ false, so the style's initial text waits for the
  // first key or click to replace it.
  initialTextCleared_ = !style.GetBool("clearinitial", false);
  enableWindow_ = style.GetString("enablewindow", TSharedString());
  TTextEdit::Init(style);
}

void TCustomTextEdit::ClearInitialText() {
  initialTextCleared_ = true;
  SetText(TSharedString());
}

// Restarts the clock and the frame count even if a flash is already showing, and invalidates so
// that a frame gets drawn.
void TCustomTextEdit::ShowRefusal() {
  refusalShown_ = true;
  refusalFramesDrawn_ = 0;
  refusalClock_.Reset(0);
  refusalClock_.Start();
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

// For its time, and on two frames at least where frames come slowly.
bool TCustomTextEdit::IsRefusalShown() const {
  // Both limits must pass to end the flash: after 700 ms with one frame drawn, it still shows.
  return refusalShown_ && (refusalClock_.GetTime() < kRefusalMs || refusalFramesDrawn_ < 2);
}

bool TCustomTextEdit::Update() {
  // The flash's end is drawn too.
  if (refusalShown_ && !IsRefusalShown()) {
    refusalShown_ = false;
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  }
  return TTextEdit::Update();
}

void TCustomTextEdit::Draw() {
  TWindowManager* manager = GetWindowManager();
  TWindowRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
  if (renderer && IsRefusalShown()) {
    // Feeds the two-frame minimum in IsRefusalShown.
    ++refusalFramesDrawn_;
    // End2d is called only when this Begin2d returned true.
    const bool entered = renderer->Begin2d();
    renderer->FillRectangle(GetLocalRect(), kRefusalColour);
    if (entered) renderer->End2d();
  }
  // An initial text that the first key or click replaces shows as chosen.
  if (!initialTextCleared_ && renderer && !GetText().IsEmpty()) {
    const TPixelRect span = GetLineSpan();
    const TPixelRect local = GetLocalRect();
    // The text line's span grown by 3 pixels left and right and 2 above and below, clipped to the
    // field; if clipping leaves it empty, nothing is drawn.
    const TPixelRect mark(std::max(local.left, span.left - 3), std::max(local.top, span.top - 2),
                          std::min(local.right, span.right + 3), std::min(local.bottom, span.bottom + 2));
    if (mark.right > mark.left && mark.bottom > mark.top) {
      const bool entered = renderer->Begin2d();
      renderer->FillRectangle(mark, kChosenTextColour);
      if (entered) renderer->End2d();
    }
  }
  TTextEdit::Draw();
}

bool TCustomTextEdit::OnMouseUp(const TPixelPoint& point) {
  // While the initial text stands, the first click only clears it and is not passed to the base.
  if (!initialTextCleared_) {
    ClearInitialText();
    return true;
  }
  return TTextEdit::OnMouseUp(point);
}

bool TCustomTextEdit::AllowEdit(int32_t kind, uint8_t character) {
  // Every edit kind first clears the initial text, so the first key replaces it rather than adding
  // to it.
  if (!initialTextCleared_) ClearInitialText();
  switch (kind) {
    case kPaste:
      return false;
    case kEnter:
      // Enter reaches the parent as key 13 with no modifiers and is not passed to the base.
      if (TWindow* parent = GetParent()) parent->OnKeyDown(13, 0);
      return true;
    case kInsert:
      // Checked before the base's own test; a refused character flashes the field and is not
      // inserted.
      if (!IsNameCharacter(character)) {
        ShowRefusal();
        return false;
      }
      if (!TTextEdit::AllowEdit(kind, character)) return false;
      PlayTypingSound();
      // +1 because the character is not yet in the text when this runs.
      UpdateEnableWindow(+1);
      return true;
    case kRefused:
      ShowRefusal();
      return false;
    default:
      if (!TTextEdit::AllowEdit(kind, character)) return false;
      // A move with character 8, the ASCII backspace code, counts as one character removed.
      if (kind == kMove && character == 8) UpdateEnableWindow(-1);
      return true;
  }
}

void TCustomTextEdit::PlayTypingSound() {
  char name[64];
  // The random number fills the %02d, giving names of the pattern added in the constructor; the
  // 64-byte buffer holds them.
  std::snprintf(name, sizeof name, "audio/sfx/sfx_typing_%02d.ogg?group=1000", random_.NextInRange(1, 4));
  if (std::shared_ptr<TSound> sound = sounds_.GetSound(name)) sound->Play(false);
}

// Runs before the edit is applied, hence the delta.
void TCustomTextEdit::UpdateEnableWindow(int32_t delta) {
  // The target is looked up by name under the modal parent on each call. Example: text "a" with
  // delta -1 gives 0, below 1, so it is hidden; empty text with delta +1 gives 1, so it is shown.
  if (enableWindow_.IsEmpty()) return;
  TModalWindow* modal = GetModalParent();
  TWindow* target = modal ? modal->FindChild(enableWindow_, -1) : nullptr;
  if (!target) return;
  uint32_t flags = target->GetFlags();
  if (GetText().Length() + delta < 1) {
    flags &= ~uint32_t(kWindowVisible);
  } else {
    flags |= kWindowVisible;
  }
  target->SetFlags(flags);
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}
