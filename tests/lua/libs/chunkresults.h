// A chunk run through a state with the base library open, its results told
// as text: what the library tests compare.
#pragma once

#include <string>

#include "lua/lua.h"

namespace qxtest {

// The chunk's results through tostring, tab-separated, or
// "error: <message>" when it does not load or run. The stack is left as it
// was.
std::string ChunkResults(qxlua::lua_State* L, const std::string& src);

}  // namespace qxtest
