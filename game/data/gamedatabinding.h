#pragma once
// Script functions over the game data tables: TestLocName, SetNextLocName,
// GetNeedGoFromGame2Map, IsNeedStartComics.

namespace qxlua {
struct lua_State;
}

void RegisterGameDataScriptFunctions(qxlua::lua_State* state);
