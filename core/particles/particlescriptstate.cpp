/*
 * Owns one Lua state for particle scripts. The constructor opens the base, table, string and math
 * libraries and registers _ALERT and a DebugOut that does nothing, all inside a protected call;
 * the destructor closes the state. RunFunction calls the function that sits below its arguments,
 * with _ALERT as the error handler. RunChunk and DoLuaString load source text through it and put
 * the stack back to the height it had on entry. LoadFile loads through the framework's file layer.
 */
#include "core/particles/particlescriptstate.h"

#include <cstring>

#include "core/files/file.h"
#include "core/files/log.h"
#include "lua/chunkfile.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"

using namespace qxlua;

namespace {

int Alert(lua_State* L) {
  // lua_tostring gives null for values that are neither strings nor numbers, hence the
  // placeholder.
  const char* text = lua_tostring(L, -1);
  LogPrintf("Lua error: %s", text ? text : "(no message)");
  // As the error handler of a protected call the message stays the result.
  return lua_gettop(L) > 0 ? 1 : 0;
}

int DebugOut(lua_State*) { return 0; }

// Runs under lua_cpcall, so an error while opening a library is caught and logged by the
// constructor instead of escaping.
int OpenLibraries(lua_State* L) {
  const lua_CFunction openers[] = {luaopen_base, luaopen_table, luaopen_string, luaopen_math};
  for (lua_CFunction open : openers) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  lua_register(L, "_ALERT", Alert);
  lua_register(L, "DebugOut", DebugOut);
  return 0;
}

// Script files are read through the framework's file layer (folders,
// packs, memory files), in text mode unless the chunk is precompiled.
void* OpenFile(void*, const char* name, int mode, std::string* error) {
  // Mode 1 opens the file as text; any other mode opens it as binary.
  TFile* file = FileOpen(name, mode == 1 ? kFileReadText : kFileReadBinary);
  if (!file && error) *error = "cannot open file";
  return file;
}
size_t ReadFile(void*, void* file, char* buffer, size_t n, std::string*) {
  const int32_t got = FileRead(static_cast<TFile*>(file), buffer, int32_t(n));
  // A read error is treated as the end of the input.
  return got > 0 ? size_t(got) : 0;
}
void CloseFile(void*, void* file) { FileClose(static_cast<TFile*>(file)); }

const ChunkFileOps kFrameworkFiles = {OpenFile, ReadFile, CloseFile, nullptr};

void SetSearchPath(lua_State* L, const char* path) {
  lua_pushstring(L, path);
  lua_setglobal(L, "LUA_PATH");
}

}  // namespace

TParticleScriptState::TParticleScriptState() : state_(lua_open()) {
  if (state_ && lua_cpcall(state_, OpenLibraries, nullptr) != 0) {
    LogPrintf("ERROR: particle script libraries failed to open");
    lua_settop(state_, 0);
  }
}

TParticleScriptState::~TParticleScriptState() {
  if (state_) lua_close(state_);
}

int TParticleScriptState::RunFunction(int nargs, int nresults) {
  lua_State* L = state_;
  // The handler goes beneath the function and its arguments because lua_pcall takes the handler's
  // stack index. It is removed afterwards so the caller sees only the results or the error
  // message.
  const int base = lua_gettop(L) - nargs;
  lua_getglobal(L, "_ALERT");
  lua_insert(L, base);
  const int status = lua_pcall(L, nargs, nresults, base);
  lua_remove(L, base);
  return status;
}

void TParticleScriptState::Alert(const char* message) {
  lua_State* L = state_;
  const int top = lua_gettop(L);
  lua_getglobal(L, "_ALERT");
  // Falls back to the log when a script has replaced _ALERT with something that is not a function.
  if (lua_isfunction(L, -1)) {
    lua_pushstring(L, message);
    lua_pcall(L, 1, 0, 0);
  } else {
    LogPrintf("Lua error: %s", message);
  }
  lua_settop(L, top);
}

bool TParticleScriptState::RunChunk(const char* text, size_t size, const char* chunkName) {
  lua_State* L = state_;
  if (!L) return false;
  const int top = lua_gettop(L);
  bool ok = false;
  if (luaL_loadbuffer(L, text, size, chunkName) != 0) {
    Alert(lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)");
  } else {
    ok = RunFunction(0, 0) == 0;
  }
  lua_settop(L, top);
  return ok;
}

bool TParticleScriptState::DoLuaString(const char* text) {
  lua_State* L = state_;
  if (!L || !text) return false;
  const int top = lua_gettop(L);
  SetSearchPath(L, kParticleTextSearchPath);
  const char* phase = nullptr;
  // The text itself is used as the chunk name, so error messages point to the script text.
  if (luaL_loadbuffer(L, text, std::strlen(text), text) != 0) {
    phase = "parsing";
  } else if (RunFunction(0, 1) != 0) {
    phase = "running";
  }
  // Only string or number errors are formatted, for example as "Lua Error: <msg>\n\twhen running".
  // The message is then logged and passed to a LuaErrorMessage defined by a script, if there is
  // one.
  if (phase && (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)) {
    const char* message = lua_tostring(L, -1);
    lua_pushfstring(L, "Lua Error: %s\n\twhen %s", message, phase);
    const char* formatted = lua_tostring(L, -1);
    LogPrintf("DoLuaString %s %s", formatted, text);
    lua_getglobal(L, "LuaErrorMessage");
    if (!lua_isnil(L, -1)) {
      lua_pushvalue(L, -2);
      lua_pcall(L, 1, 0, 0);
    }
  }
  lua_settop(L, top);
  return phase == nullptr;
}

bool TParticleScriptState::LoadFile(const std::string& name, std::string& error) {
  lua_State* L = state_;
  if (!L) return false;
  if (LoadChunkFile(L, name.c_str(), kFrameworkFiles) != 0) {
    // Takes the message from the stack, or builds one from the file name, and then pops it.
    error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load " + name;
    lua_pop(L, 1);
    return false;
  }
  return true;
}
