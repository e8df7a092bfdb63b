/*
 * Creates and frees interpreter states and threads, and passes each state allocation through
 * luaM_realloc, which keeps the byte count nblocks, checks it against a process-wide ceiling and
 * lets a watch callback stop a script as memory grows. lua_open gets the main thread and global
 * state straight from the default allocator, then runs f_luaopen under a raw protected call to
 * build the stack, string table, fixed strings, metatables, globals and registry; if that fails,
 * close_state tears down what exists. luaE_newthread makes threads that share the global state and
 * globals table. The default allocator and ceiling are file-level globals read by later calls.
 */
#include "lua/state.h"

#include "lua/debug.h"
#include "lua/do.h"
#include "lua/function.h"
#include "lua/gc.h"
#include "lua/lexer.h"
#include "lua/string.h"
#include "lua/table.h"
#include "lua/tm.h"

#include <cstdlib>
#include <new>

namespace qxlua {

namespace {

// Keeps the lua_Alloc contract: a new size of zero frees and returns null, otherwise realloc,
// which allocates when the block is null; the old size is not needed.
void* defaultalloc(void*, void* block, size_t, size_t nsize) {
  if (nsize == 0) {
    free(block);
    return nullptr;
  }
  return realloc(block, nsize);
}

lua_Alloc g_defaultalloc = defaultalloc;
void* g_defaultud = nullptr;
// SIZE_MAX stands for no ceiling; lua_getmemoryceiling reports it as 0.
size_t g_memceiling = SIZE_MAX;

void stack_init(lua_State* L1, lua_State* L) {
  L1->stack = nullptr;
  L1->stacksize = 0;
  L1->base_ci = nullptr;
  L1->size_ci = 0;
  L1->stack = luaM_newvector<TValue>(L, BASIC_STACK_SIZE + EXTRA_STACK);
  L1->stacksize = BASIC_STACK_SIZE + EXTRA_STACK;
  for (int i = 0; i < L1->stacksize; i++) setnilvalue(L1->stack + i);
  L1->top = L1->stack;
  // stack_last stops EXTRA_STACK slots short of the real end, so code may push that many slots
  // past it without growing the stack; watchgrowth relies on this.
  L1->stack_last = L1->stack + (L1->stacksize - EXTRA_STACK) - 1;
  L1->base_ci = luaM_newvector<CallInfo>(L, BASIC_CI_SIZE);
  L1->ci = L1->base_ci;
  L1->ci->func = L1->top;
  // The base level gets a nil slot as its function, with base and the first frame starting just
  // above it.
  setnilvalue(L1->top++);  // the "function" of the base level
  L1->base = L1->ci->base = L1->top;
  L1->ci->top = L1->top + LUA_MINSTACK;
  L1->ci->savedpc = nullptr;
  L1->ci->isLua = false;
  L1->ci->nresults = 0;
  L1->ci->tailcalls = 0;
  L1->size_ci = BASIC_CI_SIZE;
  L1->end_ci = L1->base_ci + L1->size_ci - 1;
}

void preinit_state(lua_State* L, global_State* g) {
  L->tt = LUA_TTHREAD;
  L->marked = 0;
  L->next = nullptr;
  L->g = g;
  L->stack = nullptr;
  L->stacksize = 0;
  L->errfunc = 0;
  L->nprotected = 0;
  L->nCcalls = 0;
  L->baseCcalls = 0;
  L->base_ci = L->ci = nullptr;
  L->size_ci = 0;
  L->openupval = nullptr;
  L->status = 0;
  L->gclist = nullptr;
  L->hook = nullptr;
  L->hookmask = 0;
  L->basehookcount = 0;
  L->hookcount = kNoCountHook;
  L->allowhook = true;
  setnilvalue(&L->gt);
}

void f_luaopen(lua_State* L, void*) {
  global_State* g = G(L);
  stack_init(L, L);
  // The string table must exist before the luaS_new calls below; luaS_fix keeps these strings from
  // collection.
  luaS_resize(L, 32);
  luaT_init(L);
  luaX_init(L);
  g->nname = luaS_new(L, "n");
  luaS_fix(g->nname);
  g->metatablename = luaS_new(L, "__metatable");
  luaS_fix(g->metatablename);
  g->memerrmsg = luaS_new(L, "not enough memory");
  luaS_fix(g->memerrmsg);
  g->errerrmsg = luaS_new(L, "error in error handling");
  luaS_fix(g->errerrmsg);
  // The default metatable: an empty table that is its own metatable.
  Table* dm = luaH_new(L, 0, 0);
  dm->metatable = dm;
  g->defaultmeta = dm;
  // Per-type metatables of tags 1..10 (nil has none).
  for (int tag = LUA_TBOOLEAN; tag <= LUA_TTYPEMETA_MAX; tag++) {
    Table* t = luaH_new(L, 0, 0);
    t->metatable = dm;
    sethvalue(&g->typemeta[tag], t);
  }
  Table* gt = luaH_new(L, 0, 4);
  sethvalue(&L->gt, gt);
  Table* reg = luaH_new(L, 4, 4);
  sethvalue(&g->registry, reg);
  // Replaces the size_t(-1) set in lua_open, which held collection off while opening, with four
  // times the bytes in use at this point.
  g->GCthreshold = 4 * g->nblocks;
}

void close_state(lua_State* L) {
  global_State* g = G(L);
  // Upvalues open on the main stack are closed before every object is freed; the state and global
  // blocks go last through the saved allocator.
  luaF_close(L, L->stack);
  luaC_freeall(L);
  luaS_freeall(L);
  luaM_freearray(L, g->buff, g->buffsize);
  luaM_freearray(L, L->base_ci, size_t(L->size_ci));
  luaM_freearray(L, L->stack, size_t(L->stacksize));
  lua_Alloc f = g->frealloc;
  void* ud = g->ud;
  f(ud, L, sizeof(lua_State), 0);
  f(ud, g, sizeof(global_State), 0);
}

}  // namespace

void lua_setdefaultalloc(lua_Alloc f, void* ud) {
  // A null allocator restores the built-in one and drops any user data.
  g_defaultalloc = f ? f : defaultalloc;
  g_defaultud = f ? ud : nullptr;
}

lua_Alloc lua_getdefaultalloc(void** ud) {
  if (ud) *ud = g_defaultud;
  return g_defaultalloc;
}

// A ceiling of 0 means unlimited.
void lua_setmemoryceiling(size_t bytes) { g_memceiling = bytes ? bytes : SIZE_MAX; }
size_t lua_getmemoryceiling(void) { return g_memceiling == SIZE_MAX ? 0 : g_memceiling; }

void lua_setallocwatch(lua_State* L, lua_AllocWatch watch, const char* stopmessage) {
  global_State* g = G(L);
  g->allocwatch = watch;
  // The stop message is made and fixed here, only when there is a watch, because watchgrowth may
  // not allocate; resetting watchgrowth restarts the stride.
  g->stopmsg = nullptr;
  if (watch && stopmessage) {
    TString* msg = luaS_new(L, stopmessage);
    luaS_fix(msg);
    g->stopmsg = msg;
  }
  g->watchgrowth = 0;
}

void luaM_toobig(lua_State* L) { luaG_runerror(L, "memory allocation error: block too big"); }

void luaM_overflow(lua_State* L, const char* what, int limit) {
  luaG_runerror(L, "%s overflow (limit is %d)", what, limit);
}

namespace {

// Growth past the ceiling, or the watch's stride crossed: rare, so apart
// from the allocation's own path.
[[gnu::noinline]] void watchgrowth(lua_State* L, size_t more) {
  global_State* g = G(L);
  // Outside a protected call an error would end the program.
  if (L->nprotected == 0) return;
  // E.g. nblocks 900, more 200, ceiling 1000: 1100 exceeds it, so the watch is told of the refusal
  // (its result is ignored) and a memory error is thrown.
  if (g->nblocks + more > g_memceiling) {
    if (g->allocwatch) g->allocwatch(L, LUA_WATCHREFUSED, more);
    // Much of what is held may be garbage that the threshold has not
    // reached yet: the next safe point collects it.
    g->GCthreshold = 0;
    luaD_throw(L, LUA_ERRMEM);
  }
  if (g->watchgrowth < LUA_WATCHSTRIDE) return;
  // The stride counter restarts whether or not the watch asks to stop.
  g->watchgrowth = 0;
  // A stop needs a watch, a stop message and a nonzero answer; the message becomes the error
  // value.
  if (g->allocwatch && g->stopmsg && g->allocwatch(L, LUA_WATCHGROWTH, more)) {
    g->interrupted = true;
    // Nothing may be allocated here: the message was made beforehand, and
    // the stack always has EXTRA_STACK slots beyond its last.
    setsvalue(L->top, g->stopmsg);
    L->top++;
    luaD_throw(L, LUA_ERRRUN);
  }
}

}  // namespace

void* luaM_realloc(lua_State* L, void* block, size_t oldsize, size_t size) {
  global_State* g = G(L);
  if (size >= size_t(0xFFFFFFFD)) luaM_toobig(L);
  // A null block is a fresh allocation, so any old size passed in is not subtracted from nblocks.
  if (block == nullptr) oldsize = 0;
  // Only growth counts against the ceiling and stride; shrinking and freeing never reach
  // watchgrowth. The inline test repeats its conditions so the slow path runs only when needed.
  if (size > oldsize) {
    const size_t more = size - oldsize;
    g->watchgrowth += more;
    if (g->nblocks + more > g_memceiling || g->watchgrowth >= LUA_WATCHSTRIDE) watchgrowth(L, more);
  }
  void* nb = g->frealloc(g->ud, block, oldsize, size);
  // On failure nblocks is left unchanged, since the counts below are updated only after success;
  // null from a free is normal.
  if (nb == nullptr && size > 0) luaD_throw(L, LUA_ERRMEM);
  g->nblocks -= oldsize;
  g->nblocks += size;
  return nb;
}

lua_State* luaE_newthread(lua_State* L) {
  lua_State* L1 = static_cast<lua_State*>(luaM_realloc(L, nullptr, 0, sizeof(lua_State)));
  preinit_state(L1, G(L));
  luaC_link(L, reinterpret_cast<GCObject*>(L1));
  stack_init(L1, L);
  // New threads share the globals table and inherit the hook settings; the count hook is armed
  // only when some hook mask is set.
  setobj(&L1->gt, &L->gt);
  L1->hook = L->hook;
  L1->hookmask = L->hookmask;
  L1->basehookcount = L->basehookcount;
  L1->hookcount = L->hookmask ? L->basehookcount : kNoCountHook;
  return L1;
}

void luaE_freethread(lua_State* L, lua_State* L1) {
  // Open upvalues still used by live closures get their values; others go.
  while (L1->openupval) {
    UpVal* u = L1->openupval;
    L1->openupval = u->opennext;
    // Upvalues still marked are closed by copying their value inside and handing them to the
    // collector; unmarked ones are freed at once.
    if (u->marked & MARKBIT) {
      setobj(&u->value, u->v);
      u->v = &u->value;
      u->marked = 0;
      luaC_link(L, u);
    } else {
      luaM_realloc(L, u, sizeof(UpVal), 0);
    }
  }
  luaM_freearray(L, L1->base_ci, size_t(L1->size_ci));
  luaM_freearray(L, L1->stack, size_t(L1->stacksize));
  luaM_realloc(L, L1, sizeof(lua_State), 0);
}

lua_State* lua_open(void) {
  void* ud = g_defaultud;
  lua_Alloc f = g_defaultalloc;
  // No state exists yet to account these two blocks, so the allocator is called directly and their
  // sizes are added to nblocks below.
  lua_State* L = static_cast<lua_State*>(f(ud, nullptr, 0, sizeof(lua_State)));
  global_State* g = static_cast<global_State*>(f(ud, nullptr, 0, sizeof(global_State)));
  if (!L || !g) {
    if (L) f(ud, L, sizeof(lua_State), 0);
    if (g) f(ud, g, sizeof(global_State), 0);
    return nullptr;
  }
  // Zeroing lets close_state run on a half-built state after a failed open.
  memset(static_cast<void*>(L), 0, sizeof(lua_State));
  memset(static_cast<void*>(g), 0, sizeof(global_State));
  preinit_state(L, g);
  g->frealloc = f;
  g->ud = ud;
  g->mainthread = L;
  g->strt.size = 0;
  g->strt.nuse = 0;
  g->strt.hash = nullptr;
  setnilvalue(&g->registry);
  for (int i = 0; i <= LUA_TTYPEMETA_MAX; i++) setnilvalue(&g->typemeta[i]);
  g->nblocks = sizeof(lua_State) + sizeof(global_State);
  g->watchgrowth = 0;
  g->allocwatch = nullptr;
  g->stopmsg = nullptr;
  g->GCthreshold = size_t(-1);  // no collection while opening
  if (luaD_rawrunprotected(L, f_luaopen, nullptr) != 0) {
    close_state(L);
    return nullptr;
  }
  return L;
}

void lua_close(lua_State* L) {
  // Closing any thread closes the main one; the call stack is reset to the base level before
  // luaC_callallgcTM runs.
  L = G(L)->mainthread;
  luaF_close(L, L->stack);
  L->ci = L->base_ci;
  L->base = L->top = L->ci->base;
  L->nCcalls = 0;
  luaC_callallgcTM(L);
  close_state(L);
}

}  // namespace qxlua
