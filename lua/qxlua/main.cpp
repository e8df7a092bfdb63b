// qxlua: runs a script of the dialect from the command line.
//   qxlua [-e chunk]... [script [args]]
// The script's arguments are in the global table `arg` (arg[0] is the
// script, arg.n the count). Errors go to standard error; the exit status
// is 1 after an error.
#include "lua/chunkfile.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"

#include <cstdio>
#include <cstring>

using namespace qxlua;

namespace {

int OpenLibraries(lua_State* L) {
  const lua_CFunction openers[] = {luaopen_base, luaopen_table, luaopen_string, luaopen_math};
  for (lua_CFunction open : openers) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  return 0;
}

bool Report(lua_State* L, int status) {
  if (status == 0) return true;
  const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error object is not a string)";
  std::fflush(stdout);
  std::fprintf(stderr, "qxlua: %s\n", msg);
  std::fflush(stderr);
  lua_pop(L, 1);
  return false;
}

bool Run(lua_State* L, int status) {
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  return Report(L, status);
}

// Script files are read as the framework reads them: text mode with CR LF
// as LF unless the first byte marks a binary chunk or a UTF-16 source.
int LoadFromDisk(lua_State* L, const char* filename) { return LoadChunkFile(L, filename, DiskChunkFileOps()); }

void Usage() {
  std::fprintf(stderr, "usage: qxlua [-e chunk]... [script [args]]\n");
}

}  // namespace

int main(int argc, char** argv) {
  luaL_setloadfilehook(LoadFromDisk);
  lua_State* L = lua_open();
  if (!L) {
    std::fprintf(stderr, "qxlua: cannot create state: not enough memory\n");
    return 1;
  }
  bool ok = Report(L, lua_cpcall(L, OpenLibraries, nullptr));
  int i = 1;
  for (; ok && i < argc; i++) {
    if (std::strcmp(argv[i], "-e") == 0) {
      if (++i >= argc) {
        Usage();
        ok = false;
        break;
      }
      ok = Run(L, luaL_loadbuffer(L, argv[i], std::strlen(argv[i]), "=(command line)"));
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      Usage();
      ok = false;
    } else {
      break;
    }
  }
  if (ok && i < argc) {
    lua_newtable(L);
    for (int k = i; k < argc; k++) {
      lua_pushstring(L, argv[k]);
      lua_rawseti(L, -2, k - i);
    }
    lua_pushliteral(L, "n");
    lua_pushnumber(L, argc - i - 1);
    lua_rawset(L, -3);
    lua_setglobal(L, "arg");
    ok = Run(L, luaL_loadfile(L, argv[i]));
  }
  std::fflush(stdout);
  lua_close(L);
  return ok ? 0 : 1;
}
