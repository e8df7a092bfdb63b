/*
 * Binds the profile manager's methods to global names in a Lua state, and later sets those names
 * back to nil. RegisterProfileScriptFunctions ties most names to a member of the given manager
 * object, so scripts act on that object directly. IsNameValid and GetPlayersNotice are bound
 * without the object. ClearProfileScriptFunctions walks kNames rather than the registration calls,
 * so the two lists must name the same globals; a name registered but missing from kNames would
 * outlive clearing and still point at the manager.
 */
#include "game/data/playerprofilesbinding.h"

#include "core/script/luabinder.h"
#include "game/data/playerprofiles.h"
#include "game/data/playersnotice.h"

namespace {

// Holds the same 18 global names that RegisterProfileScriptFunctions sets, in the same order;
// clearing relies on it being complete.
const char* const kNames[] = {"ToggleFullScreen", "ToggleSoundMute",   "SetCurrentGameMode",    "GetNumUsers",
                              "CreateNewUser",    "SetCurrentUser",    "ChangeCurrentUserName", "DeleteUser",
                              "IsNameInUse",      "QuitToMainMenu",    "IsNameValid",           "ToggleCustomCursor",
                              "GetLostUserNames", "IsPlayerListRestored", "GetRestoredUserNames",
                              "GetOlderUserNames", "ArePlayersAccountedFor", "GetPlayersNotice"};

// The notice of a damaged players' file, of the players as they were read.
TSharedString GetPlayersNotice() {
  // Looks the manager up at call time instead of using the object bound at registration; with no
  // manager the script gets an empty string.
  const PlayerProfiles_t* profiles = GetPlayerProfiles();
  return profiles ? PlayersNoticeText(*profiles) : TSharedString();
}

}  // namespace

void RegisterProfileScriptFunctions(qxlua::lua_State* state, PlayerProfiles_t* profiles) {
  // Registers nothing at all when either pointer is null.
  if (!state || !profiles) return;
  using P = PlayerProfiles_t;
  LuaRegisterMember(state, "ToggleFullScreen", profiles, &P::ToggleFullScreen);
  LuaRegisterMember(state, "ToggleSoundMute", profiles, &P::ToggleSoundMute);
  // The script name and the member differ here, as they do for IsNameInUse, which calls
  // HasUserName.
  LuaRegisterMember(state, "SetCurrentGameMode", profiles, &P::SetScriptGameMode);
  LuaRegisterMember(state, "GetNumUsers", profiles, &P::GetNumUsers);
  LuaRegisterMember(state, "CreateNewUser", profiles, &P::CreateNewUser);
  LuaRegisterMember(state, "SetCurrentUser", profiles, &P::SetCurrentUser);
  LuaRegisterMember(state, "ChangeCurrentUserName", profiles, &P::ChangeCurrentUserName);
  LuaRegisterMember(state, "DeleteUser", profiles, &P::DeleteUser);
  LuaRegisterMember(state, "IsNameInUse", profiles, &P::HasUserName);
  LuaRegisterMember(state, "QuitToMainMenu", profiles, &P::QuitToMainMenu);
  // Bound without the manager object, unlike its neighbours.
  LuaRegisterFunction(state, "IsNameValid", &P::IsNameValid);
  LuaRegisterMember(state, "ToggleCustomCursor", profiles, &P::ToggleCustomCursor);
  LuaRegisterMember(state, "GetLostUserNames", profiles, &P::GetLostUserNames);
  LuaRegisterMember(state, "IsPlayerListRestored", profiles, &P::IsPlayerListRestored);
  LuaRegisterMember(state, "GetRestoredUserNames", profiles, &P::GetRestoredUserNames);
  LuaRegisterMember(state, "GetOlderUserNames", profiles, &P::GetOlderUserNames);
  LuaRegisterMember(state, "ArePlayersAccountedFor", profiles, &P::ArePlayersAccountedFor);
  LuaRegisterFunction(state, "GetPlayersNotice", &GetPlayersNotice);
}

void ClearProfileScriptFunctions(qxlua::lua_State* state) {
  if (!state) return;
  for (const char* name : kNames) {
    // lua_setglobal pops the pushed nil and assigns it to the name, leaving the stack as it was; a
    // null state does nothing.
    qxlua::lua_pushnil(state);
    qxlua::lua_setglobal(state, name);
  }
}
