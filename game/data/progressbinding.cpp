/*
 * Registers global script functions over the current game progress. Each getter reads one field of
 * GetGameProgress(). Each setter writes the field and then saves through the profile manager, so a
 * script change reaches disk right away. The remaining functions forward unchanged to the comics
 * and art helpers.
 */
#include "game/data/progressbinding.h"

#include "core/script/luabinder.h"
#include "game/data/gameprogress.h"
#include "game/data/playerprofiles.h"

namespace {

void Save() {
  // With no profile manager, the change stays in memory only and is not saved.
  if (PlayerProfiles_t* profiles = GetPlayerProfiles()) profiles->SaveProgress();
}

// The script's game mode is the isTimedGame field; the name and the field differ.
int32_t GetGameMode() { return GetGameProgress().isTimedGame; }
void SetGameMode(int32_t value) {
  GetGameProgress().isTimedGame = value;
  Save();
}
int32_t GetisFemale() { return GetGameProgress().isFemale; }
void SetisFemale(int32_t value) {
  GetGameProgress().isFemale = value;
  Save();
}
int32_t GetgameIntroDone() { return GetGameProgress().gameIntroDone; }
void SetgameIntroDone(int32_t value) {
  GetGameProgress().gameIntroDone = value;
  Save();
}
// These four forward unchanged, with the same arguments and result.
TSharedString ScriptGetLIComicsName() { return GetLIComicsName(); }
TSharedString ScriptGetLIComicsPictName() { return GetLIComicsPictName(); }
void ScriptAddLocInfoPassBefore(const TSharedString& name) { AddLocInfoPassBefore(name); }
void ScriptAddArt(const TSharedString& name) { AddArt(name); }

}  // namespace

void RegisterProgressScriptFunctions(qxlua::lua_State* state) {
  // A null state registers nothing.
  if (!state) return;
  LuaRegisterFunction(state, "GetGameMode", &GetGameMode);
  LuaRegisterFunction(state, "SetGameMode", &SetGameMode);
  LuaRegisterFunction(state, "GetisFemale", &GetisFemale);
  LuaRegisterFunction(state, "SetisFemale", &SetisFemale);
  LuaRegisterFunction(state, "GetgameIntroDone", &GetgameIntroDone);
  LuaRegisterFunction(state, "SetgameIntroDone", &SetgameIntroDone);
  LuaRegisterFunction(state, "GetLIComicsName", &ScriptGetLIComicsName);
  LuaRegisterFunction(state, "GetLIComicsPictName", &ScriptGetLIComicsPictName);
  LuaRegisterFunction(state, "AddLocInfoPassBefore", &ScriptAddLocInfoPassBefore);
  LuaRegisterFunction(state, "AddArt", &ScriptAddArt);
}
