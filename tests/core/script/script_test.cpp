// Scripts as tasks: chunks that start coroutines ticked by the frame, calls
// into a waiting coroutine, errors that are logged and never crash.

#include <gtest/gtest.h>

#include <string>

#include "core/graphics/assetmanager.h"
#include "core/script/luastackguard.h"
#include "core/script/script.h"
#include "core/script/scriptcode.h"
#include "tests/core/script/scripttesting.h"

using namespace qxlua;

namespace {

// Fixture that puts one script on a task list and moves a fake clock, so a test decides exactly
// when waiting coroutines are resumed.
class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest() {
    script = new TScript;
    tasks.Add(script);
  }
  bool Run(const std::string& text) { return script->DoLuaString(text.c_str()); }
  std::string Global(const char* name) { return GlobalString(script->GetState(), name); }
  // One frame: the clock moves by ms, 16 unless given, and the task list runs once.
  void Frame(uint32_t ms = 16) {
    time.Advance(ms);
    tasks.Run(0);
  }

  FakeTime time;
  LogCapture log;
  ScriptFiles files;
  TTaskList tasks;
  TScript* script;
};

TEST_F(ScriptTest, ChunkReturningAFunctionRunsAsACoroutineTickedEachFrame) {
  files.Add("scripts/main.lua",
            "ticks = 0\n"
            "return function()\n"
            "  while ticks < 3 do ticks = ticks + 1; coroutine.yield() end\n"
            "  finished = true\n"
            "end\n");
  // RunScript runs the chunk and then starts the returned function at once, which is why ticks is
  // already 1 before any frame; the first frame brings it to 2, the second to 3, and the third
  // leaves the loop and sets finished.
  ASSERT_TRUE(script->RunScript("scripts/main.lua"));
  EXPECT_EQ(Global("ticks"), "1");
  EXPECT_TRUE(script->IsYielded());
  EXPECT_TRUE(script->IsScheduled());
  Frame();
  EXPECT_EQ(Global("ticks"), "2");
  Frame();
  Frame();
  EXPECT_EQ(Global("finished"), "<true>");
  EXPECT_FALSE(script->IsYielded());
  EXPECT_FALSE(script->IsScheduled());
  Frame();  // an unscheduled script stays in its list and does nothing
  EXPECT_TRUE(tasks.Contains(script));
}

TEST_F(ScriptTest, ChunksReturningOtherValuesJustRun) {
  files.Add("a.lua", "ran = 'a'; return 5");
  files.Add("b.lua", "ran2 = 'b'");
  // A chunk whose value is no function is run and done, and nothing is scheduled.
  EXPECT_TRUE(script->RunScript("a.lua"));
  EXPECT_TRUE(script->RunScript("b.lua"));
  EXPECT_EQ(Global("ran"), "a");
  EXPECT_EQ(Global("ran2"), "b");
  EXPECT_FALSE(script->IsScheduled());
  EXPECT_FALSE(script->IsYielded());
}

TEST_F(ScriptTest, FileFailures) {
  // Missing files and an empty name return false without logging the name, while parse and run
  // errors below are logged with the file name.
  EXPECT_FALSE(script->RunScript("missing.lua"));
  EXPECT_FALSE(script->RunScript(""));
  EXPECT_FALSE(log.Contains("missing.lua"));
  files.Add("broken.lua", "x = = 1");
  EXPECT_FALSE(script->RunScript("broken.lua"));
  EXPECT_TRUE(log.Contains("Lua error: "));
  EXPECT_TRUE(log.Contains("broken.lua:1:"));
  files.Add("fails.lua", "error('stop here')");
  EXPECT_FALSE(script->RunScript("fails.lua"));
  EXPECT_TRUE(log.Contains("stop here"));
  EXPECT_TRUE(log.Contains("Failed to run script fails.lua: 1"));
}

TEST_F(ScriptTest, CoroutineErrorsAreLoggedAndEndTheSchedule) {
  // The coroutine yields once, so its error comes on the first resume that Frame drives.
  ASSERT_TRUE(Run("return function() coroutine.yield(); error('coroutine broke') end"));
  EXPECT_TRUE(script->IsScheduled());
  Frame();
  EXPECT_TRUE(log.Contains("lua_resume ERROR: "));
  EXPECT_TRUE(log.Contains("coroutine broke"));
  EXPECT_FALSE(script->IsScheduled());
  EXPECT_FALSE(script->IsYielded());
  // A resume of a script that waits for nothing is refused, not run.
  EXPECT_NE(script->Resume(0), 0);
  // The script stays usable after the failed coroutine: a later frame does nothing and a new chunk
  // still runs.
  Frame();
  ASSERT_TRUE(Run("after = 1"));
  EXPECT_EQ(Global("after"), "1");
}

// A coroutine that fails or ends before its first wait has nothing to tick:
// its error is logged once and it is never resumed again.
TEST_F(ScriptTest, ACoroutineThatEndsAtOnceIsNotResumedAgain) {
  const struct {
    const char* name;
    const char* text;
    bool fails;
  } cases[] = {
      {"error at once", "return function() error('broke at once') end", true},
      {"error in a call", "return function() local t = nil; t.x = 1 end", true},
      {"ends at once", "return function() ended = 1 end", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Run(c.text));
    EXPECT_FALSE(script->IsYielded());
    EXPECT_FALSE(script->IsScheduled());
    Frame();
    Frame();
  }
  // Only the two failing cases log, once each, even though two more frames follow every case.
  EXPECT_EQ(log.Count("lua_resume error: "), 2) << log.Text();
  EXPECT_FALSE(log.Contains("non-suspended")) << log.Text();
  EXPECT_EQ(Global("ended"), "1");
}

TEST_F(ScriptTest, CallsIntoAWaitingCoroutineKeepSixArguments) {
  ASSERT_TRUE(Run("function Count(...) counted = arg.n; last = arg[arg.n] end"));
  ASSERT_TRUE(Run("return function() while true do coroutine.yield() end end"));
  ASSERT_TRUE(script->IsYielded());
  lua_State* L = script->GetState();
  LuaStackGuard guard(L);
  lua_getglobal(L, "Count");
  for (int i = 1; i <= 7; ++i) lua_pushnumber(L, i);
  // Seven arguments are pushed but the call keeps six, and the waiting coroutine stays yielded
  // after it.
  EXPECT_EQ(script->RunFunction(7, 0), 0);
  EXPECT_EQ(Global("counted"), "6");
  EXPECT_EQ(Global("last"), "6");
  EXPECT_TRUE(script->IsYielded());
}

struct ErrorCase {
  const char* text;
  const char* phase;
};

TEST_F(ScriptTest, DoLuaStringReportsParseAndRunErrors) {
  // LuaErrorMessage is a script-side hook: each failed DoLuaString passes it the error text, which
  // the loop reads back from reported.
  ASSERT_TRUE(Run("reported = {}; function LuaErrorMessage(t) table.insert(reported, t) end"));
  const ErrorCase cases[] = {{"x = = 2", "parsing"}, {"error('halt')", "running"}, {"nothing()", "running"}};
  int count = 0;
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(Run(c.text));
    ++count;
    ASSERT_TRUE(Run("n = table.getn(reported); last = reported[n]"));
    EXPECT_EQ(Global("n"), std::to_string(count));
    const std::string last = Global("last");
    EXPECT_EQ(last.rfind("Lua Error: ", 0), 0u) << last;
    // The text names the phase after a newline and tab, and the log line joins the same text with
    // the source that failed.
    EXPECT_NE(last.find(std::string("\n\twhen ") + c.phase), std::string::npos) << last;
    EXPECT_TRUE(log.Contains(std::string("DoLuaString ") + last + " " + c.text));
  }
}

TEST_F(ScriptTest, DoLuaStringLeavesTheResultsAskedFor) {
  lua_State* L = script->GetState();
  const int top = lua_gettop(L);
  // Of the three values only the first two are kept; they are popped top first, so 2 comes before
  // 'a'.
  ASSERT_TRUE(script->DoLuaString("return 'a', 2, 3", -1, 2));
  ASSERT_EQ(lua_gettop(L), top + 2);
  EXPECT_EQ(script->PopNumber(), 2.0);
  EXPECT_STREQ(script->PopString().CStr(), "a");
  // Zero asks for none: the chunk's value is dropped; failures leave nothing.
  ASSERT_TRUE(script->DoLuaString("return 5", -1, 0));
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_FALSE(script->DoLuaString("error('x')", -1, 2));
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptTest, PopBoolFollowsTheTruthTable) {
  lua_State* L = script->GetState();
  LuaStackGuard guard(L);
  lua_pushnumber(L, 0);
  EXPECT_FALSE(script->PopBool());
  lua_pushnumber(L, 2);
  EXPECT_TRUE(script->PopBool());
  lua_pushboolean(L, 1);
  EXPECT_TRUE(script->PopBool());
  lua_pushnil(L);
  EXPECT_FALSE(script->PopBool());
  const int top = lua_gettop(L);
  lua_pushstring(L, "true");
  // Text is never a truth value, even 'true'; it is logged and still popped.
  EXPECT_FALSE(script->PopBool());
  EXPECT_TRUE(log.Contains("PopBool used on lua string true"));
  EXPECT_EQ(lua_gettop(L), top);
  lua_newtable(L);
  // A table gives false and is logged with its type number, but unlike a string it is not popped.
  EXPECT_FALSE(script->PopBool());
  EXPECT_TRUE(log.Contains("(type: 5)"));
  EXPECT_EQ(lua_gettop(L), top + 1);  // left on the stack
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushnumber(L, 4);
  lua_rawseti(L, -2, 3);
  // Only index 3 is set, so the missing components read as 0, and the table is popped.
  EXPECT_EQ(script->PopRect(), TVec4(0, 0, 4, 0));
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptTest, ThreadScriptSharesGlobalsAndLeavesTheParentOpen) {
  ASSERT_TRUE(Run("shared = 'parent'"));
  {
    // The child shares the parent's globals in both directions, and destroying it at the end of
    // the block leaves the parent's state open.
    std::unique_ptr<TScript> child = script->CreateThreadScript();
    EXPECT_EQ(GlobalString(child->GetState(), "shared"), "parent");
    ASSERT_TRUE(child->DoLuaString("fromChild = 1"));
  }
  EXPECT_EQ(Global("fromChild"), "1");
  ASSERT_TRUE(Run("still = 'open'"));
  EXPECT_EQ(Global("still"), "open");
}

TEST_F(ScriptTest, DumpTableWritesNestedEntries) {
  ASSERT_TRUE(Run("function DebugOut(t) dumped = t end; DumpTable({ a = { b = 1 } })"));
  // Each nesting level adds two spaces of indent, and a blank line closes a nested table before
  // its brace.
  EXPECT_EQ(Global("dumped"), "Dump Table: \n  a -> {\n    b -> 1\n\n  }\n");
  ASSERT_TRUE(Run("local t = {}; t.self = t; DumpTable(t)"));  // bounded by the indent
  EXPECT_NE(Global("dumped").find("..."), std::string::npos);
  // The global the dump builds its text in is left empty afterwards.
  EXPECT_EQ(Global("_accumulated_table_data"), "");
}

// TScriptCode::Get compiles through the asset manager set here and cleared at the end, and hands
// out one shared object while a holder keeps it.
TEST(ScriptCodeTest, CompiledChunkIsSharedWhileHeld) {
  LogCapture log;
  ScriptFiles files;
  TAssetManager assets;
  SetAssetManager(&assets);
  files.Add("code.lua", "return 1");
  std::string error;
  std::shared_ptr<TScriptCode> first = TScriptCode::Get("code.lua", "", &error);
  ASSERT_NE(first, nullptr);
  EXPECT_GT(first->GetSize(), 0);
  // A compiled chunk begins with the escape byte that marks precompiled Lua.
  EXPECT_EQ(first->GetBytes()[0], '\033');
  EXPECT_EQ(TScriptCode::Get("code.lua", "", nullptr), first);
  first.reset();
  EXPECT_NE(TScriptCode::Get("code.lua", "", nullptr), nullptr);  // compiled again
  files.Add("bad.lua", "return )");
  // A syntax error returns null and writes an error naming the file, and an empty name also gives
  // null.
  EXPECT_EQ(TScriptCode::Get("bad.lua", "", &error), nullptr);
  EXPECT_NE(error.find("bad.lua"), std::string::npos);
  EXPECT_EQ(TScriptCode::Get("", "", &error), nullptr);
  SetAssetManager(nullptr);
}

}  // namespace
