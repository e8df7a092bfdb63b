#pragma once
// The script functions bound to the profile manager, and their removal
// when it goes.

namespace qxlua {
struct lua_State;
}
class PlayerProfiles_t;

void RegisterProfileScriptFunctions(qxlua::lua_State* state, PlayerProfiles_t* profiles);
// Sets them to nil so no script reaches a deleted manager.
void ClearProfileScriptFunctions(qxlua::lua_State* state);
