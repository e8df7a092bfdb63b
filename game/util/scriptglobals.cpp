/*
 * Keeps a list of native bindings into one Lua state. Each binding is a C closure whose single
 * upvalue is a full userdata holding an object pointer and a function. The closure is pinned in
 * the registry and stored as the global. Unbinding, or switching the state, nulls the record's
 * object so that any copy a script kept returns nothing, and releases the registry reference.
 */
#include "game/util/scriptglobals.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lua/lauxlib.h"
#include "lua/lua.h"

using namespace qxlua;

namespace {

// The closure's upvalue.
struct TBoundRecord {
  // Null once unbound; CallBound then returns no results.
  void* object;
  TBoundScriptFunction function;
};

struct TBinding {
  std::string name;
  // Only compared, never dereferenced.
  const void* object;
  // Lives in userdata owned by the Lua state, kept alive by the registry reference while bound.
  TBoundRecord* record;
  int ref;  // the closure, kept in the registry so the record stays alive
};

lua_State* g_state = nullptr;
std::vector<TBinding> g_bindings;

int CallBound(lua_State* L) {
  auto* record = static_cast<TBoundRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
  // An inert closure returns zero results instead of calling into a gone object.
  if (!record || !record->object || !record->function) return 0;
  return record->function(L, record->object);
}

// Pushes the global name and tells whether it is the binding's closure.
bool GlobalIs(lua_State* L, const TBinding& binding) {
  lua_getglobal(L, binding.name.c_str());
  lua_rawgeti(L, LUA_REGISTRYINDEX, binding.ref);
  // Raw equality compares closure identity without metamethods.
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

}  // namespace

lua_State* GetGameScriptState() { return g_state; }

void SetGameScriptState(lua_State* state) {
  // Setting the same state again keeps every binding.
  if (state == g_state) return;
  if (g_state) {
    for (const TBinding& b : g_bindings) {
      // Globals in the old state are not cleared; their closures are made inert and unpinned.
      b.record->object = nullptr;
      luaL_unref(g_state, LUA_REGISTRYINDEX, b.ref);
    }
  }
  g_bindings.clear();
  g_state = state;
}

bool BindScriptGlobal(const char* name, void* object, TBoundScriptFunction function) {
  lua_State* L = g_state;
  if (!L || !name || !object || !function) return false;
  // A rebinding by the same object replaces its earlier closure.
  UnbindScriptGlobal(name, object);
  auto* record = static_cast<TBoundRecord*>(lua_newuserdata(L, sizeof(TBoundRecord)));
  record->object = object;
  record->function = function;
  lua_pushcclosure(L, &CallBound, 1);
  // One copy of the closure goes to the registry and the other becomes the global, leaving the
  // stack as it was.
  lua_pushvalue(L, -1);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_setglobal(L, name);
  g_bindings.push_back({name, object, record, ref});
  return true;
}

void UnbindScriptGlobal(const char* name, const void* object) {
  lua_State* L = g_state;
  if (!L || !name) return;
  auto it = std::remove_if(g_bindings.begin(), g_bindings.end(), [&](const TBinding& b) {
    if (b.object != object || b.name != name) return false;
    // A global that now holds another object's closure is left alone.
    if (GlobalIs(L, b)) {
      lua_pushnil(L);
      lua_setglobal(L, name);
    }
    // The record is made inert before it is unpinned, as a copy held by a script keeps the
    // userdata alive.
    b.record->object = nullptr;
    luaL_unref(L, LUA_REGISTRYINDEX, b.ref);
    return true;
  });
  g_bindings.erase(it, g_bindings.end());
}

bool IsScriptGlobalBoundTo(const char* name, const void* object) {
  lua_State* L = g_state;
  if (!L || !name) return false;
  for (const TBinding& b : g_bindings) {
    // True only while the list entry exists and the global still holds its closure.
    if (b.object == object && b.name == name && GlobalIs(L, b)) return true;
  }
  return false;
}
