// Fuzz target: the binary chunk loader and its verifier. Loaded chunks are
// not run (a verified chunk may still loop forever).
#include "lua/lauxlib.h"

#include <cstddef>
#include <cstdint>

using namespace qxlua;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = lua_open();
  luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=fuzz");
  lua_close(L);
  return 0;
}
