/*
 * Collects garbage in one stop-the-world pass. Marker marks from the roots, queuing tables,
 * closures, prototypes and threads on the gray list through their gclist field and traversing them
 * in propagate, while strings, userdata and upvalues are handled at once. Unreachable userdata
 * with a __gc handler move to tmudata and are marked again, so everything they reach survives;
 * weak tables gathered during traversal are then cleared and unmarked objects and strings freed.
 * The threshold is reset from the live size, and finalisers run last, after gcrunning is cleared.
 */
#include "lua/gc.h"

#include "lua/debug.h"
#include "lua/do.h"
#include "lua/function.h"
#include "lua/string.h"
#include "lua/table.h"
#include "lua/tm.h"

#include <algorithm>
#include <initializer_list>

namespace qxlua {

namespace {

// Lower bound for the next collection threshold, in the units of nblocks.
constexpr size_t MINTHRESHOLD = 64 * 1024;

// FIXEDBIT counts as marked, so sweeping never frees fixed objects.
inline bool ismarked(const GCObject* o) { return (o->marked & (MARKBIT | FIXEDBIT)) != 0; }
// Strings are never treated as weak: they are always marked and never cleared from weak tables.
inline bool isstringtag(int tt) { return tt == LUA_TSTRING || tt == LUA_TWSTRING; }

struct Marker {
  global_State* g;

  // MARKBIT is set before descending, which stops cycles. Userdata metatables and upvalue values
  // are marked at once; containers are only queued on gray, keeping recursion shallow.
  void markobject(GCObject* o) {
    if (o->marked & MARKBIT) return;
    o->marked |= MARKBIT;
    switch (o->tt) {
      case LUA_TSTRING:
      case LUA_TWSTRING: break;
      case LUA_TUSERDATA: {
        Udata* u = static_cast<Udata*>(o);
        if (u->metatable) markobject(u->metatable);
        break;
      }
      case LUA_TUPVAL: markvalue(static_cast<UpVal*>(o)->v); break;
      case LUA_TTABLE: static_cast<Table*>(o)->gclist = g->gray; g->gray = o; break;
      case LUA_TFUNCTION: static_cast<Closure*>(o)->gclist = g->gray; g->gray = o; break;
      case LUA_TPROTO: static_cast<Proto*>(o)->gclist = g->gray; g->gray = o; break;
      case LUA_TTHREAD: reinterpret_cast<lua_State*>(o)->gclist = g->gray; g->gray = o; break;
      default: break;
    }
  }
  void markvalue(const TValue* v) {
    if (iscollectable(v)) markobject(gcvalue(v));
  }

  // Reads the __mode string from the metatable: 'k' and 'v' set the weak bits and put the table on
  // the weak list for cleartables. Weak parts are left unmarked except for strings, and nodes with
  // nil values are skipped whatever their key.
  void traversetable(Table* h) {
    if (h->metatable) markobject(h->metatable);
    bool weakkey = false, weakvalue = false;
    const TValue* mode = h->metatable ? fasttm(g->mainthread, h->metatable, TM_MODE) : nullptr;
    if (mode && ttisstring(mode)) {
      weakkey = strchr(tsvalue(mode)->data(), 'k') != nullptr;
      weakvalue = strchr(tsvalue(mode)->data(), 'v') != nullptr;
    }
    // Weak bits from a previous collection are cleared, as the mode may have changed since.
    h->marked &= uint8_t(~(KEYWEAKBIT | VALUEWEAKBIT));
    if (weakkey || weakvalue) {
      if (weakkey) h->marked |= KEYWEAKBIT;
      if (weakvalue) h->marked |= VALUEWEAKBIT;
      h->gclist = g->weak;
      g->weak = h;
    }
    for (int i = 0; i < h->sizearray; i++) {
      const TValue* v = &h->array[i];
      if (!weakvalue || isstringtag(v->tt)) markvalue(v);
    }
    if (h->lsizenode == 0 && h->firstfree == nullptr) return;  // shared empty node
    for (int i = sizenode(h) - 1; i >= 0; i--) {
      Node* n = &h->node[i];
      if (ttisnil(&n->val)) continue;
      if (!weakkey || isstringtag(n->key.tt)) markvalue(&n->key);
      if (!weakvalue || isstringtag(n->val.tt)) markvalue(&n->val);
    }
  }

  // An upvalue whose v points away from its own value is open and lies on its thread's list, not a
  // sweep list, so it only gets MARKBIT (cleared later by clearopenmarks) and its stack slot is
  // marked. A closed upvalue is marked as an ordinary object.
  void traverseclosure(Closure* cl) {
    if (cl->env) markobject(cl->env);
    if (cl->isC) {
      for (int i = 0; i < cl->nupvalues; i++) markvalue(&cl->cup[i]);
    } else {
      markobject(cl->p);
      for (int i = 0; i < cl->nupvalues; i++) {
        UpVal* u = cl->lup[i];
        if (!u) continue;
        if (u->v != &u->value) {
          u->marked |= MARKBIT;  // open: owned by its thread
          markvalue(u->v);
        } else {
          markobject(u);
        }
      }
    }
  }

  void traverseproto(Proto* f) {
    if (f->source) markobject(f->source);
    for (int i = 0; i < f->sizek; i++) markvalue(&f->k[i]);
    for (int i = 0; i < f->sizeupvalues; i++)
      if (f->upvalues[i]) markobject(f->upvalues[i]);
    for (int i = 0; i < f->sizep; i++)
      if (f->p[i]) markobject(f->p[i]);
    for (int i = 0; i < f->sizelocvars; i++)
      if (f->locvars[i].varname) markobject(f->locvars[i].varname);
  }

  // Marks the globals, the live stack below top and each open upvalue's slot.
  void traversestack(lua_State* l) {
    markvalue(&l->gt);
    TValue* o;
    for (o = l->stack; o < l->top; o++) markvalue(o);
    // Slots above the top may hold stale values: clear them.
    for (; o < l->stack + l->stacksize; o++) setnilvalue(o);
    for (UpVal* u = l->openupval; u; u = u->opennext) markvalue(u->v);
  }

  // Each object is unlinked from gray before its traversal, since traversal may queue more.
  void propagate() {
    while (g->gray) {
      GCObject* o = g->gray;
      switch (o->tt) {
        case LUA_TTABLE: g->gray = static_cast<Table*>(o)->gclist; traversetable(static_cast<Table*>(o)); break;
        case LUA_TFUNCTION: g->gray = static_cast<Closure*>(o)->gclist; traverseclosure(static_cast<Closure*>(o)); break;
        case LUA_TPROTO: g->gray = static_cast<Proto*>(o)->gclist; traverseproto(static_cast<Proto*>(o)); break;
        case LUA_TTHREAD: {
          lua_State* th = reinterpret_cast<lua_State*>(o);
          g->gray = th->gclist;
          traversestack(th);
          break;
        }
        default: g->gray = nullptr; break;
      }
    }
  }
};

// A collectable, non-string value whose object has neither MARKBIT nor FIXEDBIT is about to be
// freed, so a weak entry holding it must go.
bool iscleared(const TValue* o) {
  if (!iscollectable(o) || isstringtag(o->tt)) return false;
  return !ismarked(gcvalue(o));
}

// An entry goes when a weak key or a weak value refers to an object about to be freed; only the
// value is set to nil, so the key stays in its node. seqtable is reset when it is one of the weak
// tables.
void cleartables(global_State* g) {
  for (GCObject* o = g->weak; o; o = static_cast<Table*>(o)->gclist) {
    Table* h = static_cast<Table*>(o);
    if (g->seqtable == h) g->seqtable = nullptr;
    if (h->marked & VALUEWEAKBIT) {
      for (int i = 0; i < h->sizearray; i++)
        if (iscleared(&h->array[i])) setnilvalue(&h->array[i]);
    }
    if (h->lsizenode == 0 && h->firstfree == nullptr) continue;
    for (int i = 0; i < sizenode(h); i++) {
      Node* n = &h->node[i];
      if (ttisnil(&n->val)) continue;
      if (((h->marked & KEYWEAKBIT) && iscleared(&n->key)) || ((h->marked & VALUEWEAKBIT) && iscleared(&n->val)))
        setnilvalue(&n->val);
    }
  }
  g->weak = nullptr;
}

// Open upvalues got MARKBIT from traverseclosure without being on a sweep list; clearing it
// readies them for the next collection.
void clearopenmarks(lua_State* th) {
  for (UpVal* u = th->openupval; u; u = u->opennext) u->marked = 0;
}

}  // namespace

// Strings are not freed here; the string sweep frees them with luaS_freestr.
void luaC_freeobj(lua_State* L, GCObject* o) {
  switch (o->tt) {
    case LUA_TPROTO: luaF_freeproto(L, static_cast<Proto*>(o)); break;
    case LUA_TFUNCTION: luaF_freeclosure(L, static_cast<Closure*>(o)); break;
    case LUA_TUPVAL: luaM_realloc(L, o, sizeof(UpVal), 0); break;
    case LUA_TTABLE: luaH_free(L, static_cast<Table*>(o)); break;
    case LUA_TTHREAD: luaE_freethread(L, reinterpret_cast<lua_State*>(o)); break;
    case LUA_TUSERDATA: luaM_realloc(L, o, sizeudata(static_cast<Udata*>(o)->len), 0); break;
    default: break;
  }
}

// Runs the pending finalisers, newest first; each userdata goes back to the
// object list. At close an error in one must not stop the others.
static void RunFinalizers(lua_State* L, bool isProtected) {
  global_State* g = G(L);
  while (g->tmudata) {
    GCObject* o = g->tmudata;
    Udata* u = static_cast<Udata*>(o);
    g->tmudata = o->next;
    // FINALIZEDBIT stops the object from being queued again; once unreachable it is freed by a
    // later sweep.
    o->marked |= FINALIZEDBIT;
    luaC_linkudata(L, o);
    const TValue* tm = fasttm(L, u->metatable, TM_GC);
    if (!tm || !ttisfunction(tm)) continue;
    TValue f = *tm;
    // The handler is copied before luaD_checkstack, which may reallocate the stack; it is called
    // with the userdata as its only argument and no results.
    luaD_checkstack(L, 2);
    setobj(L->top, &f);
    setuvalue(L->top + 1, u);
    L->top += 2;
    if (!isProtected) {
      luaD_call(L, L->top - 2, 0);
      continue;
    }
    struct Call {
      static void run(lua_State* L, void*) { luaD_call(L, L->top - 2, 0); }
    };
    // An error leaves its value at the saved top; resetting top to base drops it before the next
    // finaliser.
    luaD_pcall(L, Call::run, nullptr, savestack(L, L->top - 2), 0);
    L->top = L->base;
  }
}

void luaC_collectgarbage(lua_State* L) {
  global_State* g = G(L);
  // A collection requested while one is in progress does nothing.
  if (g->gcrunning) return;
  g->gcrunning = true;
  Marker m{g};
  g->gray = nullptr;
  g->weak = nullptr;
  // Roots.
  m.markobject(g->mainthread);
  m.markvalue(&g->registry);
  m.markobject(g->defaultmeta);
  for (int i = 0; i <= LUA_TTYPEMETA_MAX; i++) m.markvalue(&g->typemeta[i]);
  // A running coroutine is marked too, as it may not be reachable from the roots.
  if (L != g->mainthread) m.markobject(L);
  // Userdata still awaiting their finaliser from an earlier pass are roots as well.
  for (GCObject* o = g->tmudata; o; o = o->next) m.markobject(o);
  m.propagate();
  // Unreachable userdata with a finaliser survive until it has run.
  GCObject** p = &g->rootudata;
  GCObject** tail = &g->tmudata;
  while (*tail) tail = &(*tail)->next;
  // Moves each such userdata from rootudata to the end of tmudata, keeping order. One already
  // finalised is not queued again and is freed by the sweep.
  while (*p) {
    GCObject* o = *p;
    if (!ismarked(o) && !(o->marked & FINALIZEDBIT)) {
      Udata* u = static_cast<Udata*>(o);
      if (fasttm(L, u->metatable, TM_GC) != nullptr) {
        *p = o->next;
        o->next = nullptr;
        *tail = o;
        tail = &o->next;
        continue;
      }
    }
    p = &o->next;
  }
  // Marking the queued userdata keeps all they reach alive for the finaliser; this comes before
  // cleartables, so weak entries to them survive.
  for (GCObject* o = g->tmudata; o; o = o->next) m.markobject(o);
  m.propagate();
  cleartables(g);
  // Sweep objects.
  for (GCObject** list : {&g->rootgc, &g->rootudata}) {
    p = list;
    while (*p) {
      GCObject* o = *p;
      if (ismarked(o)) {
        o->marked &= uint8_t(~MARKBIT);
        if (o->tt == LUA_TTHREAD) clearopenmarks(reinterpret_cast<lua_State*>(o));
        p = &o->next;
      } else {
        *p = o->next;
        luaC_freeobj(L, o);
      }
    }
  }
  // The queued userdata are on neither swept list, so their marks are cleared here, as are the
  // main thread's.
  g->mainthread->marked &= uint8_t(~MARKBIT);
  clearopenmarks(g->mainthread);
  for (GCObject* o = g->tmudata; o; o = o->next) o->marked &= uint8_t(~MARKBIT);
  // Sweep strings.
  stringtable* st = &g->strt;
  // Each hash chain is swept in place, unlinking unmarked strings; afterwards the table halves
  // when under a quarter full and larger than 64 slots.
  for (uint32_t i = 0; i < st->size; i++) {
    TString* prev = nullptr;
    TString* s = st->hash[i];
    while (s) {
      TString* following = static_cast<TString*>(s->next);
      if (ismarked(s)) {
        s->marked &= uint8_t(~MARKBIT);
        prev = s;
      } else {
        if (prev)
          prev->next = following;
        else
          st->hash[i] = following;
        st->nuse--;
        luaS_freestr(L, s);
      }
      s = following;
    }
  }
  if (st->nuse < st->size / 4 && st->size > 64) luaS_resize(L, st->size / 2);
  if (g->buffsize > 64 * 1024) {  // a huge concatenation should not pin its scratch buffer
    luaM_realloc(L, g->buff, g->buffsize, 0);
    g->buff = nullptr;
    g->buffsize = 0;
  }
  // The next collection comes when allocation doubles the live size, at least MINTHRESHOLD. With a
  // ceiling, nblocks 100k and ceiling 300k give min(200k, 100k + 100k) = 200k; ceiling 200k gives
  // min(200k, 150k) = 150k.
  g->GCthreshold = 2 * g->nblocks;
  if (g->GCthreshold < MINTHRESHOLD) g->GCthreshold = MINTHRESHOLD;
  // Under a ceiling, the next collection comes halfway there, so garbage
  // is seldom what fills it.
  const size_t ceiling = lua_getmemoryceiling();
  if (ceiling != 0 && g->nblocks < ceiling)
    g->GCthreshold = std::min(g->GCthreshold, g->nblocks + (ceiling - g->nblocks) / 2);
#ifdef QXLUA_GC_STRESS
  g->GCthreshold = 0;  // debugging aid: collect at every safe point
#endif
  g->gcrunning = false;
  // Finalisers run unprotected here: an error in one propagates to the caller with the rest still
  // on tmudata, where the next collection marks them as roots.
  RunFinalizers(L, false);
}

// Queues every userdata with a __gc handler not yet finalised, reachable or not, then runs all
// finalisers protected.
void luaC_callallgcTM(lua_State* L) {
  global_State* g = G(L);
  // At close every userdata with a finaliser is collected.
  GCObject** p = &g->rootudata;
  GCObject** tail = &g->tmudata;
  while (*tail) tail = &(*tail)->next;
  while (*p) {
    GCObject* o = *p;
    if (!(o->marked & FINALIZEDBIT) &&
        fasttm(L, static_cast<Udata*>(o)->metatable, TM_GC) != nullptr) {
      *p = o->next;
      o->next = nullptr;
      *tail = o;
      tail = &o->next;
      continue;
    }
    p = &o->next;
  }
  RunFinalizers(L, true);
}

// Frees every object without running finalisers. Open upvalues are on no collector list, so each
// thread's are freed before the thread itself.
void luaC_freeall(lua_State* L) {
  global_State* g = G(L);
  while (g->rootudata) {
    GCObject* o = g->rootudata;
    g->rootudata = o->next;
    luaC_freeobj(L, o);
  }
  while (g->rootgc) {
    GCObject* o = g->rootgc;
    g->rootgc = o->next;
    if (o->tt == LUA_TTHREAD) {
      lua_State* th = reinterpret_cast<lua_State*>(o);
      while (th->openupval) {
        UpVal* u = th->openupval;
        th->openupval = u->opennext;
        luaM_realloc(L, u, sizeof(UpVal), 0);
      }
    }
    luaC_freeobj(L, o);
  }
}

}  // namespace qxlua
