#pragma once
// Game-wide values shared by the start-up, the main loop and the screens.
// Main thread only.

#include "core/base/rect.h"

bool ScreenCheckPassed();
void SetScreenCheckPassed(bool passed);

// True while the program is the active application.
bool IsAppActive();
void SetAppActive(bool active);

// Where the last left-button press was seen by the main loop.
TPixelPoint GetLastClickPosition();
void SetLastClickPosition(const TPixelPoint& point);

// Set once a close request has been accepted.
void MarkGameQuitting();
bool IsGameQuitting();
// The player chose to stay after all.
void ClearGameQuitting();

// Back to the values at start (tests).
void ResetGameGlobals();
