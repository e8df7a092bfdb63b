#pragma once
// Conversions between script values and native arguments and results, used
// by every bound function.

#include "core/base/sharedstring.h"
#include "lua/lua.h"

class TLuaTable;
class TMessage;

// Strings and numbers as text; every other value gives the empty string.
TSharedString LuaToSharedString(qxlua::lua_State* state, int index);
void LuaPushString(qxlua::lua_State* state, const TSharedString& text);
// A number truncated toward zero (defined for NaN and out-of-range values);
// a non-number gives 0.
int32_t LuaToInt(qxlua::lua_State* state, int index);
// A handle to the table argument (null for any other value) that stays valid
// until its script next runs a function or resumes.
TLuaTable* LuaTableArg(qxlua::lua_State* state, int index);

// Script messages: a boxed pointer with the registry's message metatable.
// Reading checks that metatable, so any other value gives null.
void PushLuaMessage(qxlua::lua_State* state, TMessage* message);
TMessage* GetLuaMessage(qxlua::lua_State* state, int index);
// Creates the message metatable in the registry under "qxMessageMetatable".
void RegisterLuaMessageMetatable(qxlua::lua_State* state);

// Counts the bound native calls in progress: handles made for arguments are
// released only outside of them.
class LuaNativeCallScope {
 public:
  LuaNativeCallScope() { ++sDepth; }
  ~LuaNativeCallScope() { --sDepth; }
  LuaNativeCallScope(const LuaNativeCallScope&) = delete;
  LuaNativeCallScope& operator=(const LuaNativeCallScope&) = delete;
  static int Depth() { return sDepth; }

 private:
  static inline int sDepth = 0;
};
