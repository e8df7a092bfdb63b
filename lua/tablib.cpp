// The table library of Lua 5.0: sizes through getn/setn (the "n" field).
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"
#include "lua/object.h"
#include "lua/scriptmemory.h"
#include "lua/string.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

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

// Work that runs no instructions counts towards the count hook like the
// loop it stands in for (a step per item, one per 16 bytes copied), so an
// end request is heard while a huge result is built.
class StepCharge {
 public:
  explicit StepCharge(lua_State* L) : L_(L) {}
  void Add(size_t steps) {
    pending_ += steps;
    if (pending_ >= kStretch) {
      lua_chargehook(L_, static_cast<int>(std::min<size_t>(pending_, INT_MAX)));
      pending_ = 0;
    }
  }

 private:
  static constexpr size_t kStretch = 1 << 12;
  lua_State* L_;
  size_t pending_ = 0;
};

int tab_concat(lua_State* L) {
  size_t lsep;
  const char* sep = luaL_optlstring(L, 2, "", &lsep);
  luaL_checktype(L, 1, LUA_TTABLE);
  const int64_t first = luaL_optint(L, 3, 1);
  const int64_t last = lua_isnoneornil(L, 4) ? luaL_getn(L, 1) : luaL_checkint(L, 4);
  StepCharge charge(L);
  // The length first: a result beyond the longest string is refused
  // before anything is built.
  size_t total = 0;
  for (int64_t i = first; i <= last; i++) {
    lua_rawgeti(L, 1, static_cast<int>(i));
    const int t = lua_type(L, -1);
    luaL_argcheck(L, t == LUA_TSTRING || t == LUA_TNUMBER, 1, "table contains non-strings");
    lua_tostring(L, -1);
    const size_t l = lua_strlen(L, -1) + (i != last ? lsep : 0);
    lua_pop(L, 1);
    if (l > kMaxStringLength - total) luaL_error(L, "resulting string too large");
    total += l;
    charge.Add(1);
  }
  ScriptMemory memory(L);
  std::pmr::string out(&memory);
  out.reserve(total);
  for (int64_t i = first; i <= last; i++) {
    lua_rawgeti(L, 1, static_cast<int>(i));
    // The hook may have run between the passes.
    const int t = lua_type(L, -1);
    luaL_argcheck(L, t == LUA_TSTRING || t == LUA_TNUMBER, 1, "table contains non-strings");
    const char* s = lua_tostring(L, -1);
    const size_t l = lua_strlen(L, -1);
    out.append(s, l);
    lua_pop(L, 1);
    if (i != last) out.append(sep, lsep);
    charge.Add(1 + (l + lsep) / 16);
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// --- sort: quicksort with median-of-three; an inconsistent order function
// is caught before any index leaves the range. One algorithm over two kinds
// of access, so both take the same steps (and fail at the same one).

// Elements through the stack: any values, any order function.
class StackAccess {
 public:
  explicit StackAccess(lua_State* L) : L_(L) {}

  bool Less(int i, int j) {
    lua_rawgeti(L_, 1, i);
    lua_rawgeti(L_, 1, j);
    const bool r = SortLess(-2, -1);
    lua_pop(L_, 2);
    return r;
  }
  void Swap(int i, int j) {
    lua_rawgeti(L_, 1, i);
    lua_rawgeti(L_, 1, j);
    lua_rawseti(L_, 1, i);
    lua_rawseti(L_, 1, j);
  }
  void TakePivot(int i) { lua_rawgeti(L_, 1, i); }  // stays on the stack top
  void DropPivot() { lua_pop(L_, 1); }
  bool LessThanPivot(int i) {
    lua_rawgeti(L_, 1, i);
    const bool less = SortLess(-1, -2);
    lua_pop(L_, 1);
    return less;
  }
  bool PivotLessThan(int j) {
    lua_rawgeti(L_, 1, j);
    const bool less = SortLess(-2, -1);
    lua_pop(L_, 1);
    return less;
  }
  void InvalidOrder() { luaL_error(L_, "invalid order function for sorting"); }

 private:
  bool SortLess(int a, int b) {
    if (!lua_isnil(L_, 2)) {
      lua_pushvalue(L_, 2);
      lua_pushvalue(L_, a - 1);
      lua_pushvalue(L_, b - 2);
      lua_call(L_, 2, 1);
      const bool r = lua_toboolean(L_, -1) != 0;
      lua_pop(L_, 1);
      return r;
    }
    return lua_lessthan(L_, a, b) != 0;
  }
  lua_State* L_;
};

// Numbers in the array part with the default order: nothing a comparison
// does can run script code or move the array.
class NumberAccess {
 public:
  NumberAccess(lua_State* L, TValue* array) : L_(L), a_(array - 1) {}
  bool Less(int i, int j) { return nvalue(&a_[i]) < nvalue(&a_[j]); }
  void Swap(int i, int j) { std::swap(a_[i], a_[j]); }
  void TakePivot(int i) { pivot_ = nvalue(&a_[i]); }
  void DropPivot() {}
  bool LessThanPivot(int i) { return nvalue(&a_[i]) < pivot_; }
  bool PivotLessThan(int j) { return pivot_ < nvalue(&a_[j]); }
  void InvalidOrder() { luaL_error(L_, "invalid order function for sorting"); }

 private:
  lua_State* L_;
  TValue* a_;  // 1-based
  lua_Number pivot_ = 0;
};

template <typename Access>
void SortRange(Access& a, int lo, int hi) {
  while (lo < hi) {
    if (a.Less(hi, lo)) a.Swap(lo, hi);
    if (hi - lo == 1) return;
    const int mid = lo + (hi - lo) / 2;
    if (a.Less(mid, lo)) {
      a.Swap(mid, lo);
    } else if (a.Less(hi, mid)) {
      a.Swap(mid, hi);
    }
    if (hi - lo == 2) return;
    a.TakePivot(mid);
    a.Swap(mid, hi - 1);
    int i = lo;
    int j = hi - 1;
    for (;;) {
      for (;;) {
        if (++i >= hi) a.InvalidOrder();
        if (!a.LessThanPivot(i)) break;
      }
      for (;;) {
        if (--j < lo) a.InvalidOrder();
        if (!a.PivotLessThan(j)) break;
      }
      if (j < i) break;
      a.Swap(i, j);
    }
    a.DropPivot();
    a.Swap(hi - 1, i);
    if (i - lo < hi - i) {
      SortRange(a, lo, i - 1);
      lo = i + 1;
    } else {
      SortRange(a, i + 1, hi);
      hi = i - 1;
    }
  }
}

// t[1..n] when they are all numbers in the table's array part, else null.
TValue* NumberRun(lua_State* L, int n) {
  Table* t = static_cast<Table*>(static_cast<GCObject*>(const_cast<void*>(lua_topointer(L, 1))));
  if (n > t->sizearray) return nullptr;
  for (int i = 0; i < n; i++)
    if (!ttisnumber(&t->array[i])) return nullptr;
  return t->array;
}

int tab_sort(lua_State* L) {
  const int n = CheckedSize(L);
  luaL_checkstack(L, 40, "");
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  if (lua_isnil(L, 2)) {
    if (TValue* run = NumberRun(L, n)) {
      NumberAccess numbers(L, run);
      SortRange(numbers, 1, n);
      return 0;
    }
  }
  StackAccess stack(L);
  SortRange(stack, 1, n);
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
