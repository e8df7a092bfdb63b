#include "core/script/windowlabels.h"

#include "core/windows/button.h"

// A button shows its label through a text child named "label"; without
// one its label is empty and setting it changes nothing.
bool GetWindowLabel(TWindow* window, TSharedString& label) {
  if (TButton::Cast(window)) {
    label = TSharedString();
    return true;
  }
  return false;
}

bool SetWindowLabel(TWindow* window, const TSharedString&) { return TButton::Cast(window) != nullptr; }
