#pragma once
// The text of the windows whose label scripts read and change by name.

#include "core/base/sharedstring.h"

class TWindow;

// False when the window has no label of its own (not a text or a button).
bool GetWindowLabel(TWindow* window, TSharedString& label);
bool SetWindowLabel(TWindow* window, const TSharedString& label);
