#pragma once
// Small rules shared by the dialogs. A button's name is taken with or
// without the prefix "b_".

#include "core/base/sharedstring.h"
#include "core/windows/window.h"

inline bool IsButtonName(const TSharedString& name, const char* bare) {
  const char* text = name.CStr();
  if (text[0] == 'b' && text[1] == '_') text += 2;
  return TSharedString(text) == TSharedString(bare);
}

// Openers tell dialogs apart by the window name: a description without a
// name keeps the one the constructor gave.
inline void KeepDialogName(TWindow& window, const char* name) {
  if (window.GetName().IsEmpty()) window.SetName(name);
}
