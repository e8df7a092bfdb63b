/*
 * Implements a hybrid table. Integer keys 1..sizearray live in a plain array, and all other keys
 * live in a power-of-two hash part whose nodes chain collisions through `next` inside the same
 * node vector. Reads go through luaH_get and its typed variants. Writes go through luaH_set and
 * its variants, which fall into newkey when a key is absent. When newkey finds no free node,
 * rehash counts the integer keys by power-of-two slice, picks an array size that would be more
 * than half full, and resize rebuilds both parts. An empty hash part is the shared static dummy
 * node, which loops and frees over the node vector test for first.
 */
#include "lua/table.h"

#include "lua/debug.h"
#include "lua/gc.h"
#include "lua/string.h"

#include <cmath>

namespace qxlua {

namespace {

constexpr int MAXBITS = 26;  // array and hash parts hold at most 2^26 slots

// Shared by every table with an empty hash part; its key and value are nil, so any lookup through
// it fails. newkey never stores into it and rehashes instead.
Node dummynode_ = {{{nullptr}, LUA_TNIL}, {{nullptr}, LUA_TNIL}, nullptr};
inline Node* dummynode() { return &dummynode_; }

// Xor-shift, multiply, xor-shift, then keeps the low 32 bits, so the high bits of a pointer or a
// double's bit pattern reach the low bits that the node mask keeps.
inline uint32_t mixbits(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return uint32_t(x);
}

// sizenode is a power of two, so masking picks a slot: with 8 nodes, h & 7.
inline Node* hashpow2(const Table* t, uint32_t h) { return &t->node[h & uint32_t(sizenode(t) - 1)]; }

inline Node* hashnum(const Table* t, lua_Number n) {
  // Whole numbers fold their bits above the node mask onto the low ones:
  // neighbouring keys share cache lines and power-of-two strides spread.
  if (n >= -2147483648.0 && n <= 2147483647.0) {
    // With lsizenode 3, key 9 gives 9 ^ (9 >> 3) = 8, and masking puts it in node 0; key 1 gives 1
    // ^ 0 and lands in node 1.
    const int32_t k = int32_t(n);
    if (lua_Number(k) == n) {
      const uint32_t u = uint32_t(k);
      return hashpow2(t, u ^ (u >> t->lsizenode));
    }
  }
  if (n == 0) n = 0;  // -0 and 0 are one key
  uint64_t bits;
  memcpy(&bits, &n, sizeof bits);
  return hashpow2(t, mixbits(bits));
}

inline Node* hashptr(const Table* t, const void* p) { return hashpow2(t, mixbits(uint64_t(uintptr_t(p)))); }

// The array index of a number key, or -1.
inline int arrayindex(const TValue* key) {
  if (ttisnumber(key)) {
    lua_Number n = nvalue(key);
    if (n >= 1 && n <= lua_Number(1 << MAXBITS)) {
      int k = int(n);
      if (lua_Number(k) == n) return k;
    }
  }
  return -1;
}

// Reallocates in place, grow or shrink, and sets only the newly added tail slots to nil.
void setarrayvector(lua_State* L, Table* t, int size) {
  luaM_reallocvector(L, t->array, size_t(t->sizearray), size_t(size));
  for (int i = t->sizearray; i < size; i++) setnilvalue(&t->array[i]);
  t->sizearray = size;
}

// With lsize 0 and no node vector, the table gets the dummy node. Otherwise 2^lsize nil nodes are
// allocated. firstfree starts one past the end because getfreepos scans downward.
void setnodevector(lua_State* L, Table* t, int lsize) {
  if (lsize == 0 && false) {
  }
  int size = 1 << lsize;
  if (lsize > MAXBITS) luaG_runerror(L, "table overflow");
  if (lsize == 0 && t->node == nullptr) {
    t->node = dummynode();
    t->lsizenode = 0;
    t->firstfree = nullptr;
    return;
  }
  t->node = luaM_newvector<Node>(L, size_t(size));
  for (int i = 0; i < size; i++) {
    t->node[i].next = nullptr;
    setnilvalue(&t->node[i].key);
    setnilvalue(&t->node[i].val);
  }
  t->lsizenode = uint8_t(lsize);
  t->firstfree = &t->node[size];
}

// nums[i] counts integer keys k with 2^(i-1) < k <= 2^i. The result n is the largest power of two
// for which more than n/2 of keys 1..n are in use. For keys 1, 2, 3 and 5, sizes 1, 2 and 4 all
// qualify but 8 (4 of 8 used) does not. So narray becomes 4 and key 5 is counted into the returned
// hash size.
int computesizes(int nums[], int ntotal, int* narray) {
  int a = 0, na = 0, n = 0;
  for (int i = 0, twotoi = 1; twotoi / 2 < *narray && i <= MAXBITS; i++, twotoi *= 2) {
    if (nums[i] > 0) {
      a += nums[i];
      if (a > twotoi / 2) {
        n = twotoi;
        na = a;
      }
    }
  }
  *narray = n;
  return ntotal - na;
}

// Puts key k into the same slice scheme rehash uses for the array part.
void countint(const TValue* key, int nums[]) {
  int k = arrayindex(key);
  if (k > 0) nums[luaO_log2(unsigned(k - 1)) + 1]++;
}

void resize(lua_State* L, Table* t, int nasize, int nhsize);

// The extra key about to be inserted is counted as if already stored, so the new sizes leave room
// for it. nasize starts as the total number of integer-key entries, which bounds the slice loop in
// computesizes.
void rehash(lua_State* L, Table* t, const TValue* extra) {
  int nums[MAXBITS + 2] = {0};
  int totaluse = 0;
  // Array part by slices 2^(lg-1) < k <= 2^lg (slice 0 holds k = 1).
  for (int lg = 0, k = 1; lg <= MAXBITS && k <= t->sizearray; lg++) {
    const int last = (1 << lg) < t->sizearray ? (1 << lg) : t->sizearray;
    int used = 0;
    for (; k <= last; k++) used += !ttisnil(&t->array[k - 1]);
    nums[lg] += used;
    totaluse += used;
  }
  int nodes = t->node == dummynode() ? 0 : sizenode(t);
  for (int i = 0; i < nodes; i++) {
    Node* n = &t->node[i];
    if (!ttisnil(&n->val)) {
      countint(&n->key, nums);
      totaluse++;
    }
  }
  countint(extra, nums);
  totaluse++;
  int na = 0;
  for (int i = 0; i <= MAXBITS; i++) na += nums[i];
  int nasize = na;
  int nhsize = computesizes(nums, totaluse, &nasize);
  resize(L, t, nasize, nhsize);
}

void resize(lua_State* L, Table* t, int nasize, int nhsize) {
  int oldasize = t->sizearray;
  Node* oldnode = t->node;
  int oldhsize = oldnode == dummynode() ? 0 : sizenode(t);
  // Rounds nhsize up to a power of two: 5 entries give lsize 3, that is 8 nodes, and 1 entry gives
  // a single node.
  int lsize = nhsize > 0 ? luaO_log2(unsigned(nhsize - 1)) + 1 : 0;
  if (nhsize == 1) lsize = 0;
  // The array part grows and shrinks in place (realloc), so a large array
  // is never held twice; only the hash part is rebuilt from a copy.
  if (nasize > oldasize) setarrayvector(L, t, nasize);
  // Clearing node first makes setnodevector fall back to the dummy node.
  if (nhsize == 0) {
    t->node = nullptr;
    setnodevector(L, t, 0);
  } else {
    if (lsize > MAXBITS) luaG_runerror(L, "table overflow");
    const int size = 1 << lsize;
    Node* fresh = luaM_newvector<Node>(L, size_t(size));
    for (int i = 0; i < size; i++) {
      fresh[i].next = nullptr;
      setnilvalue(&fresh[i].key);
      setnilvalue(&fresh[i].val);
    }
    t->node = fresh;
    t->lsizenode = uint8_t(lsize);
    t->firstfree = &fresh[size];
  }
  // The array shrinks only after the new hash part exists, because the tail entries are reinserted
  // into it through luaH_setnum.
  if (nasize < oldasize) {
    t->sizearray = nasize;  // the tail moves to the hash part
    for (int i = nasize; i < oldasize; i++)
      if (!ttisnil(&t->array[i])) setobj(luaH_setnum(L, t, i + 1), &t->array[i]);
    luaM_reallocvector(L, t->array, size_t(oldasize), size_t(nasize));
  }
  // The old nodes are reinserted after the array has grown, so small integer keys previously in
  // the hash part land in the array. The old vector is freed only at the end because the entries
  // are copied out of it.
  for (int i = oldhsize - 1; i >= 0; i--) {
    Node* old = &oldnode[i];
    if (!ttisnil(&old->val)) setobj(luaH_set(L, t, &old->key), &old->val);
  }
  if (oldhsize) luaM_freearray(L, oldnode, size_t(oldhsize));
}

// firstfree only moves downward, so each node is examined at most once between rehashes. Returning
// null makes newkey rehash.
Node* getfreepos(Table* t) {
  if (!t->firstfree) return nullptr;
  while (t->firstfree > t->node) {
    t->firstfree--;
    if (ttisnil(&t->firstfree->key)) return t->firstfree;
  }
  return nullptr;
}

// Stores the key and returns its value slot, which the caller must fill. If the main position is
// taken, a free node is claimed. An occupant that does not belong at this main position is moved
// out to the free node and its chain predecessor relinked. Otherwise the new key goes into the
// free node, chained right after the main position.
TValue* newkey(lua_State* L, Table* t, const TValue* key) {
  Node* mp = luaH_mainposition(t, key);
  // A node whose value is nil counts as free even if it still holds an old key, so a removed
  // entry's slot is reused in place with its chain link kept.
  if (t->node == dummynode() || !ttisnil(&mp->val) || (mp->key.tt != LUA_TNIL && mp->key.tt != key->tt && false)) {
    Node* n = t->node == dummynode() ? nullptr : getfreepos(t);
    if (!n) {
      // After rehash there is room, and luaH_set redoes both the lookup and the insertion against
      // the new layout.
      rehash(L, t, key);
      return luaH_set(L, t, key);
    }
    Node* othern = luaH_mainposition(t, &mp->key);
    if (othern != mp) {
      while (othern->next != mp) othern = othern->next;
      othern->next = n;
      *n = *mp;
      mp->next = nullptr;
      setnilvalue(&mp->val);
    } else {
      n->next = mp->next;
      mp->next = n;
      mp = n;
    }
  }
  mp->key = *key;
  return &mp->val;
}

}  // namespace

// Strings use their stored hash, booleans hash as 0 or 1, and light userdata and collectable
// objects hash by address.
Node* luaH_mainposition(const Table* t, const TValue* key) {
  switch (key->tt) {
    case LUA_TNUMBER: return hashnum(t, nvalue(key));
    case LUA_TSTRING:
    case LUA_TWSTRING: return hashpow2(t, tsvalue(key)->hash);
    case LUA_TBOOLEAN: return hashpow2(t, uint32_t(key->value.b));
    case LUA_TLIGHTUSERDATA: return hashptr(t, key->value.p);
    default: return hashptr(t, gcvalue(key));
  }
}

// Sizes are hints and are clamped. lnhash is one more than the log2 of the node count: 0 means the
// dummy node, 1 gives one node, and 3 gives four. The metatable comes from the per-type entry when
// it holds a table, otherwise from defaultmeta.
Table* luaH_new(lua_State* L, int narray, int lnhash) {
  Table* t = static_cast<Table*>(luaM_realloc(L, nullptr, 0, sizeof(Table)));
  t->tt = LUA_TTABLE;
  t->marked = 0;
  t->flags = 0xFF;
  const TValue* tm = &G(L)->typemeta[LUA_TTABLE];
  t->metatable = ttistable(tm) ? hvalue(tm) : G(L)->defaultmeta;
  t->array = nullptr;
  t->sizearray = 0;
  t->node = nullptr;
  t->lsizenode = 0;
  t->firstfree = nullptr;
  t->gclist = nullptr;
  luaC_link(L, t);
  if (narray < 0) narray = 0;
  if (narray > (1 << 16)) narray = 1 << 16;  // sizes are hints: clamp them
  if (lnhash < 0) lnhash = 0;
  if (lnhash > 17) lnhash = 17;
  setarrayvector(L, t, narray);
  if (lnhash == 0) {
    setnodevector(L, t, 0);
  } else {
    t->node = nullptr;
    int size = 1 << (lnhash - 1);
    t->node = luaM_newvector<Node>(L, size_t(size));
    for (int i = 0; i < size; i++) {
      t->node[i].next = nullptr;
      setnilvalue(&t->node[i].key);
      setnilvalue(&t->node[i].val);
    }
    t->lsizenode = uint8_t(lnhash - 1);
    t->firstfree = &t->node[size];
  }
  return t;
}

// Frees the node vector unless it is the dummy node, then the array, then the table itself.
void luaH_free(lua_State* L, Table* t) {
  luaH_nilstored(L, t);  // a new table may get this address
  if (t->node != dummynode()) luaM_freearray(L, t->node, size_t(sizenode(t)));
  if (t->array) luaM_freearray(L, t->array, size_t(t->sizearray));
  luaM_realloc(L, t, sizeof(Table), 0);
}

const TValue* luaH_getnum(Table* t, int key) {
  // The unsigned comparison sends 0 and negative keys, which wrap to huge values, to the hash
  // search.
  if (unsigned(key - 1) < unsigned(t->sizearray)) return &t->array[key - 1];
  lua_Number nk = lua_Number(key);
  for (Node* n = hashnum(t, nk); n; n = n->next)
    if (ttisnumber(&n->key) && nvalue(&n->key) == nk) return &n->val;
  return &luaO_nilobject;
}

const TValue* luaH_getwstr(Table* t, TString* key) {
  for (Node* n = hashpow2(t, key->hash); n; n = n->next)
    if (n->key.tt == LUA_TWSTRING && tsvalue(&n->key) == key) return &n->val;
  return &luaO_nilobject;
}

// Number keys that fit the array range go through luaH_getnum, which checks the array and then the
// hash part. Keys of other types are compared by type and by identity of their stored value.
const TValue* luaH_get(Table* t, const TValue* key) {
  switch (key->tt) {
    case LUA_TSTRING: return luaH_getstr(t, tsvalue(key));
    case LUA_TWSTRING: return luaH_getwstr(t, tsvalue(key));
    case LUA_TNIL: return &luaO_nilobject;
    case LUA_TNUMBER: {
      int k = arrayindex(key);
      if (k > 0) return luaH_getnum(t, k);
      lua_Number nk = nvalue(key);
      for (Node* n = hashnum(t, nk); n; n = n->next)
        if (ttisnumber(&n->key) && nvalue(&n->key) == nk) return &n->val;
      return &luaO_nilobject;
    }
    default:
      for (Node* n = luaH_mainposition(t, key); n; n = n->next)
        if (n->key.tt == key->tt && n->key.value.gc == key->value.gc) return &n->val;
      return &luaO_nilobject;
  }
}

// luaH_get never finds a nil or NaN key, so every such key reaches the error checks here. Other
// absent keys get a new slot.
TValue* luaH_set(lua_State* L, Table* t, const TValue* key) {
  const TValue* p = luaH_get(t, key);
  t->flags = 0;
  if (p != &luaO_nilobject) return const_cast<TValue*>(p);
  if (ttisnil(key)) luaG_runerror(L, "table index is nil");
  if (ttisnumber(key) && std::isnan(nvalue(key))) luaG_runerror(L, "table index is NaN");
  return newkey(L, t, key);
}

TValue* luaH_setnum(lua_State* L, Table* t, int key) {
  const TValue* p = luaH_getnum(t, key);
  if (p != &luaO_nilobject) return const_cast<TValue*>(p);
  TValue k;
  setnvalue(&k, lua_Number(key));
  return newkey(L, t, &k);
}

TValue* luaH_setstr(lua_State* L, Table* t, TString* key) {
  const TValue* p = luaH_getstr(t, key);
  t->flags = 0;
  if (p != &luaO_nilobject) return const_cast<TValue*>(p);
  TValue k;
  setsvalue(&k, key);
  return newkey(L, t, &k);
}

// Skips the lookup, so the caller must already know that key is absent; otherwise the table would
// get a second node for the same key.
TValue* luaH_newstrkey(lua_State* L, Table* t, TString* key) {
  t->flags = 0;
  TValue k;
  setsvalue(&k, key);
  return newkey(L, t, &k);
}

int luaH_next(lua_State* L, Table* t, TValue* key) {
  const int more = luaH_trynext(L, t, key);
  if (more < 0) luaG_runerror(L, "invalid key for `next'");
  return more;
}

// Walks the array part and then the node vector in order, using one combined index. It writes the
// next key to key[0] and its value to key[1], so `key` must point to two TValues. It returns 1
// when an entry was written, 0 at the end, and -1 when the given key is not in the table.
int luaH_trynext(lua_State* L, Table* t, TValue* key) {
  int i;
  int& hint = G(L)->nextnode;
  if (ttisnil(key)) {
    i = -1;
  } else {
    int k = arrayindex(key);
    if (k > 0 && k <= t->sizearray) {
      i = k - 1;
    } else if (t->node != dummynode() && hint < sizenode(t) && luaO_rawequalObj(&t->node[hint].key, key)) {
      i = hint + t->sizearray;  // the node the last step returned: a key lives in one node only
    } else {
      const TValue* v = luaH_get(t, key);
      if (v == &luaO_nilobject) return -1;
      Node* n = reinterpret_cast<Node*>(const_cast<TValue*>(v));  // val is the first member
      i = int(n - t->node) + t->sizearray;
    }
  }
  for (i++; i < t->sizearray; i++) {
    if (!ttisnil(&t->array[i])) {
      setnvalue(key, lua_Number(i + 1));
      setobj(key + 1, &t->array[i]);
      return 1;
    }
  }
  if (t->node == dummynode()) return 0;
  for (i -= t->sizearray; i < sizenode(t); i++) {
    if (!ttisnil(&t->node[i].val)) {
      setobj(key, &t->node[i].key);
      setobj(key + 1, &t->node[i].val);
      hint = i;
      return 1;
    }
  }
  return 0;
}

// Counts n such that keys 1..n are all non-nil, continuing into the hash part once the array is
// exhausted. The count resumes from the value cached for the same table in the global state, and
// the new count is cached for the next call.
int luaH_leadingcount(lua_State* L, Table* t) {
  global_State* g = G(L);
  int n = g->seqtable == t ? g->seqlen : 0;
  while (n < t->sizearray && !ttisnil(&t->array[n])) n++;
  if (n >= t->sizearray) {
    while (n < INT_MAX && !ttisnil(luaH_getnum(t, n + 1))) n++;
  }
  g->seqtable = t;
  g->seqlen = n;
  return n;
}

// Returns the largest positive number key with a non-nil value, truncated toward zero, so a key of
// 7.5 gives 7. It returns 0 when there is none. Only the last non-nil array slot is checked, but
// every hash node is scanned.
int luaH_maxnumkey(Table* t) {
  lua_Number best = 0;
  for (int i = t->sizearray - 1; i >= 0; i--)
    if (!ttisnil(&t->array[i])) {
      best = i + 1;
      break;
    }
  if (t->node != dummynode()) {
    for (int i = 0; i < sizenode(t); i++) {
      Node* n = &t->node[i];
      if (ttisnumber(&n->key) && !ttisnil(&n->val) && nvalue(&n->key) > best) best = nvalue(&n->key);
    }
  }
  return lua_number2int(std::trunc(best));
}

}  // namespace qxlua
