#pragma once
// A window's description table as its style: a key missing from the table
// is looked up in the default style ("gCurrentDefaultStyle") and then along
// that style's "parent" chain. The table's own "parent" is not followed.

#include "core/script/luaobjectwrapper.h"
#include "core/windows/windowstyle.h"

class TLuaWindowStyle : public TWindowStyle {
 public:
  // The table is not owned.
  explicit TLuaWindowStyle(const TLuaTable* table) : mTable(table) {}

  bool HasKey(const TSharedString& key) const override;
  double GetNumber(const TSharedString& key, double def) const override;
  TSharedString GetString(const TSharedString& key, const TSharedString& def) const override;
  bool GetBool(const TSharedString& key, bool def) const override;
  TVec4 GetRect(const TSharedString& key, const TVec4& def) const override;
  std::vector<TSharedString> GetStringList(const TSharedString& key) const override;
  std::unique_ptr<TScriptFunction> GetFunction(const TSharedString& key) const override;
  std::unique_ptr<TStyleTable> GetStyleTable(const TSharedString& key) const override;
  std::unique_ptr<TLuaTable> GetTable(const TSharedString& key) const;

  // With a table on the stack top (else the globals), pushes the key's value
  // found along the chain and returns true; pushes nothing when not found.
  static bool FindKey(qxlua::lua_State* state, const char* key);

 private:
  // Pushes the value and returns true, or pushes nothing.
  bool Find(const TSharedString& key) const;

  const TLuaTable* mTable;
};
