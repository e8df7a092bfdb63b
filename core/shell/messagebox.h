#pragma once

#include "core/base/sharedstring.h"

// A modal message box; where none can be shown the text goes to the log and
// standard error instead. True when the box was shown.
bool ShowMessageBox(const TSharedString& title, const TSharedString& text, bool isError);
