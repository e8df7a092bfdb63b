// A state's memory as a C++ memory resource. The libraries build their
// results in strings and vectors made with it, so those count against the
// memory ceiling and their growth is watched like the state's own objects
// (lua_setmemoryceiling, lua_setallocwatch); a refusal is the script's error.
#pragma once

#include <memory_resource>

#include "lua/lua.h"

namespace qxlua {

class ScriptMemory final : public std::pmr::memory_resource {
 public:
  explicit ScriptMemory(lua_State* L) : L_(L) {}

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* p, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  lua_State* L_;
};

}  // namespace qxlua
