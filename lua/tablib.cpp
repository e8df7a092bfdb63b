// The table library of Lua 5.0: sizes through getn/setn (the "n" field).
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"

#include <string>

namespace qxlua {

namespace {

int CheckedSize(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  return luaL_getn(L, 1);
}

int tab_foreachi(lua_State* L) {
  const int n = CheckedSize(L);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, 2);
    lua_pushnumber(L, i);
    lua_rawgeti(L, 1, i);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
  }
  return 0;
}

int tab_foreach(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 2);
  }
  return 0;
}

int tab_getn(lua_State* L) {
  lua_pushnumber(L, CheckedSize(L));
  return 1;
}

int tab_setn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_setn(L, 1, luaL_checkint(L, 2));
  return 0;
}

int tab_insert(lua_State* L) {
  int value_arg = lua_gettop(L);
  int n = CheckedSize(L) + 1;
  int pos = n;
  if (value_arg != 2) {
    pos = luaL_checkint(L, 2);
    if (pos > n) n = pos;
    value_arg = 3;
  }
  luaL_setn(L, 1, n);
  for (int i = n - 1; i >= pos; i--) {
    lua_rawgeti(L, 1, i);
    lua_rawseti(L, 1, i + 1);
  }
  lua_pushvalue(L, value_arg);
  lua_rawseti(L, 1, pos);
  return 0;
}

int tab_remove(lua_State* L) {
  const int n = CheckedSize(L);
  int pos = luaL_optint(L, 2, n);
  if (n <= 0) return 0;
  luaL_setn(L, 1, n - 1);
  lua_rawgeti(L, 1, pos);
  for (; pos < n; pos++) {
    lua_rawgeti(L, 1, pos + 1);
    lua_rawseti(L, 1, pos);
  }
  lua_pushnil(L);
  lua_rawseti(L, 1, n);
  return 1;
}

int tab_concat(lua_State* L) {
  size_t lsep;
  const char* sep = luaL_optlstring(L, 2, "", &lsep);
  luaL_checktype(L, 1, LUA_TTABLE);
  int i = luaL_optint(L, 3, 1);
  const int last = lua_isnoneornil(L, 4) ? luaL_getn(L, 1) : luaL_checkint(L, 4);
  std::string out;
  for (; i <= last; i++) {
    lua_rawgeti(L, 1, i);
    const int t = lua_type(L, -1);
    luaL_argcheck(L, t == LUA_TSTRING || t == LUA_TNUMBER, 1, "table contains non-strings");
    const char* s = lua_tostring(L, -1);
    out.append(s, lua_strlen(L, -1));
    lua_pop(L, 1);
    if (i != last) out.append(sep, lsep);
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// --- sort: quicksort with median-of-three; an inconsistent order function
// is caught before any index leaves the range.

bool SortLess(lua_State* L, int a, int b) {
  if (!lua_isnil(L, 2)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, a - 1);
    lua_pushvalue(L, b - 2);
    lua_call(L, 2, 1);
    const bool r = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return r;
  }
  return lua_lessthan(L, a, b) != 0;
}

// Compares t[i] and t[j] (both pushed temporarily).
bool LessAt(lua_State* L, int i, int j) {
  lua_rawgeti(L, 1, i);
  lua_rawgeti(L, 1, j);
  const bool r = SortLess(L, -2, -1);
  lua_pop(L, 2);
  return r;
}

void Swap(lua_State* L, int i, int j) {
  lua_rawgeti(L, 1, i);
  lua_rawgeti(L, 1, j);
  lua_rawseti(L, 1, i);
  lua_rawseti(L, 1, j);
}

void InvalidOrder(lua_State* L) { luaL_error(L, "invalid order function for sorting"); }

void SortRange(lua_State* L, int lo, int hi) {
  while (lo < hi) {
    if (LessAt(L, hi, lo)) Swap(L, lo, hi);
    if (hi - lo == 1) return;
    const int mid = lo + (hi - lo) / 2;
    if (LessAt(L, mid, lo)) {
      Swap(L, mid, lo);
    } else if (LessAt(L, hi, mid)) {
      Swap(L, mid, hi);
    }
    if (hi - lo == 2) return;
    lua_rawgeti(L, 1, mid);  // the pivot stays on the stack top
    Swap(L, mid, hi - 1);
    int i = lo;
    int j = hi - 1;
    for (;;) {
      for (;;) {
        if (++i >= hi) InvalidOrder(L);
        lua_rawgeti(L, 1, i);
        const bool less = SortLess(L, -1, -2);
        lua_pop(L, 1);
        if (!less) break;
      }
      for (;;) {
        if (--j < lo) InvalidOrder(L);
        lua_rawgeti(L, 1, j);
        const bool less = SortLess(L, -2, -1);
        lua_pop(L, 1);
        if (!less) break;
      }
      if (j < i) break;
      Swap(L, i, j);
    }
    lua_pop(L, 1);
    Swap(L, hi - 1, i);
    if (i - lo < hi - i) {
      SortRange(L, lo, i - 1);
      lo = i + 1;
    } else {
      SortRange(L, i + 1, hi);
      hi = i - 1;
    }
  }
}

int tab_sort(lua_State* L) {
  const int n = CheckedSize(L);
  luaL_checkstack(L, 40, "");
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  SortRange(L, 1, n);
  return 0;
}

const luaL_reg kTableFunctions[] = {
    {"concat", tab_concat}, {"foreach", tab_foreach}, {"foreachi", tab_foreachi}, {"getn", tab_getn},
    {"setn", tab_setn},     {"sort", tab_sort},       {"insert", tab_insert},     {"remove", tab_remove},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_table(lua_State* L) {
  luaL_openlib(L, LUA_TABLIBNAME, kTableFunctions, 0);
  return 1;
}

}  // namespace qxlua
