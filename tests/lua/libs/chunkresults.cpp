/*
 * Loads a chunk named "=test" and runs it in protected mode, keeping all results. Each result is
 * turned into text through the global tostring, and the texts are joined with tabs. The stack top
 * recorded first is restored on success and on failure alike.
 */
#include "tests/lua/libs/chunkresults.h"

#include "lua/lauxlib.h"

namespace qxtest {

using namespace qxlua;

std::string ChunkResults(lua_State* L, const std::string& src) {
  const int base = lua_gettop(L);
  int status = luaL_loadbuffer(L, src.data(), src.size(), "=test");
  if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
  std::string out;
  if (status != 0) {
    const char* m = lua_tostring(L, -1);
    out = std::string("error: ") + (m ? m : "?");
  } else {
    // Results sit above base, and each tostring call pushes and pops one value, so lua_gettop
    // keeps counting only the results.
    for (int i = base + 1; i <= lua_gettop(L); i++) {
      lua_getglobal(L, "tostring");
      lua_pushvalue(L, i);
      lua_call(L, 1, 1);
      if (i > base + 1) out += "\t";
      const char* s = lua_tostring(L, -1);
      // The length comes from lua_strlen, so results with embedded NULs, such as dumped chunks,
      // survive whole.
      out += s ? std::string(s, lua_strlen(L, -1)) : "?";
      lua_pop(L, 1);
    }
  }
  lua_settop(L, base);
  return out;
}

}  // namespace qxtest
