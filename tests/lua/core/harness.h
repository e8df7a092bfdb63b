// A state with a minimal helper library for engine tests (the standard
// libraries live elsewhere): print into a buffer, pcall, error, metatables,
// next, coroutines, collection, userdata, dump and loadstring.
#pragma once

#include "lua/lauxlib.h"
#include "lua/lua.h"

#include <string>

namespace qxtest {

using namespace qxlua;

class ScriptState {
 public:
  ScriptState();
  ~ScriptState();
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;

  // Runs a chunk; returns what it printed, or "ERROR: <message>" appended.
  std::string Run(const std::string& source, const char* name = "=test");
  lua_State* L() const { return L_; }

 private:
  lua_State* L_;
};

std::string DumpFunctionAtTop(lua_State* L);

}  // namespace qxtest
