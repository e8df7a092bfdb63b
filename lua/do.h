// Calls, returns, protected execution, errors and coroutines.
#pragma once

#include "lua/state.h"

namespace qxlua {

enum { PCRLUA, PCRC, PCRYIELD };

typedef void (*Pfunc)(lua_State* L, void* ud);

// Moves the results into place and leaves the frame (inline: every return).
inline void luaD_poscall(lua_State* L, int wanted, TValue* firstResult) {
  TValue* res = L->ci->func;
  L->ci--;
  L->base = L->ci->base;
  while (wanted != 0 && firstResult < L->top) {
    setobj(res++, firstResult++);
    wanted--;
  }
  while (wanted-- > 0) setnilvalue(res++);
  L->top = res;
}
int luaD_precall(lua_State* L, TValue* func, int nresults);
// Whether a native function can be entered without growing the stack or
// the call-info array (luaD_precall grows them).
inline bool luaD_roomforC(lua_State* L) {
  return (char*)L->stack_last - (char*)L->top > (ptrdiff_t)(LUA_MINSTACK * sizeof(TValue)) && L->ci != L->end_ci &&
         L->ci - L->base_ci + 1 != LUA_MAXCALLS;
}
// Runs the native function at func in a frame of its own, where there is
// room for one: PCRC, or PCRYIELD when the function yielded.
inline int luaD_precallC(lua_State* L, TValue* func, int nresults) {
  CallInfo* ci = ++L->ci;
  ci->func = func;
  L->base = ci->base = func + 1;
  ci->top = L->top + LUA_MINSTACK;
  ci->savedpc = nullptr;
  ci->tailcalls = 0;
  ci->nresults = nresults;
  ci->isLua = false;
  const int n = (*clvalue(func)->f)(L);
  if (n < 0) return PCRYIELD;
  luaD_poscall(L, nresults, L->top - n);
  return PCRC;
}
void luaD_call(lua_State* L, TValue* func, int nResults);
// Runs the thread's hook for an event (nothing without one, or inside it).
void luaD_callhook(lua_State* L, int event);
int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t oldtop, ptrdiff_t ef);
int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud);
[[noreturn]] void luaD_throw(lua_State* L, int errcode);
void luaD_seterrorobj(lua_State* L, int errcode, TValue* oldtop);
inline int ci_index(lua_State* L, CallInfo* ci) { return int(ci - L->base_ci); }

}  // namespace qxlua
