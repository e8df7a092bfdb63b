// Run-time errors with the variable names of Lua 5.0's messages.
#pragma once

#include "lua/state.h"

namespace qxlua {

[[noreturn]] void luaG_typeerror(lua_State* L, const TValue* o, const char* opname);
[[noreturn]] void luaG_concaterror(lua_State* L, const TValue* p1, const TValue* p2);
[[noreturn]] void luaG_aritherror(lua_State* L, const TValue* p1, const TValue* p2);
[[noreturn]] void luaG_ordererror(lua_State* L, const TValue* p1, const TValue* p2);
// Takes a printf-style format with variable arguments and never returns; do.cpp reports stack
// overflow, C stack overflow and yields across a C-call boundary through it.
[[noreturn]] void luaG_runerror(lua_State* L, const char* fmt, ...);
[[noreturn]] void luaG_errormsg(lua_State* L);
int luaG_getline(const Proto* p, int pc);
int luaG_currentpc(CallInfo* ci);
int luaG_currentline(CallInfo* ci);

}  // namespace qxlua
