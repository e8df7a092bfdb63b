// Auxiliary library: the helpers of Lua 5.0's lauxlib plus wide-string
// arguments and wide string buffers.
#pragma once

#include "lua/lua.h"

#include <cstdio>

namespace qxlua {

struct luaL_reg {
  const char* name;
  lua_CFunction func;
};

void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup);
int luaL_getmetafield(lua_State* L, int obj, const char* e);
int luaL_callmeta(lua_State* L, int obj, const char* e);
int luaL_typerror(lua_State* L, int narg, const char* tname);
int luaL_argerror(lua_State* L, int numarg, const char* extramsg);
const char* luaL_checklstring(lua_State* L, int numArg, size_t* l);
const char* luaL_optlstring(lua_State* L, int numArg, const char* def, size_t* l);
lua_Number luaL_checknumber(lua_State* L, int numArg);
lua_Number luaL_optnumber(lua_State* L, int nArg, lua_Number def);
const lua_WChar* luaL_checklwstring(lua_State* L, int numArg, size_t* l);

void luaL_checkstack(lua_State* L, int sz, const char* msg);
void luaL_checktype(lua_State* L, int narg, int t);
void luaL_checkany(lua_State* L, int narg);

int luaL_newmetatable(lua_State* L, const char* tname);
void luaL_getmetatable(lua_State* L, const char* tname);
void* luaL_checkudata(lua_State* L, int ud, const char* tname);

void luaL_where(lua_State* L, int lvl);
int luaL_error(lua_State* L, const char* fmt, ...);

int luaL_findstring(const char* st, const char* const lst[]);

int luaL_ref(lua_State* L, int t);
void luaL_unref(lua_State* L, int t, int ref);

int luaL_getn(lua_State* L, int t);
void luaL_setn(lua_State* L, int t, int n);

// Loads a chunk from a file (chunk name "@" + file name). When a loader
// hook is set, the hook does the work (the framework routes it through its
// file layer); otherwise the file is read from disk.
typedef int (*luaL_LoadFileHook)(lua_State* L, const char* filename);
void luaL_setloadfilehook(luaL_LoadFileHook hook);
int luaL_loadfile(lua_State* L, const char* filename);
int luaL_loadbuffer(lua_State* L, const char* buff, size_t sz, const char* name);

constexpr int LUA_NOREF = -2;
constexpr int LUA_REFNIL = -1;

inline void luaL_argcheck(lua_State* L, bool cond, int numarg, const char* extramsg) {
  if (!cond) luaL_argerror(L, numarg, extramsg);
}
inline const char* luaL_checkstring(lua_State* L, int n) { return luaL_checklstring(L, n, nullptr); }
inline const char* luaL_optstring(lua_State* L, int n, const char* d) { return luaL_optlstring(L, n, d, nullptr); }
inline int luaL_checkint(lua_State* L, int n) { return lua_number2int(luaL_checknumber(L, n)); }
inline long luaL_checklong(lua_State* L, int n) { return static_cast<long>(lua_number2int64(luaL_checknumber(L, n))); }
inline int luaL_optint(lua_State* L, int n, int d) { return lua_number2int(luaL_optnumber(L, n, d)); }
inline long luaL_optlong(lua_State* L, int n, long d) {
  return static_cast<long>(lua_number2int64(luaL_optnumber(L, n, static_cast<lua_Number>(d))));
}

// String buffers. A wide buffer collects UTF-16 units (2 bytes each) and
// produces a wide string.
constexpr int LUAL_BUFFERSIZE = 512;

struct luaL_Buffer {
  char* p;  // current position in buffer
  int lvl;  // number of pieces on the stack
  int wide; // collects wide units
  lua_State* L;
  char buffer[LUAL_BUFFERSIZE];
};

char* luaL_prepbuffer(luaL_Buffer* B);
void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l);
void luaL_addstring(luaL_Buffer* B, const char* s);
void luaL_addvalue(luaL_Buffer* B);
void luaL_pushresult(luaL_Buffer* B);
void luaL_buffinit(lua_State* L, luaL_Buffer* B);
void luaL_wbuffinit(lua_State* L, luaL_Buffer* B);
void luaL_addlwstring(luaL_Buffer* B, const lua_WChar* s, size_t n);

inline void luaL_putchar(luaL_Buffer* B, char c) {
  if (B->p >= B->buffer + LUAL_BUFFERSIZE) luaL_prepbuffer(B);
  *B->p++ = c;
}
inline void luaL_addsize(luaL_Buffer* B, size_t n) { B->p += n; }

// Lua 5.0 compatibility helpers: load and run, reporting errors through
// the global _ALERT (or standard error) as lua_dofile did.
int lua_dofile(lua_State* L, const char* filename);
int lua_dostring(lua_State* L, const char* str);
int lua_dobuffer(lua_State* L, const char* buff, size_t sz, const char* n);

}  // namespace qxlua
