// Prototypes, closures and upvalues.
#pragma once

#include "lua/state.h"

namespace qxlua {

// Closure holds room for one upvalue, so n upvalues need n - 1 more: TValues for a C closure,
// UpVal pointers for a Lua closure. n of 0 gives the bare size.
inline size_t sizeCclosure(int n) { return sizeof(Closure) + sizeof(TValue) * size_t(n > 0 ? n - 1 : 0); }
inline size_t sizeLclosure(int n) { return sizeof(Closure) + sizeof(UpVal*) * size_t(n > 0 ? n - 1 : 0); }

Proto* luaF_newproto(lua_State* L);
Closure* luaF_newCclosure(lua_State* L, int nelems);
Closure* luaF_newLclosure(lua_State* L, int nelems, Table* env);
UpVal* luaF_findupval(lua_State* L, TValue* level);
void luaF_close(lua_State* L, TValue* level);
void luaF_freeproto(lua_State* L, Proto* f);
void luaF_freeclosure(lua_State* L, Closure* c);
const char* luaF_getlocalname(const Proto* func, int local_number, int pc);

}  // namespace qxlua
