#pragma once
// Which of the two levels a numbered mini-game plays. A script may choose one
// beforehand; the choice lasts for the next mini-game only.

#include <cstdint>

#include "core/base/sharedstring.h"

// Set by the script function that chooses the level; 0 for no choice.
extern int32_t SelectedMiniGameLevel;
// The level of the mini-game built last.
extern int32_t CurrentMiniGameLevel;

// 1 or 2 from a selection (1 or 2 taken, above 2 gives 1) or, without one,
// from the progress level id (above 11 gives 2; above 15 for "MG08Window").
int32_t ChooseMiniGameLevel(int32_t selected, int32_t levelId, const TSharedString& windowName);
// Chooses with the globals and the progress, stores CurrentMiniGameLevel and
// consumes the selection.
int32_t TakeMiniGameLevel(const TSharedString& windowName, int32_t levelId);
