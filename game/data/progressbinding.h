#pragma once
// Script functions over the current player's progress: the game mode, the
// player's choice of character, the intro flag (setters save the progress),
// the current level's comics, AddLocInfoPassBefore and AddArt.

namespace qxlua {
struct lua_State;
}

void RegisterProgressScriptFunctions(qxlua::lua_State* state);
