/*
 * Keeps script values alive as entries in the root state's registry, keyed by the address of their
 * native handle. Threads can reach these entries because they share that registry. Function
 * handles run their value protected, with "_ALERT" as the error handler. Table handles read fields
 * under a stack guard, with fallbacks. A thread handle keeps its new coroutine alive.
 */
#include "core/script/luaobjectwrapper.h"

#include "core/script/luaconvert.h"
#include "core/script/luastackguard.h"
#include "core/script/script.h"

using namespace qxlua;

namespace {

// Only its address matters: it is a registry key that no other code can produce.
char gRootStateKey;

}  // namespace

lua_State* LuaRootState(lua_State* state) {
  if (!state) return nullptr;
  lua_pushlightuserdata(state, &gRootStateKey);
  lua_rawget(state, LUA_REGISTRYINDEX);
  lua_State* root = static_cast<lua_State*>(lua_touserdata(state, -1));
  lua_pop(state, 1);
  return root ? root : state;
}

void LuaSetRootState(lua_State* state) {
  lua_pushlightuserdata(state, &gRootStateKey);
  lua_pushlightuserdata(state, state);
  lua_rawset(state, LUA_REGISTRYINDEX);
}

// ---------------------------------------------------------------- wrapper

TLuaObjectWrapper::TLuaObjectWrapper(lua_State* state) : mState(LuaRootState(state)) {
  // The key goes below the value, so the rawset stores this→value and pops both.
  lua_pushlightuserdata(state, this);
  lua_insert(state, -2);
  lua_rawset(state, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::~TLuaObjectWrapper() {
  // Clearing the entry lets the collector free the value.
  lua_pushlightuserdata(mState, this);
  lua_pushnil(mState);
  lua_rawset(mState, LUA_REGISTRYINDEX);
}

void TLuaObjectWrapper::Push() const { Push(mState); }

// onto must share the registry with mState, such as one of its threads.
void TLuaObjectWrapper::Push(lua_State* onto) const {
  lua_pushlightuserdata(onto, const_cast<TLuaObjectWrapper*>(this));
  lua_rawget(onto, LUA_REGISTRYINDEX);
}

// ---------------------------------------------------------------- function

bool TLuaFunction::Call() const {
  lua_State* L = GetState();
  Push();
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  // The handler goes just below the function, so values the caller keeps
  // on the stack stay where they are.
  lua_getglobal(L, "_ALERT");
  lua_insert(L, -2);
  const int handler = lua_gettop(L) - 1;
  // After the call, the function is replaced by its one result or by the error value. The handler
  // is therefore still at the same index, and removing it leaves that value on top.
  const int status = lua_pcall(L, 0, 1, handler);
  lua_remove(L, handler);
  return status == 0;
}

// ---------------------------------------------------------------- table

bool TLuaTable::PushField(const char* name) const {
  lua_State* L = GetState();
  Push();
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_pushstring(L, name);
  // The value replaces the key, then the table below it is removed, leaving only t[name].
  // Metamethods of the table can take part.
  lua_gettable(L, -2);
  lua_remove(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

bool TLuaTable::PushIndex(int index) const {
  lua_State* L = GetState();
  Push();
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_pushnumber(L, index);
  lua_gettable(L, -2);
  lua_remove(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

TSharedString TLuaTable::GetStringByName(const char* name, const TSharedString& def) const {
  LuaStackGuard guard(GetState());
  // lua_isstring also accepts numbers, so a field holding 5 gives "5".
  if (!PushField(name) || !lua_isstring(GetState(), -1)) return def;
  return LuaToSharedString(GetState(), -1);
}

TSharedString TLuaTable::GetStringByIndex(int index, const TSharedString& def) const {
  LuaStackGuard guard(GetState());
  if (!PushIndex(index) || !lua_isstring(GetState(), -1)) return def;
  return LuaToSharedString(GetState(), -1);
}

double TLuaTable::GetNumberByName(const char* name, double def) const {
  LuaStackGuard guard(GetState());
  // lua_isnumber also accepts numeric text, so "2.5" gives 2.5.
  if (!PushField(name) || !lua_isnumber(GetState(), -1)) return def;
  return lua_tonumber(GetState(), -1);
}

double TLuaTable::GetNumberByIndex(int index, double def) const {
  LuaStackGuard guard(GetState());
  if (!PushIndex(index) || !lua_isnumber(GetState(), -1)) return def;
  return lua_tonumber(GetState(), -1);
}

std::unique_ptr<TLuaTable> TLuaTable::GetTableByIndex(int index) const {
  LuaStackGuard guard(GetState());
  if (!PushIndex(index)) return nullptr;
  if (!lua_istable(GetState(), -1)) return nullptr;
  // The new handle takes the pushed table off the stack before the guard restores it.
  return std::make_unique<TLuaTable>(GetState());
}

TVec4 TLuaTable::GetFloat4(int index, const TVec4& def) const {
  std::unique_ptr<TLuaTable> inner = GetTableByIndex(index);
  if (!inner) return def;
  TVec4 out;
  // Each component falls back on its own: {1, 2} gives (1, 2, def.z, def.w).
  out.x = static_cast<float>(inner->GetNumberByIndex(1, def.x));
  out.y = static_cast<float>(inner->GetNumberByIndex(2, def.y));
  out.z = static_cast<float>(inner->GetNumberByIndex(3, def.z));
  out.w = static_cast<float>(inner->GetNumberByIndex(4, def.w));
  return out;
}

void TLuaTable::ReleaseWithScript() {
  if (TScript* script = TScript::FromState(GetState())) {
    script->DeleteLater(this);
  } else {
    delete this;
  }
}

// ---------------------------------------------------------------- thread

TLuaThread::TLuaThread(lua_State* state) {
  mThread = lua_newthread(state);
  // The holder takes the new thread off the stack, keeping the coroutine from collection until
  // this object and its holder are destroyed.
  mHolder = std::make_unique<TLuaObjectWrapper>(state);
}

TLuaThread::~TLuaThread() = default;
