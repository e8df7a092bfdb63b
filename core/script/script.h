#pragma once
// A script state run as a timed task: it loads and runs script files and
// text, calls script functions from native code, and drives the coroutine
// that a chunk starts by returning a function. While that coroutine waits,
// calls from native code are offered to it as closures (OfferClosure).

#include <memory>
#include <string>
#include <vector>

#include "core/base/sharedstring.h"
#include "core/base/vec.h"
#include "core/runtime/animtask.h"
#include "lua/lua.h"

class TLuaObjectWrapper;
class TLuaThread;

class TScript : public TAnimTask {
 public:
  // A null state opens a state of the script's own; otherwise the script
  // runs on the given thread state.
  explicit TScript(qxlua::lua_State* state = nullptr);
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;
  ~TScript() override;

  bool Tick() override { return Step(); }
  // The task's tick: resumes the waiting coroutine once and unschedules the
  // task when it failed or finished. Always keeps the task in its list.
  virtual bool Step();
  // Offers a call (the closure on the stack top, which is popped) to the
  // waiting coroutine; true when it was taken.
  virtual bool OfferClosure();

  // A script on a new coroutine of this script's state; it shares the
  // globals. The caller owns it.
  std::unique_ptr<TScript> CreateThreadScript();

  bool RunScript(const TSharedString& fileName);
  // Length -1: the text's own length. Results 0: one result, dropped.
  bool DoLuaString(const char* text, int32_t length = -1, int32_t results = 0);
  // Calls the function below its arguments on the stack.
  int RunFunction(int argumentCount, int resultCount);
  int Resume(int argumentCount);
  bool IsYielded() const { return mYielded; }
  void SetGlobalString(const char* name, const TSharedString& value);
  void DeleteLater(TLuaObjectWrapper* handle);

  qxlua::lua_State* GetState() const { return mState; }
  // Values on the state's stack plus the call levels of its waiting
  // coroutine: what a screen change that leaves something behind grows.
  int32_t StackDepth() const;
  // The script that owns the state's root (null when none).
  static TScript* FromState(qxlua::lua_State* state);

  double PopNumber();
  TSharedString PopString();
  bool PopBool();
  TVec4 PopRect();

  // The search path that file runs and text runs give "require"; process-wide.
  static const std::string& GetSearchPath();
  static void SetSearchPath(const std::string& path);
  static void SetLuaPath(qxlua::lua_State* state, const std::string& path);

 protected:
  void DrainReleaseQueue();

 private:
  int RawResume(int argumentCount);

  qxlua::lua_State* mState = nullptr;
  std::unique_ptr<TLuaThread> mThread;
  std::vector<TLuaObjectWrapper*> mReleaseQueue;
  bool mYielded = false;
};
