// Tables: an array part and a chained scatter hash part.
#pragma once

#include "lua/state.h"

namespace qxlua {

Table* luaH_new(lua_State* L, int narray, int lnhash);
void luaH_free(lua_State* L, Table* t);
const TValue* luaH_get(Table* t, const TValue* key);
const TValue* luaH_getnum(Table* t, int key);
// Inline: the interpreter's globals, fields and methods go through it.
inline const TValue* luaH_getstr(const Table* t, const TString* key) {
  for (Node* n = &t->node[key->hash & uint32_t(sizenode(t) - 1)]; n; n = n->next)
    if (n->key.tt == LUA_TSTRING && n->key.value.gc == key) return &n->val;
  return &luaO_nilobject;
}
const TValue* luaH_getwstr(Table* t, TString* key);
TValue* luaH_set(lua_State* L, Table* t, const TValue* key);
TValue* luaH_setnum(lua_State* L, Table* t, int key);
TValue* luaH_setstr(lua_State* L, Table* t, TString* key);
// A string key known to be absent.
TValue* luaH_newstrkey(lua_State* L, Table* t, TString* key);
// Advances the traversal at key (a stack slot); pushes nothing, writes key
// and value into key[0], key[1]. Returns 0 at the end.
int luaH_next(lua_State* L, Table* t, TValue* key);
// The same, returning -1 for a key not in the table instead of raising.
int luaH_trynext(lua_State* L, Table* t, TValue* key);
// How many of t[1], t[2], ... are non-nil before the first nil.
int luaH_leadingcount(lua_State* L, Table* t);
// Every store of nil into a table goes through here (see global_State::seqtable).
inline void luaH_nilstored(lua_State* L, const Table* t) {
  if (G(L)->seqtable == t) G(L)->seqtable = nullptr;
}
// Largest numeric key with a non-nil value, truncated (0 when none).
int luaH_maxnumkey(Table* t);
Node* luaH_mainposition(const Table* t, const TValue* key);
inline size_t luaH_memsize(const Table* t) {
  return sizeof(Table) + sizeof(TValue) * size_t(t->sizearray) + (t->node ? sizeof(Node) * size_t(sizenode(t)) : 0);
}

}  // namespace qxlua
