/*
 * Implements the modal window's key handling, hot-key table, focus hand-off and cover tracking.
 * Enter and Escape go through OnChar: first a shown default or cancel button, then shown children
 * that handle keys themselves, then a default-action message to the focused window. Hot keys are
 * stored in ParseHotkey's normalised form and looked up by OnKeyDown, first under the exact
 * modifier prefix and then under the "@" any-modifier form. The destructor posts a closed message
 * carrying the window's id before clearing its tasks, hot keys and cover set.
 */
#include "core/windows/modalwindow.h"

#include <vector>

#include "core/files/log.h"
#include "core/runtime/message.h"
#include "core/windows/button.h"
#include "core/windows/textedit.h"
#include "core/windows/windowmanager.h"

constinit const TClassDescriptor kModalWindowClass{"TModalWindow", &kWindowClass, nullptr};

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Finds the shown default and cancel buttons of a modal window's tree,
// depth first; the latest one seen wins.
class FindDefault : public TWindowSpider {
 public:
  // Descends into every child's subtree, shown or not; the return turns false once both buttons
  // are known.
  bool Visit(TWindow* child) override {
    if (TButton* button = TButton::Cast(child); button && button->IsShown()) {
      if (button->IsDefault()) defaultButton = button;
      if (button->IsCancel()) cancelButton = button;
    }
    child->WalkChildren(*this);
    return !(defaultButton && cancelButton);
  }
  TButton* defaultButton = nullptr;
  TButton* cancelButton = nullptr;
};

}  // namespace

TModalWindow::TModalWindow() { SetLowFlags(kWindowModalBoundary | kWindowFocusOnClick, true); }

TModalWindow::~TModalWindow() {
  if (TWindowManager* manager = GetWindowManager()) {
    manager->PostMessage(new TMessage(kModalClosed, GetIdString(), nullptr));
  }
  mTasks.Clear();
  mHotkeys.clear();
  mCover.clear();
}

TClassId TModalWindow::ClassId() { return &kModalWindowClass; }

bool TModalWindow::Activate() {
  mClock.Start();
  return true;
}

void TModalWindow::PostInit(const TWindowStyle& style) {
  FitToChildren();
  TWindow::PostInit(style);
}

bool TModalWindow::OnMessage(TMessage* message) {
  if (message->GetType() != kCloseWindow) return false;
  if (!message->GetName().IsEmpty()) {
    if (TWindowManager* manager = GetWindowManager()) manager->PopModalByName(message->GetName());
  }
  return true;
}

bool TModalWindow::OnChar(uint8_t character) {
  // Only carriage return (Enter) and escape are handled here.
  if (character != 13 && character != 27) return false;
  FindDefault finder;
  WalkChildren(finder);
  TButton* button = character == 13 ? finder.defaultButton : finder.cancelButton;
  if (button && button->Fire()) return true;  // the button's window went away
  // Windows that draw their buttons themselves (the game's dialogs and
  // screens) hear Enter and Escape as keys, the one drawn on top first, and
  // answer with their OK, or their cancel, no or back button. A text field
  // is not asked: it takes every plain key.
  if (!button) {
    // The newest child is drawn on top (TWindow::DrawTree).
    std::vector<TWindow*> children(GetChildren().begin(), GetChildren().end());
    // Walks a copy, so a handler that adds or removes children does not disturb the loop; nested
    // modal windows are skipped, and the character is passed as the key code with no modifiers.
    for (TWindow* child : children) {
      if (child->IsShown() && !TTextEdit::Cast(child) && !child->IsKindOf(ClassId()) &&
          child->OnKeyDown(character, 0))
        return true;
    }
  }
  // Reached when a button fired but its window stayed, or when nothing answered the key: the
  // focused window gets a default-action message, or this window if nothing has focus.
  TWindowManager* manager = GetWindowManager();
  TWindow* target = manager && manager->GetFocus() ? manager->GetFocus() : this;
  target->SendMessage(new TMessage(kDefaultAction, TSharedString(), nullptr));
  return true;
}

TSharedString TModalWindow::ParseHotkey(const TSharedString& text) {
  const int length = text.Length();
  if (length == 0) return TSharedString();
  std::string lower(text.CStr(), static_cast<size_t>(length));
  for (char& c : lower) c = AsciiLower(c);
  TSharedString result;
  // The "@" form needs at least one more character; a lone "@" becomes the key "@" itself.
  // Otherwise modifiers are written in the fixed order shift, ctrl, alt: "Ctrl-Shift-x" gives
  // "shift-ctrl-X", and "control-" also counts as ctrl.
  if (length > 1 && lower[0] == '@') {
    result = "@";
  } else {
    if (lower.find("shift-") != std::string::npos) result += TSharedString("shift-");
    if (lower.find("ctrl-") != std::string::npos || lower.find("control-") != std::string::npos) {
      result += TSharedString("ctrl-");
    }
    if (lower.find("alt-") != std::string::npos) result += TSharedString("alt-");
  }
  // Only the last character is kept as the key, upper-cased.
  result += AsciiUpper(lower.back());
  return result;
}

void TModalWindow::RegisterHotkey(const TSharedString& hotkey, const TSharedString& buttonName) {
  TSharedString key = ParseHotkey(hotkey);
  // Erasing a key with no binding does nothing.
  if (buttonName.IsEmpty()) {
    mHotkeys.erase(key);
  } else {
    mHotkeys[key] = buttonName;
  }
}

TSharedString TModalWindow::GetHotkeyBinding(const TSharedString& normalised) const {
  auto it = mHotkeys.find(normalised);
  return it == mHotkeys.end() ? TSharedString() : it->second;
}

bool TModalWindow::OnKeyDown(uint8_t key, uint32_t modifiers) {
  // The key code goes in unchanged: F1 (0x70) must not become the letter P.
  TSharedString exact;
  // Modifier bits are 1 shift, 2 ctrl and 4 alt, added in ParseHotkey's order, so Shift+Ctrl+X
  // builds "shift-ctrl-X" and matches the stored key.
  if (modifiers & 1) exact += TSharedString("shift-");
  if (modifiers & 2) exact += TSharedString("ctrl-");
  if (modifiers & 4) exact += TSharedString("alt-");
  exact += static_cast<char>(key);
  TSharedString button = GetHotkeyBinding(exact);
  // Falls back to the "@" binding, which ignores modifiers.
  if (button.IsEmpty()) {
    TSharedString any("@");
    any += static_cast<char>(key);
    button = GetHotkeyBinding(any);
  }
  if (button.IsEmpty()) return false;
  PressHotkeyButton(button);
  TWindow::SetHotkeyFired(true);
  return true;
}

void TModalWindow::PressHotkeyButton(const TSharedString& buttonName) {
  // Only a child that is a button is pressed; a missing child or a non-button logs an error.
  if (TButton* button = TButton::Cast(FindChild(buttonName, -1))) {
    button->Press();
  } else {
    LogPrintf("ERROR: Hot key button not found. Button:'%s'", buttonName.CStr());
  }
}

void TModalWindow::OnFocus(TWindow* previous) {
  // With no chosen child, focus stays on the modal window itself.
  if (!mFocusChild) return;
  if (TWindowManager* manager = GetWindowManager()) manager->SetFocus(mFocusChild);
}

void TModalWindow::SetFocusChild(TWindow* window) {
  mFocusChild = window;
  TWindowManager* manager = GetWindowManager();
  // Focus moves at once only if the modal window holds it now; otherwise OnFocus passes it on
  // later.
  if (manager && manager->GetFocus() == this) manager->SetFocus(window);
}

void TModalWindow::UpdateCover(TWindow* window, bool covering) {
  if (covering) {
    mCover.insert(window);
  } else {
    mCover.erase(window);
  }
  const uint32_t flags = GetFlags();
  // Covering while at least one window is in the set; repeated inserts count once, so one uncover
  // removes that window.
  SetFlags(mCover.empty() ? (flags & ~kWindowCovering) : (flags | kWindowCovering));
}
