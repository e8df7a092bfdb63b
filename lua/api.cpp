// The public API over the engine's internals.
#include "lua/debug.h"
#include "lua/do.h"
#include "lua/function.h"
#include "lua/gc.h"
#include "lua/parser.h"
#include "lua/string.h"
#include "lua/table.h"
#include "lua/tm.h"
#include "lua/undump.h"
#include "lua/vm.h"

#include <cmath>

namespace qxlua {

namespace {

// Resolves a negative or pseudo index. Indices above LUA_REGISTRYINDEX count down from top, so -1
// is the topmost value. The registry and the globals have fixed slots. Anything lower names an
// upvalue of the running C closure, and the result is null when the function is not a C closure or
// has fewer upvalues.
TValue* negindex(lua_State* L, int idx) {
  if (idx > LUA_REGISTRYINDEX) return L->top + idx;
  switch (idx) {
    case LUA_REGISTRYINDEX: return registry(L);
    case LUA_GLOBALSINDEX: return &L->gt;
    default: {
      TValue* func = L->ci->func;
      // For example, idx = LUA_GLOBALSINDEX - 2 becomes 2 and picks cup[1]; LUA_GLOBALSINDEX - 1
      // picks cup[0].
      idx = LUA_GLOBALSINDEX - idx;
      if (ttisfunction(func) && clvalue(func)->isC && idx <= clvalue(func)->nupvalues)
        return &clvalue(func)->cup[idx - 1];
      return nullptr;
    }
  }
}

// The value at an acceptable index, or null for none.
TValue* index2adr(lua_State* L, int idx) {
  // Positive indices are 1-based from the frame base, so 1 is base[0], and any slot at or above
  // top is absent.
  if (idx > 0) {
    TValue* o = L->base + (idx - 1);
    return o >= L->top ? nullptr : o;
  }
  if (idx == 0) return nullptr;
  TValue* o = negindex(L, idx);
  // A relative index that reaches below the frame base is absent, e.g. -4 when three values are on
  // the frame. Pseudo-indices skip this test because their slots lie outside the stack.
  if (o && idx > LUA_REGISTRYINDEX && o < L->base) return nullptr;
  return o;
}

// Valid index: errors are a caller bug; answer with a nil slot instead of crashing.
TValue nilslot;
// Never returns null: an absent index yields the shared nilslot, which is reset to nil each time
// it is handed out, so readers see nil.
TValue* checked(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (!o) {
    setnilvalue(&nilslot);
    return &nilslot;
  }
  return o;
}

// Copies v into the top slot and advances top; the caller must have room on the stack.
inline void push(lua_State* L, const TValue* v) {
  setobj(L->top, v);
  api_incr_top(L);
}

// The environment given to new C closures. It is the globals table when no function is running
// (the base CallInfo); otherwise it is the running closure's env, or the globals when that is
// null.
Table* getcurrenv(lua_State* L) {
  if (L->ci == L->base_ci) return hvalue(&L->gt);
  Closure* func = clvalue(L->ci->func);
  return func->env ? func->env : hvalue(&L->gt);
}

// Arguments packed for f_call, which luaD_pcall runs under protection.
struct CallS {
  TValue* func;
  int nresults;
};

void f_call(lua_State* L, void* ud) {
  CallS* c = static_cast<CallS*>(ud);
  luaD_call(L, c->func, c->nresults);
}

// Arguments for f_Ccall: the C function to run and the light userdata passed as its only argument.
struct CCallS {
  lua_CFunction func;
  void* ud;
};

// Wraps the bare C function in a closure with no upvalues so it can be called like any function.
// It is then called with the userdata as its single argument, and all of its results are dropped.
void f_Ccall(lua_State* L, void* ud) {
  CCallS* c = static_cast<CCallS*>(ud);
  Closure* cl = luaF_newCclosure(L, 0);
  cl->f = c->func;
  cl->env = getcurrenv(L);
  setclvalue(L->top, cl);
  api_incr_top(L);
  setpvalue(L->top, c->ud);
  api_incr_top(L);
  luaD_call(L, L->top - 2, 0);
}

// State for lua_load: the input stream, the chunk name, and whether Peek found a precompiled
// chunk.
struct SParser {
  ZIO* z;
  const char* name;
  bool bin;
};

// Undumps or parses the chunk, depending on bin. It then pushes the result as a Lua closure with
// no upvalues whose environment is the globals table.
void f_parser(lua_State* L, void* ud) {
  SParser* p = static_cast<SParser*>(ud);
  Proto* tf;
  if (p->bin) {
    tf = luaU_undump(L, p->z, p->name);
  } else {
    TString* src = luaS_new(L, p->name);
    tf = luaY_parser(L, p->z, src);
  }
  Closure* cl = luaF_newLclosure(L, 0, hvalue(&L->gt));
  cl->p = tf;
  setclvalue(L->top, cl);
  api_incr_top(L);
}

// Body of lua_resume, run under luaD_rawrunprotected. Status 0 means a fresh start: the function
// sits just below the nargs arguments, and it runs through the VM when luaD_precall reports a Lua
// function. Otherwise the coroutine was suspended by lua_yield inside a C function.
void resume(lua_State* L, void* ud) {
  int nargs = *static_cast<int*>(ud);
  if (L->status == 0) {
    TValue* func = L->top - (nargs + 1);
    if (luaD_precall(L, func, LUA_MULTRET) == PCRLUA) luaV_execute(L, ci_index(L, L->ci));
  } else {
    L->status = 0;
    CallInfo* ci = L->ci;  // the native function that yielded
    int wanted = ci->nresults;
    // The nargs values at the top become the results of the C function that yielded, adjusted to
    // the count its caller asked for.
    luaD_poscall(L, wanted, L->top - nargs);
    if (L->ci->isLua) {
      // With a fixed result count, the Lua frame's top is restored before the VM continues it.
      if (wanted >= 0) L->top = L->ci->top;
      luaV_execute(L, 1);
    }
  }
}

// Reports a resume failure without unwinding: the message is pushed on L and the status is
// returned.
int resume_error(lua_State* L, const char* msg) {
  setsvalue(L->top, luaS_new(L, msg));
  api_incr_top(L);
  return LUA_ERRRUN;
}

}  // namespace

// Installs panicf and returns the previous handler so the caller can restore it.
lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf) {
  lua_CFunction old = G(L)->panic;
  G(L)->panic = panicf;
  return old;
}

// The new thread is pushed on L's stack, which keeps it reachable, and it is also returned.
lua_State* lua_newthread(lua_State* L) {
  luaC_checkGC(L);
  lua_State* L1 = luaE_newthread(L);
  setthvalue(L->top, L1);
  api_incr_top(L);
  return L1;
}

int lua_gettop(lua_State* L) { return int(L->top - L->base); }

// A non-negative idx sets the absolute height and fills any new slots with nil. A negative idx
// counts from top: -1 leaves the stack alone and -2 pops one value.
void lua_settop(lua_State* L, int idx) {
  if (idx >= 0) {
    // The stack grows only when idx passes stack_last, and the request is for the number of slots
    // being added.
    if (idx > int(L->stack_last - L->base)) luaD_checkstack(L, idx - int(L->top - L->base));
    while (L->top < L->base + idx) setnilvalue(L->top++);
    L->top = L->base + idx;
  } else {
    // For example, with 3 values and idx = -10, idx is clamped to -4 and top drops to base, which
    // empties the frame.
    if (-(idx + 1) > L->top - L->base) idx = -int(L->top - L->base) - 1;  // never below the frame
    L->top += idx + 1;
  }
}

void lua_remove(lua_State* L, int idx) {
  TValue* p = index2adr(L, idx);
  // Absent slots and pseudo-indices are ignored. Values above p shift down one slot.
  if (!p || p >= L->top || p < L->base) return;
  while (++p < L->top) setobj(p - 1, p);
  L->top--;
}

void lua_insert(lua_State* L, int idx) {
  TValue* p = index2adr(L, idx);
  if (!p || p >= L->top || p < L->base) return;
  // Shifts p..top-1 up one slot, using the free slot at top as scratch. The old top value, now at
  // L->top, is then written into p, so the height is unchanged.
  for (TValue* q = L->top; q > p; q--) setobj(q, q - 1);
  setobj(p, L->top);
}

// Pops the top value into idx. Pseudo-indices such as upvalues or the globals slot are accepted,
// and an absent index leaves the stack untouched.
void lua_replace(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (!o) return;
  setobj(o, L->top - 1);
  L->top--;
}

void lua_pushvalue(lua_State* L, int idx) {
  TValue v = *checked(L, idx);
  push(L, &v);
}

// Returns 0 for a negative size or when the frame would pass LUA_CHECKSTACK_LIMIT. Otherwise it
// grows the stack and raises ci->top so the frame covers the new slots.
int lua_checkstack(lua_State* L, int size) {
  if (size < 0 || (L->top - L->base + size) > LUA_CHECKSTACK_LIMIT) return 0;
  luaD_checkstack(L, size);
  if (L->ci->top < L->top + size) L->ci->top = L->top + size;
  return 1;
}

// Moves the top n values of from onto to and keeps their order. from's top drops first, and the
// slots above it are then read as the sources.
void lua_xmove(lua_State* from, lua_State* to, int n) {
  if (from == to || n <= 0) return;
  from->top -= n;
  for (int i = 0; i < n; i++) {
    setobj(to->top, from->top + i);
    api_incr_top(to);
  }
}

int lua_type(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  return o ? o->tt : LUA_TNONE;
}

// LUA_TNONE, which lua_type returns for an absent index, has its own name. Other tags outside
// 0..LUA_TWSTRING give "?".
const char* lua_typename(lua_State* L, int t) {
  if (t == LUA_TNONE) return "no value";
  if (t < 0 || t > LUA_TWSTRING) return "?";
  return luaT_typenames[t];
}

int lua_iscfunction(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  return o && ttisfunction(o) && clvalue(o)->isC;
}

int lua_isnumber(lua_State* L, int idx) {
  TValue n;
  TValue* o = index2adr(L, idx);
  return o && luaV_tonumber(o, &n) != nullptr;
}

int lua_isstring(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  // Numbers count as strings because lua_tostring converts them.
  return t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TWSTRING;
}

int lua_isuserdata(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  return o && (ttisuserdata(o) || ttislightuserdata(o));
}

int lua_rawequal(lua_State* L, int index1, int index2) {
  TValue* o1 = index2adr(L, index1);
  TValue* o2 = index2adr(L, index2);
  return o1 && o2 && luaO_rawequalObj(o1, o2);
}

int lua_equal(lua_State* L, int index1, int index2) {
  TValue* o1 = index2adr(L, index1);
  TValue* o2 = index2adr(L, index2);
  if (!o1 || !o2) return 0;
  // Comparison may run metamethods that move the stack, so it works on local copies.
  TValue a = *o1, b = *o2;
  return luaV_equalObj(L, &a, &b);
}

int lua_lessthan(lua_State* L, int index1, int index2) {
  TValue* o1 = index2adr(L, index1);
  TValue* o2 = index2adr(L, index2);
  if (!o1 || !o2) return 0;
  TValue a = *o1, b = *o2;
  return luaV_lessthan(L, &a, &b);
}

// Strings that convert to numbers are accepted. Anything else, including an absent index, gives 0,
// so a result of 0 alone does not signal failure.
lua_Number lua_tonumber(lua_State* L, int idx) {
  TValue n;
  const TValue* o = index2adr(L, idx);
  if (o && (o = luaV_tonumber(o, &n)) != nullptr) return nvalue(o);
  return 0;
}

int lua_toboolean(lua_State* L, int idx) {
  const TValue* o = index2adr(L, idx);
  return o && !l_isfalse(o);
}

// Numbers are converted in place, so the stack slot itself becomes a string. Wide strings and all
// other types give null.
const char* lua_tostring(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (!o) return nullptr;
  if (ttisstring(o)) return tsvalue(o)->data();
  if (ttisnumber(o)) {
    luaC_checkGC(L);
    // The slot is looked up again after the collection step, so the conversion writes through a
    // fresh pointer.
    o = index2adr(L, idx);
    luaV_tostring(L, o);
    return tsvalue(o)->data();
  }
  return nullptr;
}

// Returns tsvalue's len for both narrow and wide strings. Numbers are first converted in place;
// other types give 0.
size_t lua_strlen(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (!o) return 0;
  if (ttisstring(o) || ttiswstring(o)) return tsvalue(o)->len;
  if (ttisnumber(o)) {
    luaV_tostring(L, o);
    return tsvalue(o)->len;
  }
  return 0;
}

lua_CFunction lua_tocfunction(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  return (o && ttisfunction(o) && clvalue(o)->isC) ? clvalue(o)->f : nullptr;
}

void* lua_touserdata(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (!o) return nullptr;
  if (ttisuserdata(o)) {
    Udata* u = uvalue(o);
    // A boxed userdata stores a pointer in its block (see lua_pushboxedpointer), and that stored
    // pointer is returned instead of the block address.
    return u->boxed ? *static_cast<void**>(u->data()) : u->data();
  }
  if (ttislightuserdata(o)) return o->value.p;
  return nullptr;
}

lua_State* lua_tothread(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  return (o && ttisthread(o)) ? thvalue(o) : nullptr;
}

// Only tables, functions, threads and userdata yield a pointer. For a boxed userdata it is the
// stored pointer, not the object.
const void* lua_topointer(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (!o) return nullptr;
  switch (o->tt) {
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TTHREAD: return gcvalue(o);
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: return lua_touserdata(L, idx);
    default: return nullptr;
  }
}

void lua_pushnil(lua_State* L) {
  setnilvalue(L->top);
  api_incr_top(L);
}

void lua_pushnumber(lua_State* L, lua_Number n) {
  setnvalue(L->top, n);
  api_incr_top(L);
}

void lua_pushlstring(lua_State* L, const char* s, size_t len) {
  luaC_checkGC(L);
  setsvalue(L->top, luaS_newlstr(L, s, len));
  api_incr_top(L);
}

// A null string pushes nil instead of failing.
void lua_pushstring(lua_State* L, const char* s) {
  if (s == nullptr)
    lua_pushnil(L);
  else
    lua_pushlstring(L, s, strlen(s));
}

const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
  luaC_checkGC(L);
  return luaO_pushvfstring(L, fmt, argp);
}

const char* lua_pushfstring(lua_State* L, const char* fmt, ...) {
  luaC_checkGC(L);
  va_list argp;
  va_start(argp, fmt);
  const char* ret = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return ret;
}

// n is clamped to [0, values on the frame] and then to 255, e.g. n = 300 with 400 values on the
// frame becomes 255. The top n values are popped into the upvalues in stack order, with the
// deepest becoming cup[0].
void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n) {
  luaC_checkGC(L);
  if (n < 0) n = 0;
  if (n > L->top - L->base) n = int(L->top - L->base);
  if (n > 255) n = 255;
  Closure* cl = luaF_newCclosure(L, n);
  cl->f = fn;
  cl->env = getcurrenv(L);
  L->top -= n;
  for (int i = 0; i < n; i++) setobj(&cl->cup[i], L->top + i);
  setclvalue(L->top, cl);
  api_incr_top(L);
}

void lua_pushboolean(lua_State* L, int b) {
  setbvalue(L->top, b != 0);
  api_incr_top(L);
}

void lua_pushlightuserdata(lua_State* L, void* p) {
  setpvalue(L->top, p);
  api_incr_top(L);
}

// The key at the top is replaced by the value found. Metamethods may run, so the table value is
// copied to a local first.
void lua_gettable(lua_State* L, int idx) {
  TValue t = *checked(L, idx);
  luaV_gettable(L, &t, L->top - 1, L->top - 1);
}

// Raw lookup: the key at the top is replaced by the value, or by nil when idx is not a table.
void lua_rawget(lua_State* L, int idx) {
  TValue* t = checked(L, idx);
  if (!ttistable(t)) {
    setnilvalue(L->top - 1);
    return;
  }
  setobj(L->top - 1, luaH_get(hvalue(t), L->top - 1));
}

// Pushes t[n] without metamethods, or nil when idx is not a table.
void lua_rawgeti(lua_State* L, int idx, int n) {
  TValue* o = checked(L, idx);
  if (!ttistable(o)) {
    lua_pushnil(L);
    return;
  }
  TValue v = *luaH_getnum(hvalue(o), n);
  push(L, &v);
}

void lua_newtable(lua_State* L) {
  luaC_checkGC(L);
  sethvalue(L->top, luaH_new(L, 0, 0));
  api_incr_top(L);
}

// Allocates a full userdata whose size is rounded up to even (5 becomes 6, 6 stays 6), pushes it
// and returns its block. Its metatable is the userdata type metatable when one is set, and the
// default metatable otherwise.
void* lua_newuserdata(lua_State* L, size_t size) {
  luaC_checkGC(L);
  size = (size + 1) & ~size_t(1);  // lengths are even
  Udata* u = luaS_newudata(L, size);
  const TValue* tm = &G(L)->typemeta[LUA_TUSERDATA];
  u->metatable = ttistable(tm) ? hvalue(tm) : G(L)->defaultmeta;
  setuvalue(L->top, u);
  api_incr_top(L);
  return u->data();
}

// Pushes a userdata whose block holds p and marks it boxed, so lua_touserdata returns p itself.
void lua_pushboxedpointer(lua_State* L, void* p) {
  void** box = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
  *box = p;
  uvalue(L->top - 1)->boxed = 1;
}

// Either pushes the metatable and returns 1, or pushes nothing and returns 0.
int lua_getmetatable(lua_State* L, int objindex) {
  TValue* obj = index2adr(L, objindex);
  if (!obj) return 0;
  Table* mt = luaT_getmetatable(L, obj);
  if (!mt) return 0;
  sethvalue(L->top, mt);
  api_incr_top(L);
  return 1;
}

// Always pushes one table: a function's own environment when it has one, otherwise the globals.
void lua_getfenv(lua_State* L, int idx) {
  TValue* o = checked(L, idx);
  if (ttisfunction(o) && clvalue(o)->env)
    sethvalue(L->top, clvalue(o)->env);
  else
    setobj(L->top, &L->gt);
  api_incr_top(L);
}

// Expects the key at -2 and the value at -1. Both are popped after the store, which may run
// metamethods.
void lua_settable(lua_State* L, int idx) {
  TValue t = *checked(L, idx);
  luaV_settable(L, &t, L->top - 2, L->top - 1);
  L->top -= 2;
}

// Key and value are popped even when idx is not a table, in which case nothing is stored. After a
// nil is stored, the table is notified through luaH_nilstored.
void lua_rawset(lua_State* L, int idx) {
  TValue* t = checked(L, idx);
  if (ttistable(t)) {
    setobj(luaH_set(L, hvalue(t), L->top - 2), L->top - 1);
    if (ttisnil(L->top - 1)) luaH_nilstored(L, hvalue(t));
  }
  L->top -= 2;
}

// Pops the top value into t[n] without metamethods; for a non-table idx the value is only popped.
void lua_rawseti(lua_State* L, int idx, int n) {
  TValue* o = checked(L, idx);
  if (ttistable(o)) {
    setobj(luaH_setnum(L, hvalue(o), n), L->top - 1);
    if (ttisnil(L->top - 1)) luaH_nilstored(L, hvalue(o));
  }
  L->top--;
}

// Pops a table or nil and sets it as the metatable of a table or full userdata at objindex.
// Returns 0 for any other target, and for a popped value that is neither table nor nil.
int lua_setmetatable(lua_State* L, int objindex) {
  TValue* obj = checked(L, objindex);
  TValue* mt = L->top - 1;
  Table* m;
  if (ttisnil(mt))
    m = G(L)->defaultmeta;  // "no metatable" is the default one
  else if (ttistable(mt))
    m = hvalue(mt);
  else {
    L->top--;
    return 0;
  }
  int res = 1;
  switch (obj->tt) {
    case LUA_TTABLE: hvalue(obj)->metatable = m; break;
    case LUA_TUSERDATA: uvalue(obj)->metatable = m; break;
    default: res = 0; break;
  }
  L->top--;
  return res;
}

// Pops a table and makes it the environment of the Lua closure at idx. Returns 0 for a C closure,
// a non-function or a non-table value.
int lua_setfenv(lua_State* L, int idx) {
  TValue* o = checked(L, idx);
  int res = 0;
  if (ttistable(L->top - 1) && ttisfunction(o) && !clvalue(o)->isC) {
    clvalue(o)->env = hvalue(L->top - 1);
    res = 1;
  }
  L->top--;
  return res;
}

// The function sits below its nargs arguments, and all of them are replaced by the results.
void lua_call(lua_State* L, int nargs, int nresults) {
  TValue* func = L->top - (nargs + 1);
  luaD_call(L, func, nresults);
  // With LUA_MULTRET, ci->top is raised to cover however many results arrived.
  if (nresults == LUA_MULTRET && L->top >= L->ci->top) L->ci->top = L->top;
}

int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc) {
  ptrdiff_t func = 0;
  // The handler is kept as a stack offset because the call can move the stack; an absent index
  // means no handler.
  if (errfunc != 0) {
    TValue* o = index2adr(L, errfunc);
    if (o) func = savestack(L, o);
  }
  CallS c;
  c.func = L->top - (nargs + 1);
  c.nresults = nresults;
  int status = luaD_pcall(L, f_call, &c, savestack(L, c.func), func);
  if (nresults == LUA_MULTRET && L->top >= L->ci->top) L->ci->top = L->top;
  return status;
}

// Runs func in protected mode with ud as its only argument. Its results are dropped and only the
// status is returned.
int lua_cpcall(lua_State* L, lua_CFunction func, void* ud) {
  CCallS c{func, ud};
  return luaD_pcall(L, f_Ccall, &c, savestack(L, L->top), 0);
}

int lua_load(lua_State* L, lua_Chunkreader reader, void* data, const char* chunkname) {
  ZIO z;
  luaZ_init(&z, L, reader, data);
  SParser p;
  p.z = &z;
  p.name = chunkname ? chunkname : "?";
  p.bin = false;
  // Runs first, under protection, to inspect the start of the input. A first byte of 27 marks a
  // precompiled chunk. A first 2-byte unit of 0xFEFF is consumed and switches the stream to wide
  // text.
  struct Peek {
    static void run(lua_State*, void* ud) {
      SParser* sp = static_cast<SParser*>(ud);
      int c = luaZ_peekbyte(sp->z);
      if (c == 27) {
        sp->bin = true;
      } else if (luaZ_peekunit(sp->z) == 0xFEFF) {
        zgetbyte(sp->z);
        zgetbyte(sp->z);
        sp->z->wide = true;
      }
    }
  };
  int status = luaD_pcall(L, Peek::run, &p, savestack(L, L->top), L->errfunc);
  if (status != 0) return status;
  // On success the compiled chunk is left at the top as a function.
  status = luaD_pcall(L, f_parser, &p, savestack(L, L->top), L->errfunc);
  return status;
}

// Writes the precompiled form of the Lua function at the top, which stays on the stack. Returns 0
// for an empty frame, a non-function or a C function.
int lua_dump(lua_State* L, lua_Chunkwriter writer, void* data) {
  TValue* o = L->top - 1;
  if (L->top <= L->base || !ttisfunction(o) || clvalue(o)->isC) return 0;
  luaU_dump(L, clvalue(o)->p, writer, data);
  return 1;
}

// Raises an error when a C call or metamethod lies between this point and the resume that started
// the coroutine. Otherwise the top nresults values become the frame read by lua_resume, and -1 is
// returned.
int lua_yield(lua_State* L, int nresults) {
  if (L->nCcalls > L->baseCcalls) luaG_runerror(L, "attempt to yield across metamethod/C-call boundary");
  L->base = L->top - nresults;
  L->status = LUA_YIELD_STATUS;
  return -1;
}

// A coroutine that is not suspended must be at its base CallInfo and hold the function plus nargs
// arguments, e.g. nargs = 2 needs 3 values.
int lua_resume(lua_State* L, int nargs) {
  if (L->status != LUA_YIELD_STATUS) {
    if (L->ci != L->base_ci) return resume_error(L, "cannot resume non-suspended coroutine");
    if (L->top - L->base < nargs + 1) return resume_error(L, "cannot resume dead coroutine");
  }
  global_State* g = G(L);
  // nresumes counts nested resumes across all threads of the global state and is bounded by
  // LUA_MAXCCALLS.
  if (g->nresumes >= LUA_MAXCCALLS) return resume_error(L, "C stack overflow");
  unsigned short oldn = L->nCcalls, oldb = L->baseCcalls;
  // Setting baseCcalls to the current depth lets lua_yield tell whether extra C levels were
  // entered inside this resume.
  L->baseCcalls = L->nCcalls;
  g->nresumes++;
  int status = luaD_rawrunprotected(L, resume, &nargs);
  g->nresumes--;
  if (status != 0) {
    // On error the coroutine is unwound to its base frame, its open upvalues are closed, and the
    // error object is placed at base. The coroutine is then no longer suspended.
    L->ci = L->base_ci;
    L->base = L->ci->base;
    L->status = 0;
    luaF_close(L, L->base);
    luaD_seterrorobj(L, status, L->base);
  }
  // Restores the caller's call-depth counters whatever the outcome.
  L->nCcalls = oldn;
  L->baseCcalls = oldb;
  return status;
}

// Reported in kilobytes (bytes shifted right by 10) and capped at the largest int, e.g. 3072 bytes
// gives 3.
int lua_getgcthreshold(lua_State* L) { return int(G(L)->GCthreshold >> 10 > 0x7FFFFFFF ? 0x7FFFFFFF : G(L)->GCthreshold >> 10); }

int lua_getgccount(lua_State* L) { return int(G(L)->nblocks >> 10); }

// Takes kilobytes, and negative values become 0. The collection check runs at once, so a threshold
// below current use can start a collection here.
void lua_setgcthreshold(lua_State* L, int newthreshold) {
  if (newthreshold < 0) newthreshold = 0;
  G(L)->GCthreshold = size_t(newthreshold) << 10;
  luaC_checkGC(L);
}

const char* lua_version(void) { return LUA_VERSION; }

int lua_error(lua_State* L) { luaG_errormsg(L); }

// The key at the top is replaced by the next key, its value is pushed, and nonzero is returned. At
// the end of the table, or for a non-table, the key is popped and 0 is returned.
int lua_next(lua_State* L, int idx) {
  TValue* t = checked(L, idx);
  if (!ttistable(t)) {
    L->top--;
    return 0;
  }
  luaD_checkstack(L, 1);
  // The table is looked up again because growing the stack may move it.
  t = checked(L, idx);
  int more = luaH_next(L, hvalue(t), L->top - 1);
  if (more)
    api_incr_top(L);
  else
    L->top--;
  return more;
}

// n >= 2 concatenates the top n values into one, n = 0 pushes an empty string, and n = 1 leaves
// the value as it is.
void lua_concat(lua_State* L, int n) {
  if (n >= 2) {
    luaC_checkGC(L);
    luaV_concat(L, n, int(L->top - L->base) - 1);
    L->top -= n - 1;
  } else if (n == 0) {
    setsvalue(L->top, luaS_newlstr(L, nullptr, 0));
    api_incr_top(L);
  }
}

void lua_pushlwstring(lua_State* L, const lua_WChar* s, size_t n) {
  luaC_checkGC(L);
  setsvalue(L->top, luaS_newlwstr(L, s, n));
  api_incr_top(L);
}

void lua_pushwstring(lua_State* L, const lua_WChar* s) {
  if (!s) {
    lua_pushnil(L);
    return;
  }
  // The length is counted in units up to the terminating zero unit.
  size_t n = 0;
  while (s[n]) n++;
  lua_pushlwstring(L, s, n);
}

// Only wide strings, or numbers converted in place to wide strings, yield a pointer; narrow
// strings give null.
const lua_WChar* lua_towstring(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (!o) return nullptr;
  if (ttiswstring(o)) return tsvalue(o)->wdata();
  if (ttisnumber(o)) {
    luaV_towstring(L, o);
    return tsvalue(o)->wdata();
  }
  return nullptr;
}

// A numeric "n" field wins, truncated toward zero (3.7 gives 3); otherwise the largest numeric key
// is used. Non-tables give 0.
int lua_tablesize(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (!o || !ttistable(o)) return 0;
  Table* t = hvalue(o);
  const TValue* n = luaH_getstr(t, luaS_newlstr(L, "n", 1));
  if (ttisnumber(n)) return lua_number2int(std::trunc(nvalue(n)));
  return luaH_maxnumkey(t);
}

int lua_leadingcount(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (!o || !ttistable(o)) return 0;
  return luaH_leadingcount(L, hvalue(o));
}

namespace {

// The size an "n" field or a sizes-table entry gives, or -1 (as luaL_getn reads them).
inline int StoredSize(const TValue* v) { return ttisnumber(v) ? lua_number2int(nvalue(v)) : -1; }

// Returns registry[sizesref] when both the registry and that entry are tables, and null otherwise.
Table* SizesTable(lua_State* L, int sizesref) {
  const TValue* reg = registry(L);
  if (!ttistable(reg)) return nullptr;
  const TValue* s = luaH_getnum(hvalue(reg), sizesref);
  return ttistable(s) ? hvalue(s) : nullptr;
}

}  // namespace

// Sizes are taken in this order: a numeric "n" field, then the table's own entry in the sizes
// table at registry[sizesref], then the leading count. Negative stored sizes are skipped, and only
// a non-table gives -1.
int lua_tablegetn(lua_State* L, int idx, int sizesref) {
  TValue* o = index2adr(L, idx);
  if (!o || !ttistable(o)) return -1;
  Table* t = hvalue(o);
  int n = StoredSize(luaH_getstr(t, G(L)->nname));
  if (n >= 0) return n;
  if (Table* sizes = SizesTable(L, sizesref)) {
    n = StoredSize(luaH_get(sizes, o));
    if (n >= 0) return n;
  }
  return luaH_leadingcount(L, t);
}

// Updates "n" only when the table already holds a numeric one. Otherwise n is recorded in the
// sizes table, and false is returned when that table does not exist yet.
bool lua_tablesetn(lua_State* L, int idx, int sizesref, int n) {
  TValue* o = index2adr(L, idx);
  if (!o || !ttistable(o)) return false;
  Table* t = hvalue(o);
  if (StoredSize(luaH_getstr(t, G(L)->nname)) >= 0) {
    setnvalue(luaH_setstr(L, t, G(L)->nname), lua_Number(n));
    return true;
  }
  Table* sizes = SizesTable(L, sizesref);
  if (!sizes) return false;
  TValue key = *o;
  setnvalue(luaH_set(L, sizes, &key), lua_Number(n));
  return true;
}

// Pushes the type-metatable slot for tag, or nil for a tag outside 0..LUA_TTYPEMETA_MAX.
void lua_pushtypemetatable(lua_State* L, int tag) {
  if (tag < 0 || tag > LUA_TTYPEMETA_MAX)
    lua_pushnil(L);
  else
    push(L, &G(L)->typemeta[tag]);
}

// Always pops the top value; it is stored only when it is a table and tag is in range.
void lua_settypemetatable(lua_State* L, int tag) {
  TValue* v = L->top - 1;
  if (ttistable(v) && tag >= 0 && tag <= LUA_TTYPEMETA_MAX) setobj(&G(L)->typemeta[tag], v);
  L->top--;
}

// ---------------------------------------------------------------- hooks

int lua_sethook(lua_State* L, lua_Hook func, int mask, int count) {
  // A null hook or a non-positive count disables hooking, and the countdown is then set to
  // kNoCountHook.
  if (!func || count <= 0) mask = 0;
  mask &= LUA_MASKCOUNT;  // the only event there is
  if (mask == 0) func = nullptr;
  L->hook = func;
  L->hookmask = mask;
  L->basehookcount = count;
  L->hookcount = mask ? count : kNoCountHook;
  return 1;
}

// Charges count units against the countdown. When the countdown reaches or passes zero, it
// restarts at basehookcount and the hook runs. With base 100, hookcount 80 minus 50 leaves 30, and
// 30 minus 50 fires the hook and resets to 100.
void lua_chargehook(lua_State* L, int count) {
  if (L->hookmask == 0 || count <= 0) return;
  if (L->hookcount > count) {
    L->hookcount -= count;
    return;
  }
  L->hookcount = L->basehookcount;
  luaD_callhook(L, LUA_HOOKCOUNT);
}

lua_Hook lua_gethook(lua_State* L) { return L->hook; }
int lua_gethookmask(lua_State* L) { return L->hookmask; }
// Returns the configured period, not the remaining countdown.
int lua_gethookcount(lua_State* L) { return L->basehookcount; }

// The flag lives in the global state, so it is shared by every thread of that state.
void lua_setinterrupted(lua_State* L, int interrupted) { G(L)->interrupted = interrupted != 0; }
int lua_isinterrupted(lua_State* L) { return G(L)->interrupted ? 1 : 0; }

}  // namespace qxlua
