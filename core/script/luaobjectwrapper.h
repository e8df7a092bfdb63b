#pragma once
// Native handles that keep a script value alive in the registry: functions,
// tables, message userdata and threads.

#include <memory>

#include "core/base/sharedstring.h"
#include "core/base/vec.h"
#include "core/windows/windowstyle.h"
#include "lua/lua.h"

class TLuaObjectWrapper {
 public:
  // Takes (and pops) the value on the stack top.
  explicit TLuaObjectWrapper(qxlua::lua_State* state);
  TLuaObjectWrapper(const TLuaObjectWrapper&) = delete;
  TLuaObjectWrapper& operator=(const TLuaObjectWrapper&) = delete;
  virtual ~TLuaObjectWrapper();

  // The state that owns the registry entry (the root state, never a thread
  // that the collector may free first).
  qxlua::lua_State* GetState() const { return mState; }
  // Pushes the held value.
  void Push() const;
  void Push(qxlua::lua_State* onto) const;

 private:
  qxlua::lua_State* mState;
};

class TLuaFunction : public TLuaObjectWrapper, public TScriptFunction {
 public:
  using TLuaObjectWrapper::TLuaObjectWrapper;
  // Calls the function with no arguments and one result, errors to
  // "_ALERT"; a value that is not a function is not called. The stack is
  // left to the caller's guard. True when the call ran without error.
  bool Call() const;
};

class TLuaTable : public TLuaObjectWrapper {
 public:
  using TLuaObjectWrapper::TLuaObjectWrapper;
  // Push t[key] and return true when it is not nil; otherwise push nothing.
  bool PushField(const char* name) const;
  bool PushIndex(int index) const;
  TSharedString GetStringByName(const char* name, const TSharedString& def) const;
  TSharedString GetStringByIndex(int index, const TSharedString& def) const;
  double GetNumberByName(const char* name, double def) const;
  double GetNumberByIndex(int index, double def) const;
  // A new handle for t[index] when that is a table; the caller owns it.
  std::unique_ptr<TLuaTable> GetTableByIndex(int index) const;
  TVec4 GetFloat4(int index, const TVec4& def) const;
  // Hands the handle to the state's script, which deletes it at its next
  // function run or resume. Without a script it is deleted at once.
  void ReleaseWithScript();
};

// A message userdata kept alive for a native message that travels with it.
class TLuaMessage : public TLuaObjectWrapper {
 public:
  using TLuaObjectWrapper::TLuaObjectWrapper;
};

// A new coroutine of a state, kept alive while this object lives.
class TLuaThread {
 public:
  explicit TLuaThread(qxlua::lua_State* state);
  virtual ~TLuaThread();
  qxlua::lua_State* GetThread() const { return mThread; }

 private:
  std::unique_ptr<TLuaObjectWrapper> mHolder;
  qxlua::lua_State* mThread;
};

// The root state recorded in a state's registry (the state itself when none
// is recorded yet).
qxlua::lua_State* LuaRootState(qxlua::lua_State* state);
void LuaSetRootState(qxlua::lua_State* state);
