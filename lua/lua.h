// The script engine's public interface: the Lua 5.0 API with this dialect's
// wide strings, per-type metatables, boxed pointers and allocator hook.
// Everything lives in namespace qxlua so no system Lua can ever be mixed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdarg>

namespace qxlua {

#define LUA_VERSION "Lua 5.0.2"
#define LUA_SIGNATURE "\033Lua"

// Option for multiple returns in lua_call / lua_pcall.
constexpr int LUA_MULTRET = -1;

// Pseudo-indices.
constexpr int LUA_REGISTRYINDEX = -10000;
constexpr int LUA_GLOBALSINDEX = -10001;
inline constexpr int lua_upvalueindex(int i) { return LUA_GLOBALSINDEX - i; }

// Error codes of lua_pcall, lua_load and lua_resume.
constexpr int LUA_ERRRUN = 1;
constexpr int LUA_ERRFILE = 2;
constexpr int LUA_ERRSYNTAX = 3;
constexpr int LUA_ERRMEM = 4;
constexpr int LUA_ERRERR = 5;

struct lua_State;

typedef double lua_Number;
typedef char16_t lua_WChar;  // one UTF-16 unit of a wide string

typedef int (*lua_CFunction)(lua_State* L);
typedef const char* (*lua_Chunkreader)(lua_State* L, void* ud, size_t* sz);
typedef int (*lua_Chunkwriter)(lua_State* L, const void* p, size_t sz, void* ud);

// Allocator contract: (user data, block, old size, new size); new size 0
// frees and returns null; null for a non-zero size is a memory error.
typedef void* (*lua_Alloc)(void* ud, void* block, size_t osize, size_t nsize);
// Process-wide default copied into each new state by lua_open.
void lua_setdefaultalloc(lua_Alloc f, void* ud);
lua_Alloc lua_getdefaultalloc(void** ud);

// Basic types.
constexpr int LUA_TNONE = -1;
constexpr int LUA_TNIL = 0;
constexpr int LUA_TBOOLEAN = 1;
constexpr int LUA_TLIGHTUSERDATA = 2;
constexpr int LUA_TNUMBER = 3;
constexpr int LUA_TSTRING = 4;
constexpr int LUA_TTABLE = 5;
constexpr int LUA_TFUNCTION = 6;
constexpr int LUA_TUSERDATA = 7;
constexpr int LUA_TTHREAD = 8;
constexpr int LUA_TWSTRING = 9;
constexpr int LUA_NUMTAGS = 10;  // tags that own a per-type metatable slot: 0..10
constexpr int LUA_TTYPEMETA_MAX = 10;

// Minimum stack slots available to a native function.
constexpr int LUA_MINSTACK = 20;

// State manipulation.
lua_State* lua_open(void);
void lua_close(lua_State* L);
lua_State* lua_newthread(lua_State* L);
lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf);

// Basic stack manipulation.
int lua_gettop(lua_State* L);
void lua_settop(lua_State* L, int idx);
void lua_pushvalue(lua_State* L, int idx);
void lua_remove(lua_State* L, int idx);
void lua_insert(lua_State* L, int idx);
void lua_replace(lua_State* L, int idx);
int lua_checkstack(lua_State* L, int sz);
void lua_xmove(lua_State* from, lua_State* to, int n);

// Access functions (stack -> C).
int lua_isnumber(lua_State* L, int idx);
int lua_isstring(lua_State* L, int idx);  // numbers, strings and wide strings
int lua_iscfunction(lua_State* L, int idx);
int lua_isuserdata(lua_State* L, int idx);
int lua_type(lua_State* L, int idx);
const char* lua_typename(lua_State* L, int tp);

int lua_equal(lua_State* L, int idx1, int idx2);
int lua_rawequal(lua_State* L, int idx1, int idx2);
int lua_lessthan(lua_State* L, int idx1, int idx2);

lua_Number lua_tonumber(lua_State* L, int idx);
int lua_toboolean(lua_State* L, int idx);
const char* lua_tostring(lua_State* L, int idx);  // null for wide strings
size_t lua_strlen(lua_State* L, int idx);         // units for wide strings
lua_CFunction lua_tocfunction(lua_State* L, int idx);
void* lua_touserdata(lua_State* L, int idx);
lua_State* lua_tothread(lua_State* L, int idx);
const void* lua_topointer(lua_State* L, int idx);

// Push functions (C -> stack). Each grows the stack when needed.
void lua_pushnil(lua_State* L);
void lua_pushnumber(lua_State* L, lua_Number n);
void lua_pushlstring(lua_State* L, const char* s, size_t l);
void lua_pushstring(lua_State* L, const char* s);
const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* lua_pushfstring(lua_State* L, const char* fmt, ...);
void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n);
void lua_pushboolean(lua_State* L, int b);
void lua_pushlightuserdata(lua_State* L, void* p);

// Get functions (Lua -> stack).
void lua_gettable(lua_State* L, int idx);
void lua_rawget(lua_State* L, int idx);
void lua_rawgeti(lua_State* L, int idx, int n);
void lua_newtable(lua_State* L);
void* lua_newuserdata(lua_State* L, size_t sz);
int lua_getmetatable(lua_State* L, int objindex);
void lua_getfenv(lua_State* L, int idx);

// Set functions (stack -> Lua).
void lua_settable(lua_State* L, int idx);
void lua_rawset(lua_State* L, int idx);
void lua_rawseti(lua_State* L, int idx, int n);
int lua_setmetatable(lua_State* L, int objindex);
int lua_setfenv(lua_State* L, int idx);

// Load and call.
void lua_call(lua_State* L, int nargs, int nresults);
int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc);
int lua_cpcall(lua_State* L, lua_CFunction func, void* ud);
int lua_load(lua_State* L, lua_Chunkreader reader, void* dt, const char* chunkname);
int lua_dump(lua_State* L, lua_Chunkwriter writer, void* data);

// Coroutines.
int lua_yield(lua_State* L, int nresults);
int lua_resume(lua_State* L, int narg);

// Garbage collection (sizes in kilobytes).
int lua_getgcthreshold(lua_State* L);
int lua_getgccount(lua_State* L);
void lua_setgcthreshold(lua_State* L, int newthreshold);

// Memory ceiling, process-wide: the bytes each state may hold (0: none, the
// default). Every allocation of a state passes one place, where growth past
// the ceiling fails with the memory error ("not enough memory") and the
// next safe point collects. Only allocations under a protected call are
// refused: nothing could catch the error elsewhere.
void lua_setmemoryceiling(size_t bytes);
size_t lua_getmemoryceiling(void);

// The allocation watch of a state, asked from that same place: after every
// LUA_WATCHSTRIDE bytes the state grew by (LUA_WATCHGROWTH), whether the
// host is ending the script; a non-zero answer marks the state interrupted
// (lua_setinterrupted) and raises `stopmessage` (kept by the state). It is
// also told of each allocation the ceiling refuses (LUA_WATCHREFUSED, with
// the bytes asked; its answer is ignored). It runs inside an allocation:
// it must not use the state's stack, strings or API beyond
// lua_setinterrupted. Threads share their state's watch; null removes it.
constexpr size_t LUA_WATCHSTRIDE = size_t(1) << 20;
constexpr int LUA_WATCHGROWTH = 0;
constexpr int LUA_WATCHREFUSED = 1;
typedef int (*lua_AllocWatch)(lua_State* L, int event, size_t bytes);
void lua_setallocwatch(lua_State* L, lua_AllocWatch watch, const char* stopmessage);

// Miscellaneous.
const char* lua_version(void);
int lua_error(lua_State* L);  // never returns
int lua_next(lua_State* L, int idx);
void lua_concat(lua_State* L, int n);

// Dialect additions.
void lua_pushlwstring(lua_State* L, const lua_WChar* s, size_t n);
void lua_pushwstring(lua_State* L, const lua_WChar* s);  // null pushes nil
const lua_WChar* lua_towstring(lua_State* L, int idx);   // converts numbers in place
void lua_pushboxedpointer(lua_State* L, void* p);
int lua_tablesize(lua_State* L, int idx);
int lua_leadingcount(lua_State* L, int idx);  // non-nil t[1], t[2], ... before the first nil
// luaL_getn and luaL_setn on a table, with the sizes table at registry
// slot `sizesref`: the size, or -1 when idx is not a table; setn returns
// false when it must fall back (no table, or no sizes table yet).
int lua_tablegetn(lua_State* L, int idx, int sizesref);
bool lua_tablesetn(lua_State* L, int idx, int sizesref, int n);
void lua_pushtypemetatable(lua_State* L, int tag);
void lua_settypemetatable(lua_State* L, int tag);

// Defined conversions of numbers to integers: NaN, infinities and values out
// of range give the "integer indefinite" (the lowest value of the type).
int64_t lua_number2int64(lua_Number n);
int32_t lua_number2int(lua_Number n);
uint32_t lua_number2uint32(lua_Number n);  // low 32 bits of the 64-bit conversion

// Convenience (the macros of Lua 5.0's header, as inline functions).
inline void lua_boxpointer(lua_State* L, void* u) {
  *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = u;
}
inline void* lua_unboxpointer(lua_State* L, int i) { return *static_cast<void**>(lua_touserdata(L, i)); }
inline void lua_pop(lua_State* L, int n) { lua_settop(L, -(n)-1); }
inline void lua_pushcfunction(lua_State* L, lua_CFunction f) { lua_pushcclosure(L, f, 0); }
inline void lua_register(lua_State* L, const char* n, lua_CFunction f) {
  lua_pushstring(L, n);
  lua_pushcfunction(L, f);
  lua_settable(L, LUA_GLOBALSINDEX);
}
inline bool lua_isfunction(lua_State* L, int n) { return lua_type(L, n) == LUA_TFUNCTION; }
inline bool lua_istable(lua_State* L, int n) { return lua_type(L, n) == LUA_TTABLE; }
inline bool lua_islightuserdata(lua_State* L, int n) { return lua_type(L, n) == LUA_TLIGHTUSERDATA; }
inline bool lua_isnil(lua_State* L, int n) { return lua_type(L, n) == LUA_TNIL; }
inline bool lua_isboolean(lua_State* L, int n) { return lua_type(L, n) == LUA_TBOOLEAN; }
inline bool lua_isnone(lua_State* L, int n) { return lua_type(L, n) == LUA_TNONE; }
inline bool lua_isnoneornil(lua_State* L, int n) { return lua_type(L, n) <= 0; }
inline bool lua_iswstring(lua_State* L, int n) { return lua_type(L, n) == LUA_TWSTRING; }
#define lua_pushliteral(L, s) ::qxlua::lua_pushlstring(L, "" s, (sizeof(s) / sizeof(char)) - 1)
inline void lua_getregistry(lua_State* L) { lua_pushvalue(L, LUA_REGISTRYINDEX); }
inline void lua_getglobal(lua_State* L, const char* s) {
  lua_pushstring(L, s);
  lua_gettable(L, LUA_GLOBALSINDEX);
}
inline void lua_setglobal(lua_State* L, const char* s) {
  lua_pushstring(L, s);
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
}

// Debug interface (the subset that error messages and the libraries use).
constexpr int LUA_IDSIZE = 60;
struct lua_Debug {
  int event;
  const char* name;       // (n)
  const char* namewhat;   // (n) "global", "local", "field", "method", "upvalue" or ""
  const char* what;       // (S) "Lua", "C", "main", "tail"
  const char* source;     // (S)
  int currentline;        // (l)
  int nups;               // (u)
  int linedefined;        // (S)
  char short_src[LUA_IDSIZE];  // (S)
  int i_ci;  // active function (private)
};
int lua_getstack(lua_State* L, int level, lua_Debug* ar);
int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar);

// Hooks: only the count event exists. The hook runs every `count` VM
// instructions of the thread (mask LUA_MASKCOUNT); it may raise an error.
// Threads made later take their creator's hook, as in Lua 5.0.
constexpr int LUA_HOOKCOUNT = 3;
constexpr int LUA_MASKCOUNT = 1 << LUA_HOOKCOUNT;
typedef void (*lua_Hook)(lua_State* L, lua_Debug* ar);
int lua_sethook(lua_State* L, lua_Hook func, int mask, int count);
lua_Hook lua_gethook(lua_State* L);
int lua_gethookmask(lua_State* L);
int lua_gethookcount(lua_State* L);
// Counts work a library function does without running instructions (a long
// pattern match) as `count` instructions, so the count hook still comes.
void lua_chargehook(lua_State* L, int count);

// While a state is marked interrupted (the host is ending it), errors pass
// through the script's own pcall, xpcall and coroutine.resume, so that no
// script can catch its way around the end; the host's lua_pcall still returns.
void lua_setinterrupted(lua_State* L, int interrupted);
int lua_isinterrupted(lua_State* L);

}  // namespace qxlua
