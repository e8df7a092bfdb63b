#include "core/script/scriptinterrupt.h"

#include "core/files/log.h"
#include "lua/lauxlib.h"

using namespace qxlua;

const char kScriptStoppedMessage[] = "script stopped: the program is ending";

namespace {

std::function<bool()>& StopCheck() {
  static std::function<bool()> check;
  return check;
}

void CountHook(lua_State* L, lua_Debug*) {
  std::function<bool()>& check = StopCheck();
  if (!check) {
    static bool told = false;
    if (!told) LogPrintf("Scripts: no stop check is installed; a looping script cannot be ended");
    told = true;
    return;
  }
  const bool stop = check();
  lua_setinterrupted(L, stop ? 1 : 0);
  if (stop) {
    LogPrintf("A script ran on while the program was asked to end; it is stopped");
    luaL_error(L, "%s", kScriptStoppedMessage);
  }
}

}  // namespace

void SetScriptStopCheck(std::function<bool()> check) { StopCheck() = std::move(check); }

void InstallScriptInterrupt(lua_State* L) { lua_sethook(L, CountHook, LUA_MASKCOUNT, kScriptCheckInterval); }
