/*
 * Manages a thread's value stack and call-info array, and the call path through them. luaD_precall
 * builds a frame for a Lua function, with arguments adjusted and slots nil-filled up to
 * maxstacksize, or hands a native function to luaD_precallC; luaD_call then runs Lua frames with
 * luaV_execute. Growing the stack or the call-info array reallocates them, so callers keep stack
 * positions as offsets (savestack/restorestack) across any step that may grow them, and
 * correctstack rebases the pointers the thread holds. Errors travel as LuaError exceptions caught
 * by luaD_rawrunprotected, and luaD_pcall unwinds frames, upvalues and counters to where they were
 * before the call.
 */
#include "lua/do.h"

#include <exception>

#include "lua/debug.h"
#include "lua/function.h"
#include "lua/gc.h"
#include "lua/string.h"
#include "lua/table.h"
#include "lua/tm.h"
#include "lua/vm.h"

#include <cstdlib>
#include <new>

namespace qxlua {

namespace {

// After the stack block has moved, rebases each pointer the thread keeps into it: top, each open
// upvalue's slot, and func, base and top of every frame from base_ci up to ci. A top 10 slots past
// the old block lands 10 slots past the new one; base is then reread from the current frame.
void correctstack(lua_State* L, TValue* oldstack) {
  L->top = (L->top - oldstack) + L->stack;
  for (UpVal* up = L->openupval; up; up = up->opennext) up->v = (up->v - oldstack) + L->stack;
  for (CallInfo* ci = L->base_ci; ci <= L->ci; ci++) {
    ci->top = (ci->top - oldstack) + L->stack;
    ci->base = (ci->base - oldstack) + L->stack;
    ci->func = (ci->func - oldstack) + L->stack;
  }
  L->base = L->ci->base;
}

// Doubles the call-info array, capped at LUA_MAXCALLS + 16 so the frames past LUA_MAXCALLS can run
// the code that reports the overflow. Reaching the cap while already there throws LUA_ERRERR. The
// current frame is held as an index because the array may move.
void growCI(lua_State* L) {
  if (L->size_ci >= LUA_MAXCALLS + 16) luaD_throw(L, LUA_ERRERR);
  int idx = int(L->ci - L->base_ci);
  int newsize = L->size_ci * 2;
  if (newsize > LUA_MAXCALLS + 16) newsize = LUA_MAXCALLS + 16;  // extra frames to report overflow
  luaM_reallocvector(L, L->base_ci, size_t(L->size_ci), size_t(newsize));
  L->size_ci = newsize;
  L->ci = L->base_ci + idx;
  L->end_ci = L->base_ci + newsize - 1;
}

// Makes room for one more frame, or raises the overflow.
inline void ci_room(lua_State* L) {
  // ci - base_ci + 1 is the number of frames in use; raising at exactly LUA_MAXCALLS makes
  // overflow an ordinary run-time error and leaves the spare frames for its handling.
  if (L->ci - L->base_ci + 1 == LUA_MAXCALLS) luaG_runerror(L, "stack overflow");
  if (L->ci == L->end_ci) growCI(L);
}

inline CallInfo* next_ci(lua_State* L) {
  ci_room(L);
  return ++L->ci;
}

// Collects the extra arguments of a vararg function into the table `arg`
// (with field n) placed right after the fixed parameters.
void adjust_varargs(lua_State* L, int nfixargs, TValue* base) {
  // actual counts the arguments above base. Missing fixed parameters are padded with nil first:
  // with 2 fixed and 1 passed, one nil is pushed and nvar is 0.
  int actual = int(L->top - base);
  if (actual < nfixargs) {
    luaD_checkstack(L, nfixargs - actual);
    for (; actual < nfixargs; ++actual) setnilvalue(L->top++);
  }
  int nvar = actual - nfixargs;
  // The table gets nvar array slots and one hash slot for n. With 2 fixed and 5 passed, nvar is 3:
  // arg[1..3] come from the last three slots and n is 3.
  Table* htab = luaH_new(L, nvar, 1);
  for (int i = 0; i < nvar; i++) setobj(luaH_setnum(L, htab, i + 1), L->top - nvar + i);
  TValue nname;
  setsvalue(&nname, luaS_newlstr(L, "n", 1));
  setnvalue(luaH_set(L, htab, &nname), lua_Number(nvar));
  // The extra arguments are popped and the table takes the first of their slots, right after the
  // fixed parameters.
  L->top -= nvar;
  sethvalue(L->top, htab);
  L->top++;
}

// Replaces a called non-function by its call metamethod, raising a "call" type error when that is
// not a function. Values from func up to top shift up one slot so the original object becomes the
// handler's first argument. The handler is copied to tmv and func kept as an offset because
// luaD_checkstack may reallocate the stack.
TValue* tryfuncTM(lua_State* L, TValue* func) {
  const TValue* tm = luaT_gettmbyobj(L, func, TM_CALL);
  ptrdiff_t funcr = savestack(L, func);
  if (!ttisfunction(tm)) luaG_typeerror(L, func, "call");
  TValue tmv = *tm;
  luaD_checkstack(L, 1);
  func = restorestack(L, funcr);
  for (TValue* p = L->top; p > func; p--) setobj(p, p - 1);
  L->top++;
  setobj(func, &tmv);
  return func;
}

}  // namespace

// newsize is the usable size; the block gets one slot plus EXTRA_STACK more past stack_last, and
// every new slot starts as nil.
void luaD_reallocstack(lua_State* L, int newsize) {
  TValue* oldstack = L->stack;
  int realsize = newsize + 1 + EXTRA_STACK;
  luaM_reallocvector(L, L->stack, size_t(L->stacksize), size_t(realsize));
  for (int i = L->stacksize; i < realsize; i++) setnilvalue(L->stack + i);
  L->stacksize = realsize;
  L->stack_last = L->stack + newsize;
  correctstack(L, oldstack);
}

// cur is the usable size without the extra slots. Under LUA_MAXSTACKSLOTS the stack doubles when n
// fits in cur, else grows by n, clamped to the limit but never below used + n: cur 40, used 38, n
// 5 gives 80. Past the limit it grows once to the ceiling, which keeps 2 * LUA_MINSTACK slots for
// reporting, raises "stack overflow" only on the request that crosses the limit, and throws
// LUA_ERRERR beyond the ceiling.
void luaD_growstack(lua_State* L, int n) {
  int cur = L->stacksize - EXTRA_STACK - 1;
  int used = int(L->top - L->stack);
  constexpr int ceiling = LUA_MAXSTACKSLOTS + 2 * LUA_MINSTACK;  // room to report the overflow
  if (used + n > LUA_MAXSTACKSLOTS) {
    if (used + n > ceiling) luaD_throw(L, LUA_ERRERR);
    if (cur < ceiling) luaD_reallocstack(L, ceiling);
    if (used <= LUA_MAXSTACKSLOTS) luaG_runerror(L, "stack overflow");  // crossing the limit now
    return;  // already reporting the overflow
  }
  int want = n <= cur ? 2 * cur : cur + n;
  if (want > LUA_MAXSTACKSLOTS) want = LUA_MAXSTACKSLOTS;
  if (want < used + n) want = used + n;
  luaD_reallocstack(L, want);
}

void luaD_throw(lua_State* L, int errcode) {
  if (L->nprotected == 0) {
    // No protected call can catch it: as Lua 5.0, call the panic function and exit.
    if (G(L)->panic) G(L)->panic(L);
    exit(EXIT_FAILURE);
  }
  // The status rides in the exception to luaD_rawrunprotected, which returns it as a code.
  throw LuaError{errcode};
}

// Makes the error value the only value above oldtop: the preallocated message string for
// LUA_ERRMEM or LUA_ERRERR, otherwise the value the error left at the top.
void luaD_seterrorobj(lua_State* L, int errcode, TValue* oldtop) {
  switch (errcode) {
    case LUA_ERRMEM: setsvalue(oldtop, G(L)->memerrmsg); break;
    case LUA_ERRERR: setsvalue(oldtop, G(L)->errerrmsg); break;
    default: setobj(oldtop, L->top - 1); break;
  }
  L->top = oldtop + 1;
}

// Returns PCRLUA with a new frame ready for luaV_execute, or runs a native function to completion
// through luaD_precallC and returns PCRC or PCRYIELD. A Lua frame spans maxstacksize slots from
// base; slots from top to ci->top are set to nil and top moves to ci->top.
int luaD_precall(lua_State* L, TValue* func, int nresults) {
  if (!ttisfunction(func)) func = tryfuncTM(L, func);
  Closure* cl = clvalue(func);
  if (!cl->isC) {
    Proto* p = cl->p;
    // func is reloaded from this offset after each step that may move the stack: luaD_checkstack
    // and adjust_varargs.
    ptrdiff_t funcr = savestack(L, func);
    luaD_checkstack(L, p->maxstacksize + 1);
    func = restorestack(L, funcr);
    TValue* base = func + 1;
    if (p->is_vararg) {
      adjust_varargs(L, p->numparams, base);
      func = restorestack(L, funcr);
      base = func + 1;
    } else if (L->top > base + p->numparams) {
      L->top = base + p->numparams;  // extra arguments are dropped
    }
    CallInfo* ci = next_ci(L);
    ci->func = func;
    L->base = ci->base = base;
    ci->top = base + p->maxstacksize;
    ci->savedpc = p->code;
    ci->tailcalls = 0;
    ci->nresults = nresults;
    ci->isLua = true;
    for (TValue* st = L->top; st < ci->top; st++) setnilvalue(st);
    L->top = ci->top;
    return PCRLUA;
  }
  // A native frame needs LUA_MINSTACK free slots and one free call-info; both are secured here, as
  // luaD_precallC does not check.
  ptrdiff_t funcr = savestack(L, func);
  luaD_checkstack(L, LUA_MINSTACK);
  ci_room(L);
  return luaD_precallC(L, restorestack(L, funcr), nresults);
}

void luaD_call(lua_State* L, TValue* func, int nResults) {
  // nCcalls counts nested calls through here. Reaching LUA_MAXCCALLS raises "C stack overflow"
  // once; an extra eighth beyond it lets the error be handled, and going past that throws
  // LUA_ERRERR. The count drops only on a normal return; luaD_pcall restores it after an error.
  if (++L->nCcalls >= LUA_MAXCCALLS) {
    if (L->nCcalls == LUA_MAXCCALLS)
      luaG_runerror(L, "C stack overflow");
    else if (L->nCcalls >= LUA_MAXCCALLS + (LUA_MAXCCALLS >> 3))
      luaD_throw(L, LUA_ERRERR);
  }
  int pcr = luaD_precall(L, func, nResults);
  if (pcr == PCRLUA) {
    luaV_execute(L, ci_index(L, L->ci));
  } else if (pcr == PCRYIELD) {
    luaG_runerror(L, "attempt to yield across metamethod/C-call boundary");
  }
  L->nCcalls--;
  luaC_checkGC(L);
}

// nprotected tells luaD_throw whether anything can catch. An allocation failure (std::bad_alloc)
// becomes LUA_ERRMEM; exceptions of other types are not caught here.
int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud) {
  L->nprotected++;
  int status = 0;
  try {
    f(L, ud);
  } catch (const LuaError& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    status = LUA_ERRMEM;
  }
  L->nprotected--;
  return status;
}

// Raises the frame's top to give the hook LUA_MINSTACK free slots and clears allowhook so the hook
// is not re-entered. top and ci->top are saved as offsets because the hook may grow the stack.
void luaD_callhook(lua_State* L, int event) {
  lua_Hook hook = L->hook;
  if (!hook || !L->allowhook) return;
  const ptrdiff_t top = savestack(L, L->top);
  const ptrdiff_t ciTop = savestack(L, L->ci->top);
  lua_Debug ar;
  ar.event = event;
  ar.i_ci = int(L->ci - L->base_ci);
  luaD_checkstack(L, LUA_MINSTACK);
  L->ci->top = L->top + LUA_MINSTACK;
  // Restored on the way out, also when the hook raises an error; the top
  // then stays, as the error object lies on it.
  struct Restore {
    lua_State* L;
    ptrdiff_t ci, top, ciTop;
    // Counts the exceptions in flight at construction, so the destructor can tell unwinding from
    // the hook's error apart from a normal return.
    int exceptions = std::uncaught_exceptions();
    ~Restore() {
      L->allowhook = true;
      L->base_ci[ci].top = restorestack(L, ciTop);
      if (std::uncaught_exceptions() == exceptions) L->top = restorestack(L, top);
    }
  };
  L->allowhook = false;
  {
    // The frame is stored as an index, since the call-info array may move during the hook.
    Restore restore{L, L->ci - L->base_ci, top, ciTop};
    hook(L, &ar);
  }
}

// old_top and ef are stack offsets. On error, open upvalues at or above old_top are closed, the
// error value is put at old_top, and nCcalls, ci and base return to their values before the call;
// errfunc is restored either way.
int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t old_top, ptrdiff_t ef) {
  unsigned short oldnCcalls = L->nCcalls;
  ptrdiff_t old_ci = L->ci - L->base_ci;
  ptrdiff_t old_errfunc = L->errfunc;
  L->errfunc = ef;
  int status = luaD_rawrunprotected(L, func, u);
  if (status != 0) {
    TValue* oldtop = restorestack(L, old_top);
    luaF_close(L, oldtop);
    luaD_seterrorobj(L, status, oldtop);
    L->nCcalls = oldnCcalls;
    L->ci = L->base_ci + old_ci;
    L->base = L->ci->base;
  }
  L->errfunc = old_errfunc;
  return status;
}

}  // namespace qxlua
