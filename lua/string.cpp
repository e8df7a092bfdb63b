/*
 * Interns narrow and wide strings in one chained hash table whose size must stay a power of two,
 * because buckets are chosen by masking the hash. A lookup hashes the units, walks one bucket and
 * matches tag, length, hash and contents. On a miss, newstring allocates the header and units in
 * one block, prepends it to the bucket, and doubles the table once entries outnumber buckets.
 * luaS_resize relinks the chains by their stored hashes. luaS_freeall releases everything at once.
 */
#include "lua/string.h"

#include "lua/gc.h"

#include <type_traits>

namespace qxlua {

namespace {

template <typename Unit>
uint32_t hashunits(const Unit* str, size_t l) {
  uint32_t h = uint32_t(l);
  // step is l/32+1. For l = 100, step is 4 and the loop reads the units at indices 99, 95, …, 3,
  // which is 25 units.
  size_t step = (l >> 5) + 1;  // long strings sample at most 32 units
  for (size_t l1 = l; l1 >= step; l1 -= step)
    h = h ^ ((h << 5) + (h >> 2) + uint32_t(static_cast<typename std::make_unsigned<Unit>::type>(str[l1 - 1])));
  return h;
}

template <typename Unit>
TString* newstring(lua_State* L, const Unit* str, size_t l, uint32_t h, int tag) {
  size_t bytes = sizeof(TString) + sizeof(Unit) * (l + 1);
  if (l >= size_t(0xFFFFFFFD) / sizeof(Unit)) luaM_toobig(L);
  TString* ts = static_cast<TString*>(luaM_realloc(L, nullptr, 0, bytes));
  ts->next = nullptr;
  ts->tt = uint8_t(tag);
  ts->marked = 0;
  ts->reserved = 0;
  ts->hash = h;
  ts->len = l;
  // The units sit right after the header and end with a zero unit, so the narrow data can be read
  // as a C string.
  Unit* d = reinterpret_cast<Unit*>(ts + 1);
  if (l) memcpy(d, str, l * sizeof(Unit));
  d[l] = 0;
  stringtable* tb = &G(L)->strt;
  uint32_t b = h & (tb->size - 1);
  ts->next = tb->hash[b];
  tb->hash[b] = ts;
  tb->nuse++;
  // The table doubles when nuse passes size, up to the cap; past the cap, chains simply grow
  // longer.
  if (tb->nuse > tb->size && tb->size <= 0x3FFFFFFE / 2) luaS_resize(L, tb->size * 2);
  return ts;
}

}  // namespace

void luaS_resize(lua_State* L, uint32_t newsize) {
  stringtable* tb = &G(L)->strt;
  TString** newhash = luaM_newvector<TString*>(L, newsize);
  for (uint32_t i = 0; i < newsize; i++) newhash[i] = nullptr;
  for (uint32_t i = 0; i < tb->size; i++) {
    TString* p = tb->hash[i];
    while (p) {
      TString* next = static_cast<TString*>(p->next);
      // Each string keeps its full hash, so moving it needs only the new mask; newsize must be a
      // power of two.
      uint32_t b = p->hash & (newsize - 1);
      p->next = newhash[b];
      newhash[b] = p;
      p = next;
    }
  }
  luaM_freearray(L, tb->hash, tb->size);
  tb->size = newsize;
  tb->hash = newhash;
}

TString* luaS_newlstr(lua_State* L, const char* str, size_t l) {
  uint32_t h = hashunits(str, l);
  stringtable* tb = &G(L)->strt;
  for (TString* ts = tb->hash[h & (tb->size - 1)]; ts; ts = static_cast<TString*>(ts->next)) {
    // The tag test is what keeps narrow and wide strings apart. For example, the empty narrow and
    // the empty wide string both have length 0 and hash 0.
    if (ts->tt == LUA_TSTRING && ts->len == l && ts->hash == h && memcmp(str, ts->data(), l) == 0)
      return ts;
  }
  return newstring(L, str, l, h, LUA_TSTRING);
}

TString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t l) {
  uint32_t h = hashunits(str, l);
  stringtable* tb = &G(L)->strt;
  for (TString* ts = tb->hash[h & (tb->size - 1)]; ts; ts = static_cast<TString*>(ts->next)) {
    if (ts->tt == LUA_TWSTRING && ts->len == l && ts->hash == h &&
        memcmp(str, ts->wdata(), l * sizeof(lua_WChar)) == 0)
      return ts;
  }
  return newstring(L, str, l, h, LUA_TWSTRING);
}

void luaS_freestr(lua_State* L, TString* ts) {
  // The size given back is computed from the tag, matching the two layouts newstring allocates.
  luaM_realloc(L, ts, ts->tt == LUA_TWSTRING ? sizewstring(ts->len) : sizestring(ts->len), 0);
}

void luaS_freeall(lua_State* L) {
  stringtable* tb = &G(L)->strt;
  for (uint32_t i = 0; i < tb->size; i++) {
    TString* p = tb->hash[i];
    while (p) {
      TString* next = static_cast<TString*>(p->next);
      luaS_freestr(L, p);
      p = next;
    }
  }
  luaM_freearray(L, tb->hash, tb->size);
  tb->hash = nullptr;
  // After this the table has no buckets, so nothing may be interned until luaS_resize gives it a
  // size again.
  tb->size = 0;
  tb->nuse = 0;
}

Udata* luaS_newudata(lua_State* L, size_t s) {
  // The check runs before sizeudata adds the header, so the sum cannot wrap.
  if (s >= size_t(0xFFFFFFFD) - sizeof(Udata)) luaM_toobig(L);
  Udata* u = static_cast<Udata*>(luaM_realloc(L, nullptr, 0, sizeudata(s)));
  u->tt = LUA_TUSERDATA;
  u->marked = 0;
  u->boxed = 0;
  u->len = s;
  u->metatable = nullptr;
  u->gclist = nullptr;
  luaC_linkudata(L, u);
  return u;
}

}  // namespace qxlua
