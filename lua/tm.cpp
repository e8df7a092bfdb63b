/*
 * Interns the event names once, then resolves metamethods: tables and userdata carry their own
 * metatable, while other values share one per-type slot in the global state. luaT_gettm records an
 * absent event among the first five in the metatable's flags, and fasttm reads that bit to skip
 * the lookup.
 */
#include "lua/tm.h"

#include "lua/string.h"
#include "lua/table.h"

namespace qxlua {

const char* const luaT_typenames[] = {"nil", "boolean", "userdata", "number", "string", "table",
                                      "function", "userdata", "thread", "wstring", "proto", "upval"};

void luaT_init(lua_State* L) {
  static const char* const names[] = {"__index", "__newindex", "__gc", "__mode", "__eq",
                                      "__add", "__sub", "__mul", "__div", "__pow",
                                      "__unm", "__lt", "__le", "__concat", "__call"};
  for (int i = 0; i < TM_N; i++) {
    G(L)->tmname[i] = luaS_new(L, names[i]);
    // The name is fixed so it is not collected, because luaH_getstr matches string keys by pointer
    // and needs this exact object.
    luaS_fix(G(L)->tmname[i]);
  }
}

const TValue* luaT_gettm(Table* events, TMS event, TString* ename) {
  const TValue* tm = luaH_getstr(events, ename);
  if (ttisnil(tm)) {
    // Only events up to TM_EQ fit the cache bits. For example, a missing __eq sets bit TM_EQ, and
    // fasttm then returns null without searching.
    if (event <= TM_EQ) events->flags |= uint8_t(1u << event);
    return nullptr;
  }
  return tm;
}

Table* luaT_getmetatable(lua_State* L, const TValue* o) {
  switch (o->tt) {
    case LUA_TTABLE: return hvalue(o)->metatable;
    case LUA_TUSERDATA: return uvalue(o)->metatable;
    default: {
      const TValue* m = &G(L)->typemeta[o->tt];
      return ttistable(m) ? hvalue(m) : nullptr;
    }
  }
}

const TValue* luaT_gettmbyobj(lua_State* L, const TValue* o, TMS event) {
  switch (o->tt) {
    case LUA_TTABLE:
    case LUA_TUSERDATA: {
      Table* mt = o->tt == LUA_TTABLE ? hvalue(o)->metatable : uvalue(o)->metatable;
      if (!mt) return &luaO_nilobject;
      return luaH_getstr(mt, G(L)->tmname[event]);
    }
    default: return &G(L)->typemeta[o->tt];
  }
}

}  // namespace qxlua
