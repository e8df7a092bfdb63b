/*
 * Shows the box through SDL; when that fails, the title and text are logged and false is returned.
 */
#include "core/shell/messagebox.h"

#include "backend/sdl/messagebox.h"
#include "core/files/log.h"

bool ShowMessageBox(const TSharedString& title, const TSharedString& text, bool isError) {
  if (sdlmessagebox::Show(title.CStr(), text.CStr(), isError)) return true;
  LogPrintf("%s: %s", title.CStr(), text.CStr());
  return false;
}
