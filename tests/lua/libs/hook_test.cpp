// The instruction-count hook: how often it runs, that it may raise an error,
// that it leaves running code intact, and that an interrupted state's errors
// pass through the script's own catches.
#include <gtest/gtest.h>

#include <string>

#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"

namespace qxlua {
namespace {

int gHookCalls = 0;
int gRaiseAfter = -1;  // raise from this call on; -1: never
bool gInterrupt = false;
bool gPushJunk = false;

void CountingHook(lua_State* L, lua_Debug* ar) {
  EXPECT_EQ(ar->event, LUA_HOOKCOUNT);
  ++gHookCalls;
  if (gPushJunk) {
    // A hook may use the stack: nothing of the running function may change.
    lua_checkstack(L, 40);
    for (int i = 0; i < 40; ++i) lua_pushnumber(L, -1000 - i);
  }
  if (gRaiseAfter >= 0 && gHookCalls > gRaiseAfter) {
    lua_setinterrupted(L, gInterrupt ? 1 : 0);
    luaL_error(L, "stopped by hook");
  }
}

class Hook : public ::testing::Test {
 protected:
  void SetUp() override {
    gHookCalls = 0;
    gRaiseAfter = -1;
    gInterrupt = false;
    gPushJunk = false;
    L = lua_open();
    ASSERT_NE(L, nullptr);
    for (lua_CFunction open : {luaopen_base, luaopen_table, luaopen_string}) {
      lua_pushcfunction(L, open);
      ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    }
  }
  void TearDown() override { lua_close(L); }
  // The chunk's first result as text, or "error: <message>".
  std::string Run(const std::string& src) {
    const int base = lua_gettop(L);
    int status = luaL_loadbuffer(L, src.data(), src.size(), "=test");
    if (status == 0) status = lua_pcall(L, 0, 1, 0);
    const char* s = lua_tostring(L, -1);
    std::string out = status ? std::string("error: ") + (s ? s : "?") : (s ? s : "nil");
    lua_settop(L, base);
    return out;
  }
  lua_State* L = nullptr;
};

TEST_F(Hook, RunsEveryCountInstructionsAndCanBeRemoved) {
  lua_sethook(L, CountingHook, LUA_MASKCOUNT, 100);
  EXPECT_EQ(lua_gethookmask(L), LUA_MASKCOUNT);
  EXPECT_EQ(lua_gethookcount(L), 100);
  EXPECT_EQ(Run("local s = 0 for i = 1, 10000 do s = s + i end return s"), "50005000");
  // Two instructions per round at least: some 200 calls, not thousands.
  EXPECT_GE(gHookCalls, 150);
  EXPECT_LE(gHookCalls, 400);
  lua_sethook(L, nullptr, 0, 0);
  gHookCalls = 0;
  Run("for i = 1, 10000 do end");
  EXPECT_EQ(gHookCalls, 0);
}

// With the hook running after every instruction and pushing values, calls
// with open results, varargs and many locals still compute the same.
TEST_F(Hook, LeavesTheRunningCodeIntact) {
  const char* src = R"(
    local function f(...) return unpack(arg) end
    local function g(a, b, ...) return a + b, table.getn(arg) end
    local total = 0
    for i = 1, 200 do
      local t = {f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)}
      local x, n = g(f(i, i, i, i))
      total = total + table.getn(t) + x + n + string.len(string.rep("ab", 3))
    end
    local co = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
    return total .. ":" .. co(1) .. ":" .. co(20))";
  const std::string expected = Run(src);
  gPushJunk = true;
  lua_sethook(L, CountingHook, LUA_MASKCOUNT, 1);
  EXPECT_EQ(Run(src), expected);
  EXPECT_GT(gHookCalls, 10000);
}

TEST_F(Hook, AnInterruptPassesThroughPcallAndCoroutines) {
  const struct {
    const char* name;
    const char* src;
  } cases[] = {
      {"plain loop", "while true do end"},
      {"pcall", "while true do pcall(function() while true do end end) end"},
      {"xpcall", "while true do xpcall(function() while true do end end, function(m) return m end) end"},
      {"resume", "while true do coroutine.resume(coroutine.create(function() while true do end end)) end"},
      {"wrap", "while true do pcall(coroutine.wrap(function() while true do end end)) end"},
      // The handler itself loops: the interrupt raised in it must not call it again.
      {"looping handler", "xpcall(function() error('x') end, function(e) while true do end end)"},
      {"handler that errs", "xpcall(function() while true do end end, function(e) error(e) end) while true do end"},
      // Long matches run no instructions: they count as their steps.
      {"pattern find", "string.find(string.rep('a', 3000), string.rep('a-', 12) .. 'b')"},
      {"pattern gsub", "string.gsub(string.rep('a', 3000), string.rep('a-', 12) .. 'b', '')"},
      {"pattern gfind", "for x in string.gfind(string.rep('a', 3000), string.rep('a-', 12) .. 'b') do end"},
      // Few items tried, each scanning thousands of bytes.
      {"pattern balance", "string.find(string.rep('(', 3000), '%b()')"},
      // Building a huge string runs no instructions either: 128 MB is far
      // more than the steps the hook waits for.
      {"huge string.rep", "local s = string.rep('x', 134217728)"},
      // Nor does joining many long strings (doubling runs few instructions).
      {"huge table.concat",
       "local s = 'x' for i = 1, 20 do s = s .. s end local t = {} for i = 1, 128 do t[i] = s end "
       "local r = table.concat(t)"},
  };
  for (const auto& c : cases) {
    gHookCalls = 0;
    gRaiseAfter = 5;
    gInterrupt = true;
    lua_setinterrupted(L, 0);
    lua_sethook(L, CountingHook, LUA_MASKCOUNT, 1000);
    const std::string out = Run(c.src);
    EXPECT_NE(out.find("stopped by hook"), std::string::npos) << c.name << ": " << out;
    // The state stays usable once the host takes the interrupt back.
    lua_setinterrupted(L, 0);
    gRaiseAfter = -1;
    EXPECT_EQ(Run("return 1 + 1"), "2") << c.name;
  }
}

TEST_F(Hook, WithoutAnInterruptScriptsCatchTheHooksError) {
  gRaiseAfter = 0;
  lua_sethook(L, CountingHook, LUA_MASKCOUNT, 1000);
  EXPECT_EQ(Run(R"(
    local ok, m = pcall(function() while true do end end)
    return tostring(ok) .. " " .. string.gsub(m, "^.*: ", ""))"),
            "false stopped by hook");
  EXPECT_EQ(lua_isinterrupted(L), 0);
}

}  // namespace
}  // namespace qxlua
