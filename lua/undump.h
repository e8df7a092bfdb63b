// Binary chunks: writer and verifying loader.
#pragma once

#include "lua/zio.h"

namespace qxlua {

Proto* luaU_undump(lua_State* L, ZIO* z, const char* name);
void luaU_dump(lua_State* L, const Proto* f, lua_Chunkwriter w, void* data);

}  // namespace qxlua
