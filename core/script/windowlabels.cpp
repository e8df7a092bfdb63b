/*
 * Reads and writes the visible text of a window. It tries TText first and TButton second; any
 * other kind of window is left untouched, and the call reports false.
 */
#include "core/script/windowlabels.h"

#include "core/windows/button.h"
#include "core/windows/text.h"

bool GetWindowLabel(TWindow* window, TSharedString& label) {
  if (TText* text = TText::Cast(window)) {
    label = text->GetText();
    return true;
  }
  if (TButton* button = TButton::Cast(window)) {
    label = button->GetLabel();
    return true;
  }
  return false;
}

bool SetWindowLabel(TWindow* window, const TSharedString& label) {
  if (TText* text = TText::Cast(window)) {
    text->SetText(label);
    return true;
  }
  if (TButton* button = TButton::Cast(window)) {
    button->SetLabel(label);
    return true;
  }
  return false;
}
