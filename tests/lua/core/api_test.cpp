// The API with the dialect's changes and additions.
#include "lua/state.h"
#include "tests/lua/core/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace qxtest {
namespace {

// s is declared before L, so it is constructed first and L can be taken from it.
class Api : public ::testing::Test {
 protected:
  ScriptState s;
  lua_State* L = s.L();
};

// Tables and numbers report a type-wide default metatable; nil has none, and lua_getmetatable then
// pushes nothing, leaving the top at 1.
TEST_F(Api, GetMetatableOfEveryKind) {
  lua_newtable(L);
  ASSERT_EQ(lua_getmetatable(L, -1), 1);
  lua_pushtypemetatable(L, LUA_TTABLE);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);
  lua_pushnil(L);
  EXPECT_EQ(lua_getmetatable(L, 1), 0);
  EXPECT_EQ(lua_gettop(L), 1);
  lua_pushnumber(L, 3);
  ASSERT_EQ(lua_getmetatable(L, 2), 1);
  lua_pushtypemetatable(L, LUA_TNUMBER);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  // Setting a nil metatable on a table still leaves the default one.
  lua_newtable(L);
  lua_pushnil(L);
  EXPECT_EQ(lua_setmetatable(L, -2), 1);
  ASSERT_EQ(lua_getmetatable(L, -1), 1);
  ASSERT_EQ(lua_getmetatable(L, -1), 1);  // the default metatable is its own metatable
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
}

// The expected sizes show that a numeric n field wins over the element count, a non-numeric n is
// ignored, and an n too large for an int gives INT32_MIN.
TEST_F(Api, TableSize) {
  struct {
    const char* src;
    int size;
  } cases[] = {
      {"return {n = 2, 'a', 'b', 'c'}", 2}, {"return {[1] = 1, [2] = 2, [10] = 10}", 10},
      {"return {}", 0},                     {"return {[2.5] = 1}", 2},
      {"local t = {1, 2, 3} t[3] = nil return t", 2},
      {"return {n = 'x', 1}", 1},           {"return {n = 1e12}", INT32_MIN},
  };
  for (auto& c : cases) {
    ASSERT_EQ(luaL_loadbuffer(L, c.src, strlen(c.src), "t"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_tablesize(L, -1), c.size) << c.src;
    // Popping each result keeps the stack balanced across iterations.
    lua_pop(L, 1);
  }
}

TEST_F(Api, UserdataLengthsAndBoxedPointers) {
  lua_newuserdata(L, 3);
  Udata* ud = uvalue(L->top - 1);
  // A request of 3 bytes records a length of 4.
  EXPECT_EQ(ud->len, 4u);
  ASSERT_EQ(lua_getmetatable(L, -1), 1);
  lua_pushtypemetatable(L, LUA_TUSERDATA);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  int target = 7;
  // A boxed pointer is a full userdata, yet lua_touserdata returns the stored pointer itself, as
  // it does for light userdata.
  lua_pushboxedpointer(L, &target);
  EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
  EXPECT_EQ(lua_touserdata(L, -1), &target);
  lua_pushlightuserdata(L, &target);
  EXPECT_EQ(lua_touserdata(L, -1), &target);
}

TEST_F(Api, WideStrings) {
  const lua_WChar units[] = {u'h', 0x20AC, u'i', 0};
  lua_pushwstring(L, units);
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  EXPECT_STREQ(lua_typename(L, LUA_TWSTRING), "wstring");
  // lua_strlen counts 16-bit units, and lua_isstring accepts a wide string even though
  // lua_tostring returns null for it.
  EXPECT_EQ(lua_strlen(L, -1), 3u);
  EXPECT_TRUE(lua_isstring(L, -1));
  EXPECT_EQ(lua_tostring(L, -1), nullptr);
  EXPECT_EQ(lua_towstring(L, -1)[1], 0x20AC);
  lua_pushlwstring(L, units, 3);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));  // interned: one object
  EXPECT_EQ(lua_topointer(L, -1), nullptr);
  // The UTF-8 bytes of the same text are a byte string and do not equal the wide string.
  lua_pushlstring(L, "h\xe2\x82\xaci", 5);
  EXPECT_FALSE(lua_equal(L, -1, -2));
  lua_pushwstring(L, nullptr);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pushnumber(L, 12.5);
  const lua_WChar* w = lua_towstring(L, -1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);  // converted in place
  EXPECT_EQ(std::u16string(w), u"12.5");
  lua_newtable(L);
  EXPECT_EQ(lua_towstring(L, -1), nullptr);
}

// Returns the length and the first unit; for the number 7, converted to a wide string, the unit is
// 55, the code of '7'.
int CheckWide(lua_State* L) {
  size_t n = 0;
  const lua_WChar* w = luaL_checklwstring(L, 1, &n);
  lua_pushnumber(L, double(n));
  lua_pushnumber(L, w[0]);
  return 2;
}

TEST_F(Api, CheckWideArgument) {
  lua_register(L, "checkwide", CheckWide);
  EXPECT_EQ(s.Run("print(checkwide(L\"ab\"), checkwide(7))"), "2\t1\t55\n");
  EXPECT_EQ(s.Run("checkwide({})"), "ERROR: test:1: bad argument #1 to `checkwide' (wstring expected, got table)");
  EXPECT_EQ(s.Run("checkwide('x')"), "ERROR: test:1: bad argument #1 to `checkwide' (wstring expected, got string)");
}

int PushMany(lua_State* L) {
  int n = int(lua_tonumber(L, 1));
  for (int i = 0; i < n; i++) lua_pushnumber(L, i);
  // Index 1 holds n and indices 2 onward hold 0, 1, ..., so index 2 + n/2 holds n/2; for n = 10000
  // the result is 9999 + 5000 = 14999.
  lua_pushnumber(L, lua_tonumber(L, -1) + lua_tonumber(L, 2 + n / 2));
  return 1;
}

TEST_F(Api, PushesGrowTheStackUpToACeiling) {
  lua_register(L, "pushmany", PushMany);
  EXPECT_EQ(s.Run("print(pushmany(10000))"), "14999\n");
  // Two million pushes pass the stack ceiling, and the error is caught by pcall.
  EXPECT_EQ(s.Run("print(pcall(pushmany, 2000000))"), "false\tstack overflow\n");
  EXPECT_EQ(s.Run("print(pushmany(100))"), "149\n");  // usable again afterwards
  // In this state a request for 2048 free slots is granted and one for 2049 is refused.
  EXPECT_EQ(lua_checkstack(L, 2048), 1);
  EXPECT_EQ(lua_checkstack(L, 2049), 0);
}

TEST_F(Api, StringBuffers) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 0; i < 300; i++) luaL_addstring(&b, "ab");
  lua_pushstring(L, "xyz");
  luaL_addvalue(&b);
  luaL_pushresult(&b);
  size_t n = lua_strlen(L, -1);
  // 300 copies of "ab" give 600 bytes plus "xyz" makes 603; offset 598 starts the last "ab".
  EXPECT_EQ(n, 603u);
  EXPECT_EQ(std::string(lua_tostring(L, -1) + 598), "abxyz");

  std::vector<lua_WChar> units(700);
  for (size_t i = 0; i < units.size(); i++) units[i] = lua_WChar(0x100 + i);
  // The same luaL_Buffer is reused in wide mode; 700 units give a result that must match unit for
  // unit.
  luaL_wbuffinit(L, &b);
  luaL_addlwstring(&b, units.data(), units.size());
  luaL_pushresult(&b);
  ASSERT_EQ(lua_type(L, -1), LUA_TWSTRING);
  ASSERT_EQ(lua_strlen(L, -1), 700u);
  EXPECT_EQ(std::u16string(lua_towstring(L, -1), 700), std::u16string(units.begin(), units.end()));
  luaL_wbuffinit(L, &b);
  luaL_pushresult(&b);
  // An empty wide buffer still yields a wstring, not a byte string.
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  EXPECT_EQ(lua_strlen(L, -1), 0u);
}

TEST_F(Api, TypeMetatables) {
  lua_newtable(L);
  lua_pushliteral(L, "answer");
  lua_pushnumber(L, 42);
  lua_rawset(L, -3);
  // Indexing a boolean then finds fields of this table.
  lua_settypemetatable(L, LUA_TBOOLEAN);
  EXPECT_EQ(s.Run("print((true).answer, (false).answer)"), "42\t42\n");
  lua_pushnumber(L, 1);
  lua_settypemetatable(L, LUA_TBOOLEAN);  // not a table: ignored
  EXPECT_EQ(s.Run("print((true).answer)"), "42\n");
}

TEST_F(Api, References) {
  lua_pushliteral(L, "one");
  int r1 = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushliteral(L, "two");
  int r2 = luaL_ref(L, LUA_REGISTRYINDEX);
  EXPECT_NE(r1, r2);
  lua_pushnil(L);
  // Referencing nil returns LUA_REFNIL.
  EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), LUA_REFNIL);
  lua_rawgeti(L, LUA_REGISTRYINDEX, r1);
  EXPECT_STREQ(lua_tostring(L, -1), "one");
  luaL_unref(L, LUA_REGISTRYINDEX, r1);
  lua_pushliteral(L, "three");
  EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), r1);  // freed slot reused
  lua_rawgeti(L, LUA_REGISTRYINDEX, r2);
  EXPECT_STREQ(lua_tostring(L, -1), "two");
}

int BigBlock(lua_State* L) {
  // The requested size is refused with a "block too big" error, reported under lua_cpcall as
  // LUA_ERRRUN.
  lua_newuserdata(L, size_t(0xFFFFFFFD));
  return 0;
}

TEST_F(Api, TooBigBlockIsAnError) {
  EXPECT_EQ(lua_cpcall(L, BigBlock, nullptr), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "memory allocation error: block too big");
}

size_t g_allocations = 0;
size_t g_limit = SIZE_MAX;
// A new size of zero means free; otherwise each call counts, and a call past g_limit returns null
// to simulate exhaustion.
void* CountingAlloc(void*, void* block, size_t, size_t nsize) {
  if (nsize == 0) {
    free(block);
    return nullptr;
  }
  if (++g_allocations > g_limit) return nullptr;
  return realloc(block, nsize);
}

TEST(ApiAllocator, DefaultAllocatorIsCopiedAndFailuresAreMemoryErrors) {
  void* oldud;
  lua_Alloc old = lua_getdefaultalloc(&oldud);
  // The default allocator must be set before lua_open for the new state to use it.
  lua_setdefaultalloc(CountingAlloc, nullptr);
  g_allocations = 0;
  g_limit = SIZE_MAX;
  lua_State* L = lua_open();
  ASSERT_NE(L, nullptr);
  EXPECT_GT(g_allocations, 0u);
  // Allows 50 allocations beyond those of opening the state, far fewer than the 100000 tables
  // need.
  g_limit = g_allocations + 50;
  const char* src = "local t = {} for i = 1, 100000 do t[i] = {} end";
  int st = luaL_loadbuffer(L, src, strlen(src), "m");
  // Loading may already fail under the limit; either way the status must be LUA_ERRMEM.
  if (st == 0) st = lua_pcall(L, 0, 0, 0);
  EXPECT_EQ(st, LUA_ERRMEM);
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  // The limit is lifted before lua_close, and the old default restored afterwards, so later tests
  // are unaffected.
  g_limit = SIZE_MAX;
  lua_close(L);
  lua_setdefaultalloc(old, oldud);
}

// Yields the single top value to the resumer.
int Yielder(lua_State* L) { return lua_yield(L, 1); }

TEST_F(Api, ResumeMainStateAndCallWhileSuspended) {
  // A state resumes a function on its own stack top; while it is
  // suspended, native code may call into it, and the next resume takes the
  // top values as the results of the pending yield.
  lua_State* co = lua_newthread(L);
  lua_register(co, "y", Yielder);
  const char* src = "local a = y('first') print('resumed with', a) return 'end'";
  ASSERT_EQ(luaL_loadbuffer(co, src, strlen(src), "=co"), 0);
  ASSERT_EQ(lua_resume(co, 0), 0);
  ASSERT_EQ(lua_gettop(co), 1);
  EXPECT_STREQ(lua_tostring(co, -1), "first");
  lua_pop(co, 1);
  const char* side = "return 1 + 2";
  ASSERT_EQ(luaL_loadbuffer(co, side, strlen(side), "=side"), 0);
  ASSERT_EQ(lua_pcall(co, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(co, -1), 3);
  lua_pushliteral(co, "value");
  // The pushed "value" becomes the result of y, so the script prints "resumed with value" and
  // returns "end".
  ASSERT_EQ(lua_resume(co, 1), 0);
  EXPECT_STREQ(lua_tostring(co, -1), "end");
  EXPECT_EQ(s.Run(""), "");
}

TEST_F(Api, Next) {
  const char* src = "return {10, 20, x = 30}";
  ASSERT_EQ(luaL_loadbuffer(L, src, strlen(src), "t"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  double sum = 0;
  int count = 0;
  lua_pushnil(L);
  // Iteration starts from a nil key; popping only the value leaves the key for the next lua_next
  // call.
  while (lua_next(L, -2)) {
    sum += lua_tonumber(L, -1);
    count++;
    lua_pop(L, 1);
  }
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sum, 60);
}

TEST(ApiConversions, IntegerHelpersHaveDefinedResults) {
  // The expectations show that NaN and out-of-range values give the minimum integer, that
  // truncation is toward zero, and that uint32 conversion wraps modulo 2^32, with infinity giving
  // 0.
  EXPECT_EQ(lua_number2int64(1e300), INT64_MIN);
  EXPECT_EQ(lua_number2int64(-2.9), -2);
  EXPECT_EQ(lua_number2int(0.0 / 0.0), INT32_MIN);
  EXPECT_EQ(lua_number2int(3e9), INT32_MIN);
  EXPECT_EQ(lua_number2uint32(-1), 0xFFFFFFFFu);
  EXPECT_EQ(lua_number2uint32(4294967296.0 + 5), 5u);
  EXPECT_EQ(lua_number2uint32(1.0 / 0.0), 0u);
}

}  // namespace
}  // namespace qxtest

namespace qxtest {
namespace {

// After the handler returns, the test expects the process to exit with code 1.
int Panic(lua_State* L) {
  fprintf(stderr, "panic: %s\n", lua_tostring(L, -1));
  return 0;
}

TEST(ApiDeathTest, UnprotectedErrorCallsPanicAndExits) {
  EXPECT_EXIT(
      {
        lua_State* L = lua_open();
        lua_atpanic(L, Panic);
        lua_pushliteral(L, "unprotected");
        lua_error(L);
      },
      ::testing::ExitedWithCode(1), "panic: unprotected");
}

TEST(ApiFiles, LoadFileFromDiskAndItsErrors) {
  ScriptState s;
  lua_State* L = s.L();
  std::string path = std::string(QX_BINARY_DIR) + "/lua_core_loadfile.lua";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Text mode: CR LF, also inside a long string, reads as LF.
  fputs("local s = [[a\r\nb]]\r\nreturn 'from file', s\r\n", f);
  fclose(f);
  ASSERT_EQ(luaL_loadfile(L, path.c_str()), 0);
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -2), "from file");
  EXPECT_EQ(std::string(lua_tostring(L, -1), lua_strlen(L, -1)), "a\nb");
  lua_settop(L, 0);
  remove(path.c_str());
  EXPECT_EQ(luaL_loadfile(L, path.c_str()), LUA_ERRFILE);
  // The message names the path and appends the system error text.
  EXPECT_EQ(std::string(lua_tostring(L, -1)), "cannot read " + path + ": No such file or directory");
  lua_settop(L, 0);
  EXPECT_EQ(luaL_loadfile(L, nullptr), LUA_ERRFILE);
  EXPECT_EQ(lua_gettop(L), 1);
}

int HookLoad(lua_State* L, const char* name) {
  std::string src = std::string("return '") + name + "'";
  // Stands in for file reading: the chunk returns the requested name.
  return luaL_loadbuffer(L, src.data(), src.size(), name);
}

TEST(ApiFiles, LoadFileGoesThroughTheHook) {
  ScriptState s;
  lua_State* L = s.L();
  luaL_setloadfilehook(HookLoad);
  int st = luaL_loadfile(L, "hooked");
  // The hook is process-wide, so it is cleared before any assertion can end the test early.
  luaL_setloadfilehook(nullptr);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "hooked");
}

TEST(ApiDebug, StackLevelsAndInfo) {
  ScriptState s;
  lua_State* L = s.L();
  lua_register(L, "where", [](lua_State* L) -> int {
    // luaL_where(L, 1) gives "file:line: " for the calling Lua function.
    luaL_where(L, 1);
    lua_Debug ar;
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "Snl", &ar))
      lua_pushfstring(L, "%s %s %d", ar.what, ar.short_src, ar.linedefined);
    else
      lua_pushliteral(L, "none");
    return 2;
  });
  // The "@" chunk name gives short_src "dir/file.lua"; the main chunk reports what "main" and
  // linedefined 0, and f reports "Lua" and 2.
  EXPECT_EQ(s.Run("print(where())\nlocal function f()\n return where()\nend print(f())", "@dir/file.lua"),
            "dir/file.lua:1: \tmain dir/file.lua 0\ndir/file.lua:3: \tLua dir/file.lua 2\n");
}

}  // namespace
}  // namespace qxtest
