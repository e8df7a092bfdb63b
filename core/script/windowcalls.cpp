// The coroutines the window library runs calls on (commands, dialog
// scripts), so that a call that fails ends alone: the window script's own
// coroutine, where every open dialog waits, goes on. A call that fails on
// behalf of a dialog's way out (its button) leaves that way failed; a dialog
// whose every way out has failed is taken down, as one that shows none is.

#include "core/files/log.h"
#include "core/script/luaconvert.h"
#include "core/script/windowscript.h"
#include "core/windows/modalwindow.h"
#include "core/windows/screen.h"
#include "core/windows/wayout.h"
#include "core/windows/windowmanager.h"
#include "lua/lauxlib.h"

using namespace qxlua;

int TWindowScript::NewCallThread(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_State* thread = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, thread, 1);
  lua_pushvalue(L, -1);
  CallThread call;
  call.ref = luaL_ref(L, LUA_REGISTRYINDEX);
  if (TWindowManager* manager = GetManager()) call.actor = manager->GetActing();
  mCallThreads[thread] = call;
  return 1;
}

int TWindowScript::EndCallThread(lua_State* L) {
  const auto found = mCallThreads.find(lua_tothread(L, 1));
  if (found == mCallThreads.end()) return 0;
  luaL_unref(L, LUA_REGISTRYINDEX, found->second.ref);
  mCallThreads.erase(found);
  return 0;
}

void TWindowScript::NoteWait(lua_State* L, const TSharedString& closeId) {
  const auto found = mCallThreads.find(L);
  if (found == mCallThreads.end()) return;
  found->second.waits = true;
  found->second.closeId = closeId;
}

int TWindowScript::TakeWait(lua_State* L) {
  const auto found = mCallThreads.find(lua_tothread(L, 1));
  if (found == mCallThreads.end() || !found->second.waits) {
    lua_pushboolean(L, 0);
    return 1;
  }
  found->second.waits = false;
  lua_pushboolean(L, 1);
  if (found->second.closeId.IsEmpty()) return 1;
  LuaPushString(L, found->second.closeId);
  return 2;
}

int TWindowScript::PassWait(lua_State* L) {
  NoteWait(L, TSharedString());
  return 0;
}

int TWindowScript::CommandFailed(lua_State* L) {
  const TSharedString failure = LuaToSharedString(L, 2);
  LogPrintf("ERROR: a command failed: %s; it is ended, the windows go on", failure.CStr());
  const auto found = mCallThreads.find(lua_tothread(L, 1));
  if (found != mCallThreads.end()) WayOutFailed(found->second.actor);
  return 0;
}

void TWindowScript::WayOutFailed(const TActing& actor) {
  TWindowManager* manager = GetManager();
  if (!manager || actor.windowId == 0) return;
  TWindow* window = nullptr;
  for (TModalWindow* modal : manager->GetModalStack()) {
    if ((window = FindWindowById(modal, actor.windowId))) break;
  }
  if (!window) return;
  window->NoteFailedCall(actor.part);
  TModalWindow* dialog = window->GetModalParent();
  // A screen with nothing under it is never taken down: there is nothing
  // to go back to.
  if (!dialog || dialog->GetParent() == manager->GetScreen()) return;
  if (ModalKeepsWorkingWayOut(*dialog, WhereClicksCome(*manager))) return;
  TakeDown(dialog, dialog->GetScriptFile(), "every way out of it failed", TSharedString());
}

bool TWindowScript::MayWaitForMessages(lua_State* L) const {
  return L == GetState() || mCallThreads.count(L) != 0;
}
