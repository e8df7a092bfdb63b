// The interpreter loop and the value operations it shares with the API.
#pragma once

#include "lua/state.h"

namespace qxlua {

const TValue* luaV_tonumber(const TValue* obj, TValue* n);
int luaV_tostring(lua_State* L, TValue* obj);   // numbers become strings in place
int luaV_towstring(lua_State* L, TValue* obj);  // numbers become wide strings in place
void luaV_gettable(lua_State* L, const TValue* t, const TValue* key, TValue* val);
void luaV_settable(lua_State* L, const TValue* t, const TValue* key, const TValue* val);
int luaV_lessthan(lua_State* L, const TValue* l, const TValue* r);
int luaV_equalval(lua_State* L, const TValue* t1, const TValue* t2);
inline int luaV_equalObj(lua_State* L, const TValue* o1, const TValue* o2) {
  return o1->tt == o2->tt && luaV_equalval(L, o1, o2);
}
// Concatenates `total` values ending at base + last into base + last - total + 1.
void luaV_concat(lua_State* L, int total, int last);
// The base library's `next` and the ipairs step; the generic for runs them
// inline when their arguments are plain.
int luaB_next(lua_State* L);
int luaB_ipairsaux(lua_State* L);
// Runs script frames until the frame at call depth `stopci` returns.
void luaV_execute(lua_State* L, int stopci);

}  // namespace qxlua
