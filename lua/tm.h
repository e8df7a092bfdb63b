// Metamethods and per-type metatables.
#pragma once

#include "lua/state.h"

namespace qxlua {

void luaT_init(lua_State* L);
// The event's metamethod of a table or userdata; for any other value the
// per-type metatable itself (whatever the event), or nil when none.
const TValue* luaT_gettmbyobj(lua_State* L, const TValue* o, TMS event);
// Fast lookup in a metatable with a cache of absent events (the first five).
const TValue* luaT_gettm(Table* events, TMS event, TString* ename);
inline const TValue* fasttm(lua_State* L, Table* et, TMS e) {
  if (et == nullptr || (e <= TM_EQ && (et->flags & (1u << e)))) return nullptr;
  return luaT_gettm(et, e, G(L)->tmname[e]);
}
Table* luaT_getmetatable(lua_State* L, const TValue* o);  // null when none

extern const char* const luaT_typenames[];

}  // namespace qxlua
