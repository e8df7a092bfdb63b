// The stop check as scripts meet it: with an end request waiting, a script
// frozen in an error handler, in a pattern match that would take ages or in
// building a huge string ends with the stop error; with none waiting, long
// but finite work completes. The memory ceiling ends a builder that would
// take without bound.
#include <gtest/gtest.h>

#include <string>

#include "core/script/script.h"
#include "core/script/scriptinterrupt.h"
#include "tests/core/script/scripttesting.h"

namespace {

// Some ten million matcher steps and almost no instructions: done in a blink
// unchecked, so a match the check misses ends with "after" set instead of
// hanging the test.
const std::string kSlowFind = "string.find(string.rep('a', 400), 'a-a-b')";
const std::string kSlowGsub = "string.gsub(string.rep('a', 400), 'a-a-b', '')";
// A million instructions, for a handler that must be stopped.
const std::string kSlowLoop = "for i = 1, 1000000 do end";

class ScriptStopTest : public ::testing::Test {
 protected:
  ScriptStopTest() {
    SetScriptStopCheck([this] {
      ++asked;
      return quitWaiting;
    });
  }
  ~ScriptStopTest() override { SetScriptStopCheck(nullptr); }

  LogCapture log;
  bool quitWaiting = false;
  int asked = 0;
};

TEST_F(ScriptStopTest, AWaitingQuitEndsFrozenHandlersAndMatches) {
  // "reached" counts the passes through the place where the script freezes:
  // a handler run again for the stop error would count two.
  const std::string reach = " reached = (reached or 0) + 1 ";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"loop in an xpcall handler", "xpcall(function() error('x') end, function(e)" + reach + kSlowLoop + " end)"},
      {"match in an xpcall handler", "xpcall(function() error('x') end, function(e)" + reach + kSlowFind + " end)"},
      {"find", reach + kSlowFind},
      {"gsub", reach + kSlowGsub},
      {"gfind", reach + "for x in string.gfind(string.rep('a', 400), 'a-a-b') do end"},
      // Few items tried, but each scans thousands of bytes.
      {"balance", reach + "string.find(string.rep('(', 3000), '%b()')"},
      // The stop is no error the script's own handler may see or swallow.
      {"handler offered the stop", "xpcall(function()" + reach + kSlowLoop + " end, function(e) handled = true end)"},
      // A few instructions build gigabytes: the growth of memory asks.
      {"doubling", reach + "local s = 'x' while true do s = s .. s end"},
  };
  for (const auto& c : cases) {
    quitWaiting = true;
    asked = 0;
    TScript script;
    EXPECT_FALSE(script.DoLuaString((c.text + " after = true").c_str())) << c.name;
    EXPECT_EQ(GlobalString(script.GetState(), "reached"), "1") << c.name;
    EXPECT_EQ(GlobalString(script.GetState(), "after"), "<nil>") << c.name;
    EXPECT_EQ(GlobalString(script.GetState(), "handled"), "<nil>") << c.name;
    EXPECT_GT(asked, 0) << c.name;
  }
  EXPECT_TRUE(log.Contains(kScriptStoppedMessage));
}

TEST_F(ScriptStopTest, TheMemoryCeilingEndsAnEndlessBuilderAndTheLogSaysSo) {
  {
    TScript script;
    EXPECT_EQ(qxlua::lua_getmemoryceiling(), kScriptMemoryCeiling);
  }
  SetScriptMemoryCeiling(16 << 20);
  TScript script;
  EXPECT_FALSE(script.DoLuaString(
      "local b, t, i = string.rep('x', 1048576), {}, 0 while true do i = i + 1 t[i] = string.format('%s%s', b, i) end"));
  EXPECT_TRUE(log.Contains("The scripts' memory ceiling of 16 MB refused")) << log.Text();
  EXPECT_TRUE(log.Contains("Lua Error: not enough memory")) << log.Text();
  // A script that asks again and again does not fill the log.
  EXPECT_TRUE(script.DoLuaString("for i = 1, 1000 do pcall(string.rep, 'x', 33554432) end"));
  EXPECT_LE(log.Count("memory ceiling"), 3) << log.Text();
  SetScriptMemoryCeiling(0);
  EXPECT_EQ(qxlua::lua_getmemoryceiling(), kScriptMemoryCeiling);
  EXPECT_FALSE(log.Contains(kScriptStoppedMessage));
}

TEST_F(ScriptStopTest, WithoutAWaitingQuitLongWorkCompletes) {
  const struct {
    const char* name;
    const char* text;
    const char* expected;  // the global "result"
  } cases[] = {
      {"find", "local i, j = string.find(string.rep('a', 100000) .. 'b', '.-b') result = i .. '-' .. j",
       "1-100001"},
      {"balance", "local i, j = string.find('(' .. string.rep('x', 100000) .. ')', '%b()') result = i .. '-' .. j",
       "1-100002"},
      {"gsub", "local s, n = string.gsub(string.rep('ab', 50000), 'a(b)', '%1') result = string.len(s) .. '/' .. n",
       "50000/50000"},
      {"xpcall handler",
       "local ok, m = xpcall(function() error('x', 0) end, function(e)\n"
       "  local n = 0 for i = 1, 50000 do n = n + 1 end return e .. n end)\n"
       "result = tostring(ok) .. ' ' .. m",
       "false x50000"},
  };
  for (const auto& c : cases) {
    asked = 0;
    TScript script;
    EXPECT_TRUE(script.DoLuaString(c.text)) << c.name;
    EXPECT_EQ(GlobalString(script.GetState(), "result"), c.expected) << c.name;
    // The check was asked along the way and let the work go on.
    EXPECT_GT(asked, 0) << c.name;
  }
  EXPECT_FALSE(log.Contains(kScriptStoppedMessage));
}

}  // namespace
