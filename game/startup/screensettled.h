#pragma once
// The game's part of the window system's "is the screen settled": a screen
// transition runs, or a game window of the top modal window is not settled
// (TBoardWidget::UnsettledReason, the comics' own). Installed at start-up.
// Main thread only.

// Null when settled, else a short reason.
const char* GameScreenUnsettledReason();
void InstallScreenSettledCheck();
void RemoveScreenSettledCheck();
