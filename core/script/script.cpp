/*
 * Runs script code on a state that it either opens and owns or borrows from a coroutine thread.
 * Calls from native code go through ProtectedCall, whose handler passes each error to "_ALERT" and
 * keeps it for the caller. RunFunction is the path shared by file runs and text runs. It drains
 * the queue of wrapper handles and, while a coroutine waits, turns a call into a closure offered
 * to it. When a chunk returns a function, it starts that function as the coroutine. RawResume then
 * tracks whether the coroutine is waiting and unschedules the task when it is not.
 */
#include "core/script/script.h"

#include <algorithm>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/script/luaconvert.h"
#include "core/script/luaobjectwrapper.h"
#include "core/script/luastackguard.h"
#include "core/script/scriptcode.h"
#include "core/script/scriptfileloader.h"
#include "core/script/scriptinterrupt.h"
#include "core/script/scriptstate.h"
#include "lua/lauxlib.h"
#include "lua/lualib.h"

using namespace qxlua;

namespace {

// Only its address matters: it is the registry key under which a script that opened its own state
// stores itself, for FromState to read.
char gScriptKey;

// Far more values than any script passes on, few enough to stay clear of
// the stack ceiling.
constexpr int kMaxParams = 8000;

// A function-local static shared by every script, and passed to TScriptCode::Get, so setting it
// changes the path for all later runs.
std::string& SearchPath() {
  static std::string path = "assets/?;?;../?;../../?";
  return path;
}

// Defines DumpTable, which walks a table recursively into one string for DebugOut. Indentation
// starts at 2 and grows by 2 per level, so entries at indent 12 or deeper are cut to "..."; at
// most five levels are shown.
constexpr const char* kDumpTableChunk = R"(
_accumulated_table_data = ""
function _Internal_DumpEntry( key, value, indent )
  local pad = string.rep( " ", indent )
  if indent > 10 then
    _accumulated_table_data = _accumulated_table_data .. pad .. "..."
    return
  end
  _accumulated_table_data = _accumulated_table_data .. pad .. tostring( key ) .. " -> "
  if type( value ) == "table" then
    _accumulated_table_data = _accumulated_table_data .. "{\n"
    _Internal_DumpTable( value, indent + 2 )
    _accumulated_table_data = _accumulated_table_data .. pad .. "}\n"
  else
    _accumulated_table_data = _accumulated_table_data .. tostring( value ) .. "\n\n"
  end
end
function _Internal_DumpTable( t, indent )
  table.foreach( t, function( k, v ) _Internal_DumpEntry( k, v, indent ) end )
end
function DumpTable( t )
  _accumulated_table_data = ""
  _Internal_DumpTable( t, 2 )
  DebugOut( "Dump Table: \n" .. _accumulated_table_data )
  _accumulated_table_data = ""
end
)";

// GetClosure wraps a function and its arguments into a closure without parameters. Only the first
// six arguments, read from the vararg table "arg", reach the call.
constexpr const char* kGetClosureText =
    "function GetClosure( f, ... ) return function() return f( arg[1], arg[2], arg[3], arg[4], arg[5], arg[6] ); "
    "end; end";

// Logs the value on top as the error text, or "(no message)" when it is not a string; nothing is
// popped.
int Alert(lua_State* L) {
  const char* text = lua_tostring(L, -1);
  LogPrintf("Lua error: %s", text ? text : "(no message)");
  return 0;
}

int DebugOut(lua_State*) { return 0; }

// Pushes t[1] to t[n] of the table argument as results, so toparams({a, b, c}) returns a, b, c. No
// table or an empty one returns nothing, and more than kMaxParams entries raises an error before
// the stack is grown.
int ToParams(lua_State* L) {
  if (!lua_istable(L, 1)) return 0;
  const int n = lua_tablesize(L, 1);
  if (n <= 0) return 0;
  if (n > kMaxParams) return luaL_error(L, "too many results to unpack");
  luaL_checkstack(L, n, "too many results to unpack");
  for (int i = 1; i <= n; ++i) lua_rawgeti(L, 1, i);
  return n;
}

void PushAlert(lua_State* L) {
  lua_pushstring(L, "_ALERT");
  lua_gettable(L, LUA_GLOBALSINDEX);
}

// The error handler of every call: hands the message to "_ALERT" and keeps
// it as the error, so callers can still report it.
int AlertAndKeep(lua_State* L) {
  PushAlert(L);
  if (lua_isfunction(L, -1)) {
    // A copy goes to _ALERT, so the original message stays at index 1.
    lua_pushvalue(L, 1);
    lua_pcall(L, 1, 0, 0);
  }
  // Drops whatever _ALERT's own protected call left, such as its error, so exactly the original
  // message is returned.
  lua_settop(L, 1);
  return 1;
}

// Calls the function below its arguments with "_ALERT" as error handler.
int ProtectedCall(lua_State* L, int argumentCount, int resultCount) {
  // Example: with top 5 and 2 arguments the function sits at 3. The handler is inserted at 3,
  // shifting the function to 4. After the call the handler is removed from 3, leaving only the
  // results above index 2.
  const int functionIndex = lua_gettop(L) - argumentCount;
  lua_pushcfunction(L, AlertAndKeep);
  lua_insert(L, functionIndex);
  const int status = lua_pcall(L, argumentCount, resultCount, functionIndex);
  lua_remove(L, functionIndex);
  return status;
}

}  // namespace

// ---------------------------------------------------------------- life

TScript::TScript(lua_State* state) {
  // The task starts unscheduled; it is scheduled only when a chunk returns a function in
  // RunFunction.
  Cancel();
  InstallScriptFileLoader();
  if (!state) {
    mState = OpenScriptState();
    LuaSetRootState(mState);
    InstallScriptInterrupt(mState);
    // Registry entry from the key's address to this script, plus the global "_SCRIPT"; a script on
    // a borrowed thread state sets neither.
    lua_pushlightuserdata(mState, &gScriptKey);
    lua_pushlightuserdata(mState, this);
    lua_rawset(mState, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(mState, this);
    lua_setglobal(mState, "_SCRIPT");
  } else {
    mState = state;
  }
  LuaStackGuard guard(mState);
  luaopen_base(mState);
  luaopen_string(mState);
  luaopen_table(mState);
  // The library openers may leave their tables on the stack; this drops them and keeps their
  // globals.
  lua_settop(mState, guard.GetSavedTop());
  lua_register(mState, "_ALERT", Alert);
  lua_register(mState, "DebugOut", DebugOut);
  lua_register(mState, "toparams", ToParams);
  // A compile error in DumpTable's chunk is only logged, and its message is left for the guard to
  // drop.
  if (luaL_loadbuffer(mState, kDumpTableChunk, std::char_traits<char>::length(kDumpTableChunk), "DumpTable") == 0) {
    ProtectedCall(mState, 0, 0);
  } else {
    Alert(mState);
  }
}

TScript::~TScript() {
  for (TLuaObjectWrapper* handle : mReleaseQueue) delete handle;
  mReleaseQueue.clear();
  // A thread script releases only its coroutine; the state and the registry entry belong to the
  // script that opened them.
  if (mThread) {
    mThread.reset();
    return;
  }
  lua_pushlightuserdata(mState, &gScriptKey);
  lua_pushnil(mState);
  lua_rawset(mState, LUA_REGISTRYINDEX);
  lua_close(mState);
}

std::unique_ptr<TScript> TScript::CreateThreadScript() {
  auto thread = std::make_unique<TLuaThread>(mState);
  auto script = std::make_unique<TScript>(thread->GetThread());
  // Holding the thread makes the new script's destructor release the coroutine instead of closing
  // the shared state.
  script->mThread = std::move(thread);
  return script;
}

TScript* TScript::FromState(lua_State* state) {
  if (!state) return nullptr;
  lua_pushlightuserdata(state, &gScriptKey);
  lua_rawget(state, LUA_REGISTRYINDEX);
  // On a state where the key was never set, the lookup gives nil, which reads as a null pointer.
  auto* script = static_cast<TScript*>(lua_touserdata(state, -1));
  lua_pop(state, 1);
  return script;
}

const std::string& TScript::GetSearchPath() { return SearchPath(); }
void TScript::SetSearchPath(const std::string& path) { SearchPath() = path; }

void TScript::SetLuaPath(lua_State* state, const std::string& path) {
  lua_pushlstring(state, path.data(), path.size());
  lua_setglobal(state, "LUA_PATH");
}

void TScript::DeleteLater(TLuaObjectWrapper* handle) {
  if (handle) mReleaseQueue.push_back(handle);
}

void TScript::DrainReleaseQueue() {
  // A handle made for an argument of a native call in progress must outlive
  // that call, whatever the call runs in the meantime.
  if (LuaNativeCallScope::Depth() > 0 && !mReleaseQueue.empty()) return;
  std::vector<TLuaObjectWrapper*> doomed;
  // Swapping first sends handles queued during these deletions into the fresh queue, where they
  // wait for the next drain.
  doomed.swap(mReleaseQueue);
  for (TLuaObjectWrapper* handle : doomed) delete handle;
}

// ---------------------------------------------------------------- running

bool TScript::RunScript(const TSharedString& fileName) {
  if (fileName.IsEmpty() || !FileExists(fileName.CStr())) return false;
  LuaStackGuard guard(mState);
  std::string error;
  // A null code leaves status at -1, so only Get's message is reported.
  std::shared_ptr<TScriptCode> code = TScriptCode::Get(fileName, SearchPath(), &error);
  int status = -1;
  if (code) {
    const std::string& bytes = code->GetBytes();
    status = luaL_loadbuffer(mState, bytes.data(), bytes.size(), fileName.CStr());
  }
  if (!code || status != 0) {
    // When loading the compiled bytes fails, the engine's message on the stack is used as the
    // error text.
    if (error.empty() && status > 0) error = lua_tostring(mState, -1) ? lua_tostring(mState, -1) : "";
    PushAlert(mState);
    lua_pushlstring(mState, error.data(), error.size());
    lua_pcall(mState, 1, 0, 0);
    return false;
  }
  SetLuaPath(mState, SearchPath());
  // Asks for one result, so RunFunction can see a returned function; the guard drops that result.
  status = RunFunction(0, 1);
  if (status != 0) {
    LogPrintf("Failed to run script %s: %d", fileName.CStr(), status);
    return false;
  }
  return true;
}

bool TScript::DoLuaString(const char* text, int32_t length, int32_t results) {
  if (!text) return false;
  const size_t size = length < 0 ? std::char_traits<char>::length(text) : static_cast<size_t>(length);
  // The copy gives a terminated string even when length is shorter than the text. The chunk is
  // named by its whole source, which error messages then quote.
  const std::string source(text, size);
  LuaStackGuard guard(mState);
  SetLuaPath(mState, SearchPath());
  const char* phase = nullptr;
  if (luaL_loadbuffer(mState, source.data(), source.size(), source.c_str()) != 0) {
    phase = "parsing";
  } else {
    const int status = RunFunction(0, results == 0 ? 1 : results);
    if (status == 0) {
      // The results asked for stay on the stack for the caller to pop; a
      // chunk handed to the waiting coroutine has given none yet.
      if (results > 0 && !IsYielded()) lua_settop(mState, guard.GetSavedTop() + results);
      else lua_settop(mState, guard.GetSavedTop());
      // Example: saved top 4 with results 2 keeps indices 5 and 6 for the caller; releasing the
      // guard stops its reset from dropping them.
      guard.Release();
      return true;
    }
    phase = "running";
  }
  // Only a string error is reported: it is logged with its phase and passed to a script-defined
  // "LuaErrorMessage" when one exists.
  if (lua_isstring(mState, -1) && lua_tostring(mState, -1)) {
    const TSharedString message = TSharedString::Printf("Lua Error: %s\n\twhen %s", lua_tostring(mState, -1), phase);
    LogPrintf("DoLuaString %s %s", message.CStr(), source.c_str());
    lua_getglobal(mState, "LuaErrorMessage");
    if (!lua_isnil(mState, -1)) {
      LuaPushString(mState, message);
      ProtectedCall(mState, 1, 0);
    }
  }
  return false;
}

int TScript::RunFunction(int argumentCount, int resultCount) {
  DrainReleaseQueue();
  // Calls asking for more than one result skip the offer and run directly even while a coroutine
  // waits.
  if (IsYielded() && resultCount <= 1) {
    // A suspended coroutine cannot take the call directly: wrap it into a
    // closure without arguments and offer that to the waiting script.
    const int functionIndex = lua_gettop(mState) - argumentCount;
    lua_getglobal(mState, "GetClosure");
    // A missing GetClosure is defined on demand. If its text fails to compile, the message is
    // popped, the global stays nil and the protected call below returns an error status.
    if (lua_isnil(mState, -1)) {
      lua_pop(mState, 1);
      if (luaL_loadbuffer(mState, kGetClosureText, std::char_traits<char>::length(kGetClosureText), "GetClosure") == 0) {
        ProtectedCall(mState, 0, 0);
      } else {
        lua_pop(mState, 1);
      }
      lua_getglobal(mState, "GetClosure");
    }
    // GetClosure goes below the function, which becomes its first argument, so GetClosure(f,
    // args...) leaves one closure.
    lua_insert(mState, functionIndex);
    const int status = ProtectedCall(mState, argumentCount + 1, 1);
    if (status != 0) return status;
    lua_pushvalue(mState, -1);
    TLuaFunction closure(mState);
    if (OfferClosure()) return 0;
    // Declined: the closure is pushed again from the handle and called with no arguments on the
    // normal path.
    closure.Push();
    argumentCount = 0;
  }
  const int status = ProtectedCall(mState, argumentCount, resultCount);
  if (status != 0) {
    if (resultCount > 1) {
      LogPrintf("TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)", resultCount, status);
    }
    return status;
  }
  // A function returned by a call made while no coroutine waits is started as the coroutine at
  // once, then resumed on each tick while it waits.
  if (!IsYielded() && resultCount == 1 && lua_isfunction(mState, -1)) {
    // The chunk asks to be run as the script's coroutine, ticked every frame.
    if (!IsScheduled()) Schedule(0, true, false, false);
    const int resumeStatus = RawResume(0);
    if (resumeStatus != 0) {
      const char* text = lua_tostring(mState, -1);
      LogPrintf("lua_resume error: %s", text ? text : "(no message)");
      lua_pop(mState, 1);
    }
  }
  return 0;
}

int TScript::RawResume(int argumentCount) {
  mYielded = false;
  const int status = lua_resume(mState, argumentCount);
  if (status == 0) {
    lua_Debug frame;
    // A successful resume that still has a call frame stopped at a yield; with no frame left, the
    // coroutine has finished.
    mYielded = lua_getstack(mState, 0, &frame) != 0;
  }
  // A coroutine that failed or ended waits for nothing: a tick would only
  // resume a dead coroutine.
  if (!mYielded) Cancel();
  return status;
}

int TScript::Resume(int argumentCount) {
  DrainReleaseQueue();
  if (!IsYielded()) {
    // Resuming a state that waits for nothing would call whatever lies on
    // its stack.
    lua_pop(mState, std::min(argumentCount, lua_gettop(mState)));
    LogPrintf("lua_resume ERROR: %s", "cannot resume non-suspended coroutine");
    return LUA_ERRRUN;
  }
  const int status = RawResume(argumentCount);
  if (status != 0) {
    const char* text = lua_tostring(mState, -1);
    LogPrintf("lua_resume ERROR: %s", text ? text : "(no message)");
    lua_pop(mState, 1);
  }
  return status;
}

bool TScript::Step() {
  const int status = Resume(0);
  // Returning true keeps the task in its list even after Cancel has unscheduled it.
  if (status != 0 || !IsYielded()) Cancel();
  return true;
}

bool TScript::OfferClosure() {
  // Declines every offer: the closure is popped and RunFunction calls it directly.
  lua_pop(mState, 1);
  return false;
}

void TScript::SetGlobalString(const char* name, const TSharedString& value) {
  LuaPushString(mState, value);
  lua_setglobal(mState, name);
}

// ---------------------------------------------------------------- pops

double TScript::PopNumber() {
  const double value = lua_tonumber(mState, -1);
  lua_pop(mState, 1);
  return value;
}

TSharedString TScript::PopString() {
  TSharedString value = LuaToSharedString(mState, -1);
  lua_pop(mState, 1);
  return value;
}

bool TScript::PopBool() {
  // nil and strings read false; numbers are true when nonzero.
  switch (lua_type(mState, -1)) {
    case LUA_TNIL:
      lua_pop(mState, 1);
      return false;
    case LUA_TBOOLEAN: {
      const bool value = lua_toboolean(mState, -1) != 0;
      lua_pop(mState, 1);
      return value;
    }
    case LUA_TNUMBER: {
      const bool value = lua_tonumber(mState, -1) != 0;
      lua_pop(mState, 1);
      return value;
    }
    case LUA_TSTRING:
      LogPrintf("PopBool used on lua string %s", lua_tostring(mState, -1));
      lua_pop(mState, 1);
      return false;
    default:
      LogPrintf("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)", lua_type(mState, -1));
      return false;
  }
}

TVec4 TScript::PopRect() {
  TVec4 rect;
  // A top that is not a table gives a default TVec4 and is still popped; missing entries read 0.
  if (lua_istable(mState, -1)) {
    float* parts[4] = {&rect.x, &rect.y, &rect.z, &rect.w};
    for (int i = 0; i < 4; ++i) {
      lua_rawgeti(mState, -1, i + 1);
      *parts[i] = static_cast<float>(lua_tonumber(mState, -1));
      lua_pop(mState, 1);
    }
  }
  lua_pop(mState, 1);
  return rect;
}

int32_t TScript::StackDepth() const {
  if (!mState) return 0;
  // Example: 3 values on the state, plus a waiting coroutine with 2 call levels and 4 values,
  // gives 9.
  int32_t depth = qxlua::lua_gettop(mState);
  if (qxlua::lua_State* thread = mThread ? mThread->GetThread() : nullptr) {
    qxlua::lua_Debug frame;
    for (int level = 0; qxlua::lua_getstack(thread, level, &frame); ++level) ++depth;
    depth += qxlua::lua_gettop(thread);
  }
  return depth;
}
