// Openers of the standard libraries.
#pragma once

#include "lua/lua.h"

namespace qxlua {

#define LUA_COLIBNAME "coroutine"
#define LUA_TABLIBNAME "table"
#define LUA_STRLIBNAME "string"
#define LUA_MATHLIBNAME "math"

int luaopen_base(lua_State* L);    // also opens the coroutine table
int luaopen_table(lua_State* L);
int luaopen_string(lua_State* L);
int luaopen_math(lua_State* L);

}  // namespace qxlua
