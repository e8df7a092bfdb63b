// Stop-the-world mark-and-sweep collector.
#pragma once

#include "lua/state.h"

namespace qxlua {

// Puts a new object on the list of collectable objects.
inline void luaC_link(lua_State* L, GCObject* o) {
  global_State* g = G(L);
  o->next = g->rootgc;
  g->rootgc = o;
}
// Userdata go on their own list.
inline void luaC_linkudata(lua_State* L, GCObject* o) {
  global_State* g = G(L);
  o->next = g->rootudata;
  g->rootudata = o;
}
void luaC_collectgarbage(lua_State* L);
inline void luaC_checkGC(lua_State* L) {
  if (G(L)->nblocks >= G(L)->GCthreshold) luaC_collectgarbage(L);
}
void luaC_callallgcTM(lua_State* L);  // at close: every pending finaliser
void luaC_freeall(lua_State* L);
void luaC_freeobj(lua_State* L, GCObject* o);

}  // namespace qxlua
