/*
 * Allocates and frees prototypes, closures and upvalues, linking each new one into the collector's
 * object list. Open upvalues are kept per thread in a list sorted by stack slot, highest first:
 * luaF_findupval reuses or inserts one for a slot, and luaF_close copies the slot's value into
 * every upvalue at or above a level and moves it from the thread's list to the collector's.
 */
#include "lua/function.h"

#include "lua/gc.h"

namespace qxlua {

Proto* luaF_newproto(lua_State* L) {
  Proto* f = static_cast<Proto*>(luaM_realloc(L, nullptr, 0, sizeof(Proto)));
  // Every field starts zeroed, so each array is null with size 0 until filled.
  memset(static_cast<void*>(f), 0, sizeof(Proto));
  f->tt = LUA_TPROTO;
  luaC_link(L, f);
  return f;
}

Closure* luaF_newCclosure(lua_State* L, int nelems) {
  Closure* c = static_cast<Closure*>(luaM_realloc(L, nullptr, 0, sizeCclosure(nelems)));
  c->tt = LUA_TFUNCTION;
  c->marked = 0;
  c->isC = 1;
  c->nupvalues = uint8_t(nelems);
  c->gclist = nullptr;
  c->env = nullptr;
  c->p = nullptr;
  for (int i = 0; i < nelems; i++) setnilvalue(&c->cup[i]);
  luaC_link(L, c);
  return c;
}

Closure* luaF_newLclosure(lua_State* L, int nelems, Table* env) {
  Closure* c = static_cast<Closure*>(luaM_realloc(L, nullptr, 0, sizeLclosure(nelems)));
  c->tt = LUA_TFUNCTION;
  c->marked = 0;
  c->isC = 0;
  c->nupvalues = uint8_t(nelems);
  c->gclist = nullptr;
  c->env = env;
  c->p = nullptr;
  for (int i = 0; i < nelems; i++) c->lup[i] = nullptr;
  luaC_link(L, c);
  return c;
}

// Walks the list while slots are at or above level; being sorted highest first, the first lower
// slot is where a new upvalue goes. With open upvalues at slots 9 and 4, level 6 is inserted
// between them.
UpVal* luaF_findupval(lua_State* L, TValue* level) {
  UpVal** pp = &L->openupval;
  UpVal* p;
  while ((p = *pp) != nullptr && p->v >= level) {
    if (p->v == level) return p;
    pp = &p->opennext;
  }
  UpVal* v = static_cast<UpVal*>(luaM_realloc(L, nullptr, 0, sizeof(UpVal)));
  v->tt = LUA_TUPVAL;
  v->marked = 0;
  v->v = level;
  v->next = nullptr;
  v->opennext = *pp;
  *pp = v;  // owned by the thread while open; collectable once closed
  return v;
}

// Stops at the first upvalue below level, as the list is sorted. A closed upvalue points at its
// own value field, which the collector uses to tell open from closed.
void luaF_close(lua_State* L, TValue* level) {
  UpVal* p;
  while ((p = L->openupval) != nullptr && p->v >= level) {
    L->openupval = p->opennext;  // before value overwrites it
    setobj(&p->value, p->v);
    p->v = &p->value;
    p->marked = 0;
    luaC_link(L, p);
  }
}

void luaF_freeproto(lua_State* L, Proto* f) {
  luaM_freearray(L, f->code, size_t(f->sizecode));
  luaM_freearray(L, f->p, size_t(f->sizep));
  luaM_freearray(L, f->k, size_t(f->sizek));
  luaM_freearray(L, f->lineinfo, size_t(f->sizelineinfo));
  luaM_freearray(L, f->locvars, size_t(f->sizelocvars));
  luaM_freearray(L, f->upvalues, size_t(f->sizeupvalues));
  luaM_realloc(L, f, sizeof(Proto), 0);
}

void luaF_freeclosure(lua_State* L, Closure* c) {
  luaM_realloc(L, c, c->isC ? sizeCclosure(c->nupvalues) : sizeLclosure(c->nupvalues), 0);
}

// local_number is 1-based and counts only variables active at pc (startpc <= pc < endpc), in
// declaration order; returns null when fewer are active. The loop stops at the first variable
// starting after pc, so locvars must be ordered by startpc.
const char* luaF_getlocalname(const Proto* f, int local_number, int pc) {
  for (int i = 0; i < f->sizelocvars && f->locvars[i].startpc <= pc; i++) {
    if (pc < f->locvars[i].endpc) {
      local_number--;
      if (local_number == 0) return f->locvars[i].varname->data();
    }
  }
  return nullptr;
}

}  // namespace qxlua
