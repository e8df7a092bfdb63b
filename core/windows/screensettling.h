#pragma once
// Whether the screen is settled: the top modal window shows what it will
// show and takes the next click as a person's. The window system knows its
// own part (windows waiting for deletion); what moves a screen in or out
// (transitions, fades, a dialog about to open) belongs to the game, which
// installs its check at start-up. Main thread only.

// The game's check: a short reason why the screen is not settled, or null.
using TScreenBusyCheck = const char* (*)();
void SetScreenBusyCheck(TScreenBusyCheck check);

// Null when the screen is settled, else a short reason (a constant text).
const char* ScreenBusyReason();
