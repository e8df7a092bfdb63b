#include "lua/scriptmemory.h"

#include <cstddef>

#include "lua/state.h"

namespace qxlua {

// The state's blocks are aligned for any fundamental type, all the
// libraries ask for.
void* ScriptMemory::do_allocate(size_t bytes, size_t) {
  return luaM_realloc(L_, nullptr, 0, bytes ? bytes : 1);
}

void ScriptMemory::do_deallocate(void* p, size_t bytes, size_t) { luaM_realloc(L_, p, bytes ? bytes : 1, 0); }

}  // namespace qxlua
