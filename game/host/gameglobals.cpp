/*
 * Keeps four game-wide values in file-local variables behind getters and setters. ResetGameGlobals
 * restores each one to its initial value here, so the initializers and the reset must be changed
 * together.
 */
#include "game/host/gameglobals.h"

namespace {

bool gScreenCheckPassed = true;
// Held as an int but only ever written as 0 or 1, and IsAppActive compares it with 1.
int gAppActive = 1;
TPixelPoint gLastClick;
bool gQuitting = false;

}  // namespace

bool ScreenCheckPassed() { return gScreenCheckPassed; }
void SetScreenCheckPassed(bool passed) { gScreenCheckPassed = passed; }
bool IsAppActive() { return gAppActive == 1; }
void SetAppActive(bool active) { gAppActive = active ? 1 : 0; }
TPixelPoint GetLastClickPosition() { return gLastClick; }
void SetLastClickPosition(const TPixelPoint& point) { gLastClick = point; }
void MarkGameQuitting() { gQuitting = true; }
bool IsGameQuitting() { return gQuitting; }
void ClearGameQuitting() { gQuitting = false; }

void ResetGameGlobals() {
  gScreenCheckPassed = true;
  gAppActive = 1;
  gLastClick = TPixelPoint();
  gQuitting = false;
}
