#pragma once
// The 22 global script functions of the game, registered in their fixed
// order right after "scripts/mainloop.lua" has run, and the native sides of
// those that only hand a choice over to a screen opened later.

#include <cstdint>
#include <vector>

#include "core/base/sharedstring.h"
#include "game/story/screenhandover.h"

namespace qxlua {
struct lua_State;
}

void RegisterGameScriptFunctions(qxlua::lua_State* state);

// "CSWithSh" and "SetSplashInfo" fill the screen hand-over's transition and
// comics data (game/story/screenhandover.h).

// Level and chapter from "level,chapter" (blanks around allowed); false, nothing
// changed, when the text is not two integers separated by a comma.
bool SetLevelChapter(const TSharedString& text);
void StatUrl(const TSharedString& label);
// Whether a player has that name; with excludeCurrent the current player's own name does not count.
bool IsGameNameInUse(const TSharedString& name, bool excludeCurrent);
void SelectEnteredMGLevel(int32_t level);

