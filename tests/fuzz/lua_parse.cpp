// Fuzz target: the lexer and parser (byte and UTF-16 sources). A chunk that
// compiles is dumped and loaded again; nothing is run.
#include "lua/lauxlib.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace qxlua;

namespace {
int Writer(lua_State*, const void* p, size_t sz, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
  return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 27) return 0;  // binary chunks have their own target
  lua_State* L = lua_open();
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=fuzz") == 0) {
    std::string dump;
    lua_dump(L, Writer, &dump);
    if (luaL_loadbuffer(L, dump.data(), dump.size(), "=dump") != 0) __builtin_trap();
  }
  lua_close(L);
  return 0;
}
