#pragma once
// The window names of the game's mini-games: the only names a saved
// "unfinished mini-game" may hold besides a level's own mini-game script.

#include "core/base/sharedstring.h"

// True for one of the mini-game window types the game registers (exact case).
bool IsMiniGameWindowName(const TSharedString& name);
