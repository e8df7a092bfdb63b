// The string table: narrow and wide strings interned together.
#pragma once

#include "lua/state.h"

namespace qxlua {

// GC mark bits.
constexpr uint8_t MARKBIT = 1;
constexpr uint8_t FIXEDBIT = 2;      // never collected (reserved words, event names)
constexpr uint8_t FINALIZEDBIT = 4;  // userdata whose finaliser was queued
constexpr uint8_t KEYWEAKBIT = 8;
constexpr uint8_t VALUEWEAKBIT = 16;

// The longest string a script can make, in characters.
constexpr size_t kMaxStringLength = 0x7FFFFFFE;

void luaS_resize(lua_State* L, uint32_t newsize);
TString* luaS_newlstr(lua_State* L, const char* str, size_t l);
TString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t l);
inline TString* luaS_new(lua_State* L, const char* s) { return luaS_newlstr(L, s, strlen(s)); }
inline void luaS_fix(TString* s) { s->marked |= FIXEDBIT; }
void luaS_freeall(lua_State* L);
inline size_t sizestring(size_t l) { return sizeof(TString) + l + 1; }
inline size_t sizewstring(size_t l) { return sizeof(TString) + 2 * (l + 1); }
void luaS_freestr(lua_State* L, TString* ts);
Udata* luaS_newudata(lua_State* L, size_t s);
inline size_t sizeudata(size_t l) { return sizeof(Udata) + l; }

}  // namespace qxlua
