#pragma once
// Restores the script stack height on every exit of a native reader.

#include "lua/lua.h"

class LuaStackGuard {
 public:
  explicit LuaStackGuard(qxlua::lua_State* state) : mState(state), mTop(qxlua::lua_gettop(state)) {}
  LuaStackGuard(const LuaStackGuard&) = delete;
  LuaStackGuard& operator=(const LuaStackGuard&) = delete;
  ~LuaStackGuard() {
    if (mState) qxlua::lua_settop(mState, mTop);
  }
  int GetSavedTop() const { return mTop; }
  // The caller has settled the stack itself.
  void Release() { mState = nullptr; }

 private:
  qxlua::lua_State* mState;
  int mTop;
};
