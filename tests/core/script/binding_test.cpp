// Bound native functions: argument conversion, missing arguments, member and
// plain binding, table handles, style tables and their fallback chain.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/script/luabinder.h"
#include "core/script/luaconvert.h"
#include "core/script/luaobjectwrapper.h"
#include "core/script/luastackguard.h"
#include "core/script/luawindowstyle.h"
#include "core/script/script.h"
#include "tests/core/script/scripttesting.h"

using namespace qxlua;

namespace {

// Native object whose members are bound as script globals; each setter stores what the conversion
// produced, and the -99 and true start values show when an argument was never written.
struct Recorder {
  std::string text;
  int32_t number = -99;
  float real = -99;
  bool flag = true;
  TLuaTable* table = nullptr;
  bool tableFieldSeen = false;

  void TakeString(const TSharedString& s) { text = s.CStr(); }
  void TakeInt(int32_t n) { number = n; }
  void TakeFloat(float f) { real = f; }
  void TakeBool(bool b) { flag = b; }
  void TakeAll(const TSharedString& s, int32_t n, bool b) {
    text = s.CStr();
    number = n;
    flag = b;
  }
  // Keeps the raw pointer, which is null when the argument is no table, and checks while the call
  // is still running that field x reads as 7.
  void TakeTable(TLuaTable* t) {
    table = t;
    tableFieldSeen = t && t->GetNumberByName("x", 0) == 7;
  }
  int32_t Twice(int32_t n) const { return 2 * n; }
  // Returns a value above the int32 range, so the test can see unsigned results reach the script
  // unchanged.
  uint32_t Big() { return 4000000000u; }
  bool Not(bool b) { return !b; }
  TSharedString Echo(const TSharedString& s) { return s + TSharedString("!"); }
  // Bound with the state itself: it pushes the argument count and a string and returns 2, so the
  // script receives two results.
  int Pair(lua_State* L) {
    lua_pushnumber(L, lua_gettop(L));
    lua_pushstring(L, "two");
    return 2;
  }
};

int32_t Add(int32_t a, int32_t b) { return a + b; }

class BindingTest : public ::testing::Test {
 protected:
  BindingTest() {
    lua_State* L = script.GetState();
    LuaRegisterMember(L, "TakeString", &rec, &Recorder::TakeString);
    LuaRegisterMember(L, "TakeInt", &rec, &Recorder::TakeInt);
    LuaRegisterMember(L, "TakeFloat", &rec, &Recorder::TakeFloat);
    LuaRegisterMember(L, "TakeBool", &rec, &Recorder::TakeBool);
    LuaRegisterMember(L, "TakeAll", &rec, &Recorder::TakeAll);
    LuaRegisterMember(L, "TakeTable", &rec, &Recorder::TakeTable);
    LuaRegisterMember(L, "Twice", &rec, &Recorder::Twice);
    LuaRegisterMember(L, "Big", &rec, &Recorder::Big);
    LuaRegisterMember(L, "Not", &rec, &Recorder::Not);
    LuaRegisterMember(L, "Echo", &rec, &Recorder::Echo);
    LuaRegisterStateMember(L, "Pair", &rec, &Recorder::Pair);
    LuaRegisterFunction(L, "Add", &Add);
  }
  bool Run(const std::string& text) { return script.DoLuaString(text.c_str()); }
  std::string Global(const char* name) { return GlobalString(script.GetState(), name); }

  LogCapture log;
  TScript script;
  Recorder rec;
};

struct ConversionCase {
  const char* call;
  const char* text;
  int32_t number;
  bool flag;
};

TEST_F(BindingTest, ArgumentsConvertLikeTheScriptApi) {
  const ConversionCase cases[] = {
      {"TakeAll()", "", 0, false},                 // missing arguments are nil
      {"TakeAll('a', '12', 1)", "a", 12, true},    // numeric text, any non-nil is true
      {"TakeAll(5, 3.9, 0)", "5", 3, true},        // numbers become text; 0 is true
      {"TakeAll(nil, -3.9, nil)", "", -3, false},  // truncation toward zero
      {"TakeAll({}, true, false)", "", 0, false},  // a table is no text, a boolean no number
      {"TakeAll('x', 'abc', {})", "x", 0, true},
      {"TakeAll('y', 1e300, 1)", "y", INT32_MIN, true},  // out of range: the defined value
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.call);
    // Assigning a fresh Recorder restores the sentinel values before each call, so one case cannot
    // pass on what the previous one left.
    rec = Recorder();
    ASSERT_TRUE(Run(c.call));
    EXPECT_EQ(rec.text, c.text);
    EXPECT_EQ(rec.number, c.number);
    EXPECT_EQ(rec.flag, c.flag);
  }
  ASSERT_TRUE(Run("TakeFloat(2.75)"));
  EXPECT_FLOAT_EQ(rec.real, 2.75f);
}

TEST_F(BindingTest, ResultsAndPlainFunctions) {
  // Not(nil) sees false and returns true; Add(2) leaves b missing, which converts to 0, so f is 2.
  ASSERT_TRUE(Run("a = Twice(21); b = Big(); c = Not(nil); d = Echo('hi'); e = Add(2, 3); f = Add(2)"));
  EXPECT_EQ(Global("a"), "42");
  EXPECT_EQ(Global("b"), "4000000000");
  EXPECT_EQ(Global("c"), "<true>");
  EXPECT_EQ(Global("d"), "hi!");
  EXPECT_EQ(Global("e"), "5");
  EXPECT_EQ(Global("f"), "2");
  // Pair sees all three arguments, so x is the count 3 and y the pushed string.
  ASSERT_TRUE(Run("local x, y = Pair(1, 2, 3); p1 = x; p2 = y"));
  EXPECT_EQ(Global("p1"), "3");
  EXPECT_EQ(Global("p2"), "two");
}

TEST_F(BindingTest, TableArgumentLivesUntilTheScriptRunsAgain) {
  lua_State* L = script.GetState();
  ASSERT_TRUE(Run("TakeTable({ x = 7 })"));
  EXPECT_TRUE(rec.tableFieldSeen);
  ASSERT_NE(rec.table, nullptr);
  // The wrapper's table is looked up in the registry under the wrapper's own address as a light
  // userdata key; the guard restores the stack after each look.
  auto registryHolds = [&](void* key) {
    LuaStackGuard guard(L);
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    return lua_istable(L, -1);
  };
  EXPECT_TRUE(registryHolds(static_cast<TLuaObjectWrapper*>(rec.table)));
  // Running any function through the script, here tostring(1), releases the table kept for the
  // previous call, so the registry entry is gone afterwards.
  lua_getglobal(L, "tostring");
  lua_pushnumber(L, 1);
  ASSERT_EQ(script.RunFunction(1, 1), 0);
  lua_settop(L, 0);
  EXPECT_FALSE(registryHolds(static_cast<TLuaObjectWrapper*>(rec.table)));
  // A number in the table's place reaches the member as a null pointer.
  ASSERT_TRUE(Run("TakeTable(5)"));
  EXPECT_EQ(rec.table, nullptr);
}

TEST_F(BindingTest, MessagesAreTypeChecked) {
  lua_State* L = script.GetState();
  // Registered before the push, so the message userdata answers m.type and m.name in the script,
  // while a field it does not know reads as nil.
  RegisterLuaMessageMetatable(L);
  LuaStackGuard guard(L);
  PushLuaMessage(L, new TMessage(kButtonPress, "ok"));
  TMessage* message = GetLuaMessage(L, -1);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->GetName(), TSharedString("ok"));
  lua_setglobal(L, "m");
  ASSERT_TRUE(Run("t = m.type; n = m.name; o = m.other"));
  EXPECT_EQ(Global("t"), "3");
  EXPECT_EQ(Global("n"), "ok");
  EXPECT_EQ(Global("o"), "<nil>");
  // Other userdata, tables and nil are no messages.
  lua_pushboxedpointer(L, &guard);
  EXPECT_EQ(GetLuaMessage(L, -1), nullptr);
  lua_newuserdata(L, 16);
  EXPECT_EQ(GetLuaMessage(L, -1), nullptr);
  lua_newtable(L);
  EXPECT_EQ(GetLuaMessage(L, -1), nullptr);
  lua_pushnil(L);
  EXPECT_EQ(GetLuaMessage(L, -1), nullptr);
}

// toparams unpacks a table's array part: a field n sets how many values come out, without n a nil
// hole in the middle is kept, n of 0 gives no value, and a huge n fails the call with an unpack
// error in the log.
TEST_F(BindingTest, ToParamsUsesTheTableSize) {
  ASSERT_TRUE(Run("local a, b, c = toparams({ n = 2, 1, 2, 3 }); r1 = tostring(a) .. tostring(b) .. tostring(c)"));
  EXPECT_EQ(Global("r1"), "12nil");
  ASSERT_TRUE(Run("local a, b, c = toparams({ 1, nil, 3 }); r2 = tostring(a) .. tostring(b) .. tostring(c)"));
  EXPECT_EQ(Global("r2"), "1nil3");
  ASSERT_TRUE(Run("r3 = toparams({ n = 0 })"));
  EXPECT_EQ(Global("r3"), "<nil>");
  EXPECT_FALSE(Run("toparams({ n = 1e9 })"));
  EXPECT_TRUE(log.Contains("too many results to unpack"));
}

struct StyleCase {
  const char* setup;
  const char* key;
  const char* expected;
};

// A key is looked up in the style's own table, then in gCurrentDefaultStyle and along that table's
// parent links; if the chain is missing or loops, the default is returned.
TEST_F(BindingTest, StyleLooksUpTheDefaultStyleChain) {
  const StyleCase cases[] = {
      {"s = { k = 'own' }; gCurrentDefaultStyle = { k = 'default' }", "k", "own"},
      {"s = {}; gCurrentDefaultStyle = { k = 'default' }", "k", "default"},
      {"s = {}; gCurrentDefaultStyle = { parent = { parent = { k = 'grand' } } }", "k", "grand"},
      // The style table's own parent is not followed.
      {"s = { parent = { k = 'mine' } }; gCurrentDefaultStyle = {}", "k", "<missing>"},
      {"s = {}; gCurrentDefaultStyle = nil", "k", "<missing>"},
      // A parent chain that loops ends as "not found".
      {"s = {}; local d = {}; d.parent = d; gCurrentDefaultStyle = d", "k", "<missing>"},
      {"s = {}; local a, b = {}, {}; a.parent = b; b.parent = a; gCurrentDefaultStyle = a", "k", "<missing>"},
  };
  lua_State* L = script.GetState();
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.setup);
    ASSERT_TRUE(Run(c.setup));
    lua_getglobal(L, "s");
    TLuaTable table(L);
    TLuaWindowStyle style(&table);
    // Recorded so the check at the end proves lookups through the chain leave the Lua stack as
    // they found it.
    const int top = lua_gettop(L);
    EXPECT_EQ(style.GetString(c.key, "<missing>"), TSharedString(c.expected));
    // HasKey must agree with GetString: it is true exactly when some table in the chain holds the
    // key.
    EXPECT_EQ(style.HasKey(c.key), std::string(c.expected) != "<missing>");
    EXPECT_EQ(lua_gettop(L), top);
  }
}

TEST_F(BindingTest, StyleGettersConvertAndKeepTheStack) {
  ASSERT_TRUE(Run("gCurrentDefaultStyle = { size = 12 }; s = { n = '3.5', on = 1, off = 0, word = 'yes', "
                  "r = { 1, 2, 3, 4 }, list = { 'a', 5, 'c' }, f = function() end, t = { 1 } }"));
  lua_State* L = script.GetState();
  lua_getglobal(L, "s");
  TLuaTable table(L);
  TLuaWindowStyle style(&table);
  const int top = lua_gettop(L);
  // Numeric text converts, and size comes from the default style since s lacks it.
  EXPECT_EQ(style.GetNumber("n", -1), 3.5);
  EXPECT_EQ(style.GetNumber("size", -1), 12);
  EXPECT_EQ(style.GetNumber("missing", -1), -1);
  EXPECT_TRUE(style.GetBool("on", false));
  EXPECT_FALSE(style.GetBool("off", true));
  EXPECT_FALSE(style.GetBool("word", true));  // texts are not truth values
  EXPECT_TRUE(style.GetBool("missing", true));
  EXPECT_EQ(style.GetRect("r", TVec4()), TVec4(1, 2, 3, 4));
  // A non-table value returns the whole default rather than a partly filled rect.
  EXPECT_EQ(style.GetRect("n", TVec4(9, 9, 9, 9)), TVec4(9, 9, 9, 9));
  const std::vector<TSharedString> list = style.GetStringList("list");
  ASSERT_EQ(list.size(), 3u);
  // In a string list a number element becomes an empty string, unlike bound arguments, which turn
  // numbers into text.
  EXPECT_EQ(list[1], TSharedString());
  EXPECT_EQ(list[2], TSharedString("c"));
  EXPECT_NE(style.GetFunction("f"), nullptr);
  EXPECT_EQ(style.GetFunction("n"), nullptr);
  EXPECT_NE(style.GetTable("t"), nullptr);
  EXPECT_EQ(style.GetTable("missing"), nullptr);
  // Written after the style object was made, so lookups read the tables at call time, not at
  // construction.
  ASSERT_TRUE(Run("gCurrentDefaultStyle.font = { 'face', 14, { 1, 0.5 } }"));
  std::unique_ptr<TStyleTable> font = style.GetStyleTable("font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetString(1, ""), TSharedString("face"));
  EXPECT_EQ(font->GetNumber(2, 0), 14);
  // Components missing from the inner table {1, 0.5} keep the default's values, giving (1, 0.5, 0,
  // 1).
  EXPECT_EQ(font->GetFloat4(3, TVec4(0, 0, 0, 1)), TVec4(1, 0.5f, 0, 1));
  EXPECT_EQ(style.GetStyleTable("n"), nullptr);
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_TRUE(log.Contains("PopBool used on lua string yes"));
}

TEST_F(BindingTest, TableHandleReadsByNameAndIndex) {
  ASSERT_TRUE(Run("t = { 10, 'twenty', { 0.5 }, name = 'n', num = '4' }"));
  lua_State* L = script.GetState();
  lua_getglobal(L, "t");
  TLuaTable table(L);
  const int top = lua_gettop(L);
  EXPECT_EQ(table.GetNumberByIndex(1, 0), 10);
  EXPECT_EQ(table.GetStringByIndex(2, ""), TSharedString("twenty"));
  EXPECT_EQ(table.GetStringByIndex(9, "d"), TSharedString("d"));
  EXPECT_EQ(table.GetStringByName("name", ""), TSharedString("n"));
  EXPECT_EQ(table.GetNumberByName("num", 0), 4);
  // The same filling rule holds on a plain handle: {0.5} replaces only the first component of (1,
  // 2, 3, 4), while the number at index 1 is no table, so the default comes back whole.
  EXPECT_EQ(table.GetFloat4(3, TVec4(1, 2, 3, 4)), TVec4(0.5f, 2, 3, 4));
  EXPECT_EQ(table.GetFloat4(1, TVec4(1, 2, 3, 4)), TVec4(1, 2, 3, 4));
  EXPECT_EQ(table.GetTableByIndex(2), nullptr);
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(BindingTest, FunctionHandleCallsWithTheErrorHandler) {
  ASSERT_TRUE(Run("calls = 0; f = function() calls = calls + 1; return 1 end; g = function() error('bad') end"));
  lua_State* L = script.GetState();
  lua_getglobal(L, "f");
  // Each handle is built from the value just pushed; the third is built from a number, and calling
  // it returns false instead of raising.
  TLuaFunction f(L);
  lua_getglobal(L, "g");
  TLuaFunction g(L);
  lua_pushnumber(L, 5);
  TLuaFunction notFunction(L);
  LuaStackGuard guard(L);
  EXPECT_TRUE(f.Call());
  // g raises inside Call, the handler logs the message and Call returns false; calls stays 1
  // because only f's body counted.
  EXPECT_FALSE(g.Call());
  EXPECT_FALSE(notFunction.Call());
  EXPECT_EQ(Global("calls"), "1");
  EXPECT_TRUE(log.Contains("Lua error:"));
  EXPECT_TRUE(log.Contains("bad"));
}

}  // namespace
