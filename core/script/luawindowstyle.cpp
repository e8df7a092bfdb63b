/*
 * Reads a window's style values out of its script table. Each getter pushes the table and looks
 * the key up through FindKey: first in the table, then in the default style and along its parent
 * chain. It converts the found value and lets a LuaStackGuard drop whatever the lookup left.
 * Getters return their default, an empty list or null when the table handle is null or the key is
 * absent, and the table getters do the same when the value is not a table. Nested tables are
 * handed out as TLuaTable handles, or wrapped in TLuaStyleTable for reads by position.
 */
#include "core/script/luawindowstyle.h"

#include "core/files/log.h"
#include "core/script/luaconvert.h"
#include "core/script/luastackguard.h"
#include "core/script/script.h"

using namespace qxlua;

namespace {

// A "parent" chain longer than this is taken to be a cycle.
constexpr int kMaxStyleDepth = 64;

// Pushes t[key] of the table at the index; true when not nil (the value
// stays pushed), else nothing stays.
bool PushValue(lua_State* L, int tableIndex, const char* key) {
  // The key is pushed and then replaced by its value, so on a hit the stack has grown by exactly
  // one.
  lua_pushstring(L, key);
  lua_gettable(L, tableIndex);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

// A table inside a style, read through its script handle.
class TLuaStyleTable : public TStyleTable {
 public:
  // Owns the handle; each getter forwards to it by position, with the caller's default.
  explicit TLuaStyleTable(std::unique_ptr<TLuaTable> table) : mTable(std::move(table)) {}
  TSharedString GetString(int32_t index, const TSharedString& def) const override {
    return mTable->GetStringByIndex(index, def);
  }
  double GetNumber(int32_t index, double def) const override { return mTable->GetNumberByIndex(index, def); }
  TVec4 GetFloat4(int32_t index, const TVec4& def) const override { return mTable->GetFloat4(index, def); }

 private:
  std::unique_ptr<TLuaTable> mTable;
};

}  // namespace

// Example: the window table is at 5 and lacks the key, so the default style goes to 6. A hit there
// pushes the value to 7, and lua_replace moves it into 6. A miss overwrites slot 6 with that
// style's "parent", so the walk never grows the stack by more than two.
bool TLuaWindowStyle::FindKey(lua_State* L, const char* key) {
  const int base = lua_gettop(L);
  // Without a table on top, the key is read as a global; the non-table value on top stays below
  // the result.
  if (!lua_istable(L, -1)) {
    lua_getglobal(L, key);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      return false;
    }
    return true;
  }
  // The table's own field wins; its own "parent" is never followed, only the default style's
  // chain.
  if (PushValue(L, base, key)) return true;
  lua_getglobal(L, "gCurrentDefaultStyle");
  for (int depth = 0; depth < kMaxStyleDepth; ++depth) {
    const int fallback = lua_gettop(L);
    // The walk ends at the first non-table link, such as a nil "parent" at the end of the chain.
    if (!lua_istable(L, fallback)) break;
    if (PushValue(L, fallback, key)) {
      lua_replace(L, base + 1);
      lua_settop(L, base + 1);
      return true;
    }
    lua_pushstring(L, "parent");
    lua_gettable(L, fallback);
    lua_replace(L, fallback);
  }
  // Drops the last link, a non-table value or the table reached at the depth limit, so a miss
  // leaves the stack as it was found.
  lua_settop(L, base);
  return false;
}

// Pushes the window table for FindKey to read from the top, then removes it from under the found
// value, or pops it on a miss. Either way exactly one value or none is left.
bool TLuaWindowStyle::Find(const TSharedString& key) const {
  if (!mTable) return false;
  lua_State* L = mTable->GetState();
  mTable->Push();
  if (FindKey(L, key.CStr())) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 1);
  return false;
}

bool TLuaWindowStyle::HasKey(const TSharedString& key) const {
  if (!mTable) return false;
  // The guard pops the value that Find pushed; only whether it exists matters.
  LuaStackGuard guard(mTable->GetState());
  return Find(key);
}

double TLuaWindowStyle::GetNumber(const TSharedString& key, double def) const {
  if (!mTable) return def;
  LuaStackGuard guard(mTable->GetState());
  if (!Find(key)) return def;
  // Read before the guard resets the stack on return; a value that is not a number reads as 0.
  return lua_tonumber(mTable->GetState(), -1);
}

TSharedString TLuaWindowStyle::GetString(const TSharedString& key, const TSharedString& def) const {
  if (!mTable) return def;
  LuaStackGuard guard(mTable->GetState());
  if (!Find(key)) return def;
  return LuaToSharedString(mTable->GetState(), -1);
}

bool TLuaWindowStyle::GetBool(const TSharedString& key, bool def) const {
  if (!mTable) return def;
  lua_State* L = mTable->GetState();
  LuaStackGuard guard(L);
  if (!Find(key)) return def;
  // Only the found value decides: a boolean as it is, a number true when nonzero. A string or any
  // other type logs a line and reads false, not the default.
  switch (lua_type(L, -1)) {
    case LUA_TBOOLEAN:
      return lua_toboolean(L, -1) != 0;
    case LUA_TNUMBER:
      return lua_tonumber(L, -1) != 0;
    case LUA_TSTRING:
      LogPrintf("PopBool used on lua string %s", lua_tostring(L, -1));
      return false;
    default:
      LogPrintf("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)", lua_type(L, -1));
      return false;
  }
}

TVec4 TLuaWindowStyle::GetRect(const TSharedString& key, const TVec4& def) const {
  if (!mTable) return def;
  lua_State* L = mTable->GetState();
  LuaStackGuard guard(L);
  // Entries 1 to 4 fill x, y, z and w, and a missing or non-numeric entry reads 0. So {10, 20}
  // gives (10, 20, 0, 0).
  if (!Find(key) || !lua_istable(L, -1)) return def;
  TVec4 rect;
  float* parts[4] = {&rect.x, &rect.y, &rect.z, &rect.w};
  for (int i = 0; i < 4; ++i) {
    lua_rawgeti(L, -1, i + 1);
    *parts[i] = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  return rect;
}

std::vector<TSharedString> TLuaWindowStyle::GetStringList(const TSharedString& key) const {
  std::vector<TSharedString> list;
  if (!mTable) return list;
  lua_State* L = mTable->GetState();
  LuaStackGuard guard(L);
  if (!Find(key) || !lua_istable(L, -1)) return list;
  const int count = lua_tablesize(L, -1);
  // A description never holds more entries than this; a larger count is
  // a stray "n" field or key.
  constexpr int kMaxEntries = 4096;
  for (int i = 1; i <= count && i <= kMaxEntries; ++i) {
    lua_rawgeti(L, -1, i);
    // A non-string entry keeps its place as an empty string, so positions match the script's list.
    list.push_back(lua_type(L, -1) == LUA_TSTRING ? LuaToSharedString(L, -1) : TSharedString());
    lua_pop(L, 1);
  }
  return list;
}

std::unique_ptr<TScriptFunction> TLuaWindowStyle::GetFunction(const TSharedString& key) const {
  if (!mTable) return nullptr;
  lua_State* L = mTable->GetState();
  LuaStackGuard guard(L);
  if (!Find(key)) return nullptr;
  if (!lua_isfunction(L, -1)) return nullptr;
  // Built while the found function is still on top of the stack; the guard resets the stack after
  // the return.
  return std::make_unique<TLuaFunction>(L);
}

std::unique_ptr<TLuaTable> TLuaWindowStyle::GetTable(const TSharedString& key) const {
  if (!mTable) return nullptr;
  lua_State* L = mTable->GetState();
  LuaStackGuard guard(L);
  if (!Find(key) || !lua_istable(L, -1)) return nullptr;
  return std::make_unique<TLuaTable>(L);
}

std::unique_ptr<TStyleTable> TLuaWindowStyle::GetStyleTable(const TSharedString& key) const {
  std::unique_ptr<TLuaTable> table = GetTable(key);
  if (!table) return nullptr;
  // The wrapper lets style-table callers read the nested table's entries by position.
  return std::make_unique<TLuaStyleTable>(std::move(table));
}
