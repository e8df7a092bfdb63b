// Global and per-thread state, call records and memory helpers.
#pragma once

#include "lua/object.h"

#include <climits>

namespace qxlua {

// Metamethod events of Lua 5.0. The first five are cached as absent in
// Table::flags.
enum TMS {
  TM_INDEX, TM_NEWINDEX, TM_GC, TM_MODE, TM_EQ,
  TM_ADD, TM_SUB, TM_MUL, TM_DIV, TM_POW, TM_UNM, TM_LT, TM_LE, TM_CONCAT, TM_CALL,
  TM_N
};

constexpr int BASIC_CI_SIZE = 8;
constexpr int BASIC_STACK_SIZE = 2 * LUA_MINSTACK;
constexpr int EXTRA_STACK = 5;
constexpr int LUA_MAXCALLS = 4096;       // script call depth
constexpr int LUA_MAXCCALLS = 200;       // native nesting (parser, metamethods, API calls)
constexpr int LUA_MAXSTACKSLOTS = 1000000;  // hard ceiling of one thread's stack
constexpr int LUA_CHECKSTACK_LIMIT = 2048;   // lua_checkstack's ceiling

struct CallInfo {
  TValue* base;   // first argument / register 0
  TValue* func;
  TValue* top;    // top for this function
  const Instruction* savedpc;
  int nresults;   // expected results, or LUA_MULTRET
  int tailcalls;
  bool isLua;
};

struct stringtable {
  TString** hash;
  uint32_t nuse;
  uint32_t size;
};

struct global_State {
  stringtable strt;
  lua_Alloc frealloc;
  void* ud;
  GCObject* rootgc;     // every collectable object except strings and userdata
  GCObject* rootudata;  // userdata, apart so the finaliser search walks only them
  GCObject* tmudata;    // userdata waiting for their finaliser
  GCObject* gray;       // mark stack
  GCObject* weak;       // weak tables met during marking
  char* buff;           // scratch buffer for concatenation
  size_t buffsize;
  size_t GCthreshold;
  size_t nblocks;       // bytes in use
  size_t watchgrowth;   // bytes grown since the allocation watch was last asked
  lua_AllocWatch allocwatch;
  TString* stopmsg;     // what a stop by the allocation watch raises
  TValue registry;
  lua_State* mainthread;
  Table* defaultmeta;   // the empty table that is its own metatable
  TValue typemeta[LUA_TTYPEMETA_MAX + 1];
  TString* tmname[TM_N];
  TString* memerrmsg;   // made at open: reporting a memory error must not allocate
  TString* errerrmsg;
  TString* nname;      // "n", the size field of Lua 5.0 tables
  TString* metatablename;  // "__metatable", asked by every setmetatable
  lua_CFunction panic;
  bool gcrunning;       // a collection is in progress
  int nresumes;         // nested lua_resume calls (they share the native stack)
  bool interrupted;     // lua_setinterrupted: script-level catches pass errors on
  // The table whose leading run t[1..seqlen] was last counted non-nil, so
  // the append idiom t[getn(t) + 1] = v does not count from 1 every time. A
  // nil stored into that table, a weak-table clearing or its freeing drop it.
  Table* seqtable;
  int seqlen;
  int nextnode;  // node index of the key the last `next` step returned
};

// The count a thread starts from when no count hook is set.
constexpr int kNoCountHook = INT_MAX;

struct lua_longjmp;

struct lua_State : GCObject {
  uint8_t status;  // 0 or LUA_YIELD_STATUS
  TValue* top;
  TValue* base;
  global_State* g;
  CallInfo* ci;
  TValue* stack_last;  // last usable slot (EXTRA_STACK slots follow)
  TValue* stack;
  CallInfo* end_ci;
  CallInfo* base_ci;
  int stacksize;
  int size_ci;
  unsigned short nCcalls;
  unsigned short baseCcalls;  // nCcalls when resumed (yield boundary)
  UpVal* openupval;
  GCObject* gclist;
  TValue gt;          // globals table
  ptrdiff_t errfunc;  // stack offset of the current error handler
  int nprotected;     // active protected calls and resumes on this thread
  lua_Hook hook;      // the count hook (lua_sethook)
  int hookmask;
  int basehookcount;
  // Instructions left until the hook runs. It counts down also without a
  // count hook (from kNoCountHook), so the interpreter tests one thing.
  int hookcount;
  bool allowhook;     // false while the hook itself runs
};

constexpr uint8_t LUA_YIELD_STATUS = 1;

inline global_State* G(lua_State* L) { return L->g; }
inline TValue* registry(lua_State* L) { return &G(L)->registry; }
inline bool ci_isLua(const CallInfo* ci) { return ci->isLua; }

// Errors travel as this exception; the error object is on top of the stack.
struct LuaError {
  int status;
};

// Memory.
void* luaM_realloc(lua_State* L, void* block, size_t oldsize, size_t size);
[[noreturn]] void luaM_toobig(lua_State* L);
template <typename T>
T* luaM_newvector(lua_State* L, size_t n) {
  if (n >= (size_t(0xFFFFFFFD) / sizeof(T))) luaM_toobig(L);
  return static_cast<T*>(luaM_realloc(L, nullptr, 0, n * sizeof(T)));
}
template <typename T>
void luaM_reallocvector(lua_State* L, T*& v, size_t oldn, size_t n) {
  if (n >= (size_t(0xFFFFFFFD) / sizeof(T))) luaM_toobig(L);
  v = static_cast<T*>(luaM_realloc(L, v, oldn * sizeof(T), n * sizeof(T)));
}
template <typename T>
void luaM_freearray(lua_State* L, T* v, size_t n) {
  luaM_realloc(L, v, n * sizeof(T), 0);
}
// Grows a vector by doubling; errors with "<what> overflow" past limit.
template <typename T>
void luaM_growvector(lua_State* L, T*& v, int nelems, int& size, int limit, const char* what);
[[noreturn]] void luaM_overflow(lua_State* L, const char* what, int limit);

template <typename T>
void luaM_growvector(lua_State* L, T*& v, int nelems, int& size, int limit, const char* what) {
  if (nelems + 1 <= size) return;
  int newsize;
  if (size >= limit / 2) {
    if (size >= limit) luaM_overflow(L, what, limit);
    newsize = limit;
  } else {
    newsize = size * 2;
    if (newsize < 4) newsize = 4;
  }
  luaM_reallocvector(L, v, size_t(size), size_t(newsize));
  size = newsize;
}

// Stack.
void luaD_reallocstack(lua_State* L, int newsize);
void luaD_growstack(lua_State* L, int n);
inline void luaD_checkstack(lua_State* L, int n) {
  if ((char*)L->stack_last - (char*)L->top <= (ptrdiff_t)(n * sizeof(TValue))) luaD_growstack(L, n);
}
// Makes room for one push: grows by a slot when the top reached the end.
inline void api_incr_top(lua_State* L) {
  L->top++;
  if (L->top >= L->stack_last) luaD_growstack(L, 1);
}
inline ptrdiff_t savestack(lua_State* L, TValue* p) { return (char*)p - (char*)L->stack; }
inline TValue* restorestack(lua_State* L, ptrdiff_t n) { return (TValue*)((char*)L->stack + n); }

lua_State* luaE_newthread(lua_State* L);
void luaE_freethread(lua_State* L, lua_State* L1);

}  // namespace qxlua
