/*
 * Enforces the stop check and the memory ceiling on script states. InstallScriptInterrupt sets an
 * instruction-count hook and an allocation watch, and applies the shared ceiling. Both the hook
 * and the watch consult the application's stop check through MustStop. Refused allocations are
 * counted, and logged at most once a second.
 */
#include "core/script/scriptinterrupt.h"

#include "core/files/log.h"
#include "core/runtime/timesource.h"
#include "lua/lauxlib.h"

using namespace qxlua;

const char kScriptStoppedMessage[] = "script stopped: the program is ending";

namespace {

std::function<bool()>& StopCheck() {
  static std::function<bool()> check;
  return check;
}

// Starts at kScriptMemoryCeiling; SetScriptMemoryCeiling replaces it and passes it on to the
// engine.
size_t& Ceiling() {
  static size_t bytes = kScriptMemoryCeiling;
  return bytes;
}

unsigned long gRefusals = 0;

// Asks the stop check and marks the state with its answer.
bool MustStop(lua_State* L) {
  std::function<bool()>& check = StopCheck();
  // With no check installed, scripts are never stopped, and the missing check is logged only once.
  if (!check) {
    static bool told = false;
    if (!told) LogPrintf("Scripts: no stop check is installed; a looping script cannot be ended");
    told = true;
    return false;
  }
  const bool stop = check();
  // Every answer marks the state, so a later false clears an earlier stop mark.
  lua_setinterrupted(L, stop ? 1 : 0);
  if (stop) LogPrintf("A script ran on while the program was asked to end; it is stopped");
  return stop;
}

void CountHook(lua_State* L, lua_Debug*) {
  // Raises the stop message as a script error from inside the running code.
  if (MustStop(L)) luaL_error(L, "%s", kScriptStoppedMessage);
}

// A script that asks again and again after a refusal (a pcall in a loop)
// gets one line a second, with the count of those in between.
void LogRefusal(size_t bytes) {
  ++gRefusals;
  constexpr uint32_t kQuietMs = 1000;
  static bool logged = false;
  static uint32_t lastLine = 0;
  static unsigned unlogged = 0;
  const uint32_t now = GetFrameworkTime();
  // Example: refusals at 0, 300, 700 and 1200 ms give a line at 0 and one at 1200 that reports 2
  // in between. Unsigned subtraction keeps the gap right when the clock wraps.
  if (logged && now - lastLine < kQuietMs) {
    ++unlogged;
    return;
  }
  const std::string ceiling = ScriptMemoryText(Ceiling());
  if (unlogged == 0)
    LogPrintf("The scripts' memory ceiling of %s refused %zu bytes more: the script gets \"not enough memory\"",
              ceiling.c_str(), bytes);
  else
    LogPrintf("The scripts' memory ceiling of %s refused %zu bytes more, and %u times since the last line: the "
              "script gets \"not enough memory\"",
              ceiling.c_str(), bytes, unlogged);
  logged = true;
  lastLine = now;
  unlogged = 0;
}

int AllocWatch(lua_State* L, int event, size_t bytes) {
  // A refusal only logs, and returning 0 lets the script get "not enough memory"; other events
  // return 1 when the program must stop.
  if (event == LUA_WATCHREFUSED) {
    LogRefusal(bytes);
    return 0;
  }
  return MustStop(L) ? 1 : 0;
}

}  // namespace

void SetScriptStopCheck(std::function<bool()> check) { StopCheck() = std::move(check); }

void InstallScriptInterrupt(lua_State* L) {
  lua_sethook(L, CountHook, LUA_MASKCOUNT, kScriptCheckInterval);
  lua_setallocwatch(L, AllocWatch, kScriptStoppedMessage);
  lua_setmemoryceiling(Ceiling());
}

void SetScriptMemoryCeiling(size_t bytes) {
  // Zero restores the default; the engine takes a single ceiling for every state.
  Ceiling() = bytes ? bytes : kScriptMemoryCeiling;
  lua_setmemoryceiling(Ceiling());
}

size_t GetScriptMemoryCeiling() { return Ceiling(); }

unsigned long ScriptMemoryRefusals() { return gRefusals; }

std::string ScriptMemoryText(size_t bytes) {
  constexpr size_t kKilo = 1024, kMega = kKilo * kKilo;
  // Examples: 3145728 gives "3 MB", 1572864 gives "1536 KB" and 1000 gives "1000 bytes".
  if (bytes >= kMega && bytes % kMega == 0) return std::to_string(bytes / kMega) + " MB";
  if (bytes >= kKilo && bytes % kKilo == 0) return std::to_string(bytes / kKilo) + " KB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}
