// The coroutines the window library runs calls on (commands, dialog
// scripts), so that a call that fails ends alone: the window script's own
// coroutine, where every open dialog waits, goes on.

#include "core/files/log.h"
#include "core/script/luaconvert.h"
#include "core/script/windowscript.h"
#include "lua/lauxlib.h"

using namespace qxlua;

int TWindowScript::NewCallThread(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_State* thread = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, thread, 1);
  lua_pushvalue(L, -1);
  mCallThreads[thread] = luaL_ref(L, LUA_REGISTRYINDEX);
  return 1;
}

int TWindowScript::EndCallThread(lua_State* L) {
  const auto found = mCallThreads.find(lua_tothread(L, 1));
  if (found == mCallThreads.end()) return 0;
  luaL_unref(L, LUA_REGISTRYINDEX, found->second);
  mCallThreads.erase(found);
  return 0;
}

int TWindowScript::CommandFailed(lua_State* L) {
  const TSharedString failure = LuaToSharedString(L, 1);
  LogPrintf("ERROR: a command failed: %s; it is ended, the windows go on", failure.CStr());
  return 0;
}

bool TWindowScript::MayWaitForMessages(lua_State* L) const {
  return L == GetState() || mCallThreads.count(L) != 0;
}
