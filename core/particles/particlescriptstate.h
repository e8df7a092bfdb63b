#pragma once
// The script state a particle system runs its effect script in: a state of
// its own with the base, string, table and math libraries, errors reported
// through the global _ALERT ("Lua error: %s"), text chunks run the way the
// framework runs them everywhere (errors logged with "DoLuaString").

#include <cstddef>
#include <string>

namespace qxlua {
struct lua_State;
}

class TParticleScriptState {
 public:
  TParticleScriptState();
  ~TParticleScriptState();
  TParticleScriptState(const TParticleScriptState&) = delete;
  TParticleScriptState& operator=(const TParticleScriptState&) = delete;

  qxlua::lua_State* State() const { return state_; }

  // Runs a text chunk named by its own text; false after a parse or run
  // error, which is logged.
  bool DoLuaString(const char* text);
  // Loads and runs a chunk under the given name; errors go to _ALERT.
  bool RunChunk(const char* text, size_t size, const char* chunkName);
  // Compiles a script file through the framework's file layer and leaves
  // the chunk on the stack; on failure leaves nothing and gives the error.
  bool LoadFile(const std::string& name, std::string& error);
  // Calls the function below its arguments with _ALERT as the error
  // handler; the status of lua_pcall.
  int RunFunction(int nargs, int nresults);
  // Passes a message to the script's _ALERT.
  void Alert(const char* message);

 private:
  qxlua::lua_State* state_;
};

// The search path for text chunks, as the framework's scripts use it.
constexpr const char* kParticleTextSearchPath = "assets/?;?;../?;../../?";
