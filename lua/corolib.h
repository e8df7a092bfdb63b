// The coroutine table, opened by the base library's opener.
#pragma once

#include "lua/lua.h"

namespace qxlua {

// Creates the global table "coroutine" and leaves it on the stack.
int luaopen_coroutine_table(lua_State* L);

}  // namespace qxlua
