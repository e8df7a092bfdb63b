/*
 * Registers four game-data functions on a Lua state. TestLocName and SetNextLocName go through
 * local wrappers, and the two flag getters are bound directly.
 */
#include "game/data/gamedatabinding.h"

#include "core/script/luabinder.h"
#include "game/data/gamedata.h"

namespace {

bool ScriptTestLocName(const TSharedString& name) { return TestLocName(name); }
void ScriptSetNextLocName(const TSharedString& name) { SetNextLocName(name); }

}  // namespace

void RegisterGameDataScriptFunctions(qxlua::lua_State* state) {
  // A null state registers nothing.
  if (!state) return;
  LuaRegisterFunction(state, "TestLocName", &ScriptTestLocName);
  LuaRegisterFunction(state, "SetNextLocName", &ScriptSetNextLocName);
  LuaRegisterFunction(state, "GetNeedGoFromGame2Map", &GetNeedGoFromGame2Map);
  LuaRegisterFunction(state, "IsNeedStartComics", &IsNeedStartComics);
}
