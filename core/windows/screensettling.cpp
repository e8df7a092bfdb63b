/*
 * Reports why the screen is not settled: no top modal window, a window waiting for deletion, else
 * the installed game check, or null when all pass.
 */
#include "core/windows/screensettling.h"

#include "core/windows/windowmanager.h"

namespace {

TScreenBusyCheck gBusyCheck = nullptr;

}  // namespace

void SetScreenBusyCheck(TScreenBusyCheck check) { gBusyCheck = check; }

const char* ScreenBusyReason() {
  TWindowManager* manager = GetWindowManager();
  if (!manager || !manager->GetTopModal()) return "no screen";
  if (manager->HasPendingDeletes()) return "a window waits for deletion";
  return gBusyCheck ? gBusyCheck() : nullptr;
}
