// The memory ceiling and the allocation watch: every way a script builds a
// string or grows memory is refused at the ceiling with an error pcall may
// catch, is stopped while it builds when the host is ending it (an error no
// script catch keeps), builds nothing large outside the state's own
// allocator, and a refusal anywhere leaves the state whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "lua/lua.h"
#include "lua/lualib.h"
#include "tests/lua/libs/chunkresults.h"

namespace {

// The largest block the C++ heap gave while watched: a library that builds
// its result there instead of in the state's memory escapes the ceiling.
bool gWatchNew = false;
size_t gLargestNew = 0;

void* CountedNew(size_t n) {
  if (gWatchNew) gLargestNew = std::max(gLargestNew, n);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t n) { return CountedNew(n); }
void* operator new[](size_t n) { return CountedNew(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace qxlua {
namespace {

constexpr size_t kMB = size_t(1) << 20;
// Far below the 64 MB each builder below would make: they all meet it.
constexpr size_t kCeiling = 16 * kMB;
const char kStop[] = "script stopped: the host ends it";

// What the state's allocator holds, and its peak.
size_t gHeld = 0;
size_t gPeak = 0;

void* CountingAlloc(void*, void* block, size_t osize, size_t nsize) {
  if (block) gHeld -= osize;
  if (nsize == 0) {
    std::free(block);
    return nullptr;
  }
  void* p = std::realloc(block, nsize);
  if (p) {
    gHeld += nsize;
  } else if (block) {
    gHeld += osize;
  }
  gPeak = std::max(gPeak, gHeld);
  return p;
}

int gRefusals = 0;
bool gStopArmed = false;  // the watch answers "stop" to every ask

int Watch(lua_State*, int event, size_t) {
  if (event == LUA_WATCHREFUSED) {
    ++gRefusals;
    return 0;
  }
  return gStopArmed ? 1 : 0;
}

// Called by a script once its inputs are built: from here on the host is
// ending it, and the peak counts from what it holds now.
size_t gHeldAtArm = 0;
bool gArmOnCall = false;
int Arm(lua_State* L) {
  if (!gArmOnCall) return 0;
  gStopArmed = true;
  gHeldAtArm = gHeld;
  gPeak = gHeld;
  lua_setallocwatch(L, Watch, kStop);  // the stride counts from here
  return 0;
}

class MemoryCeiling : public ::testing::Test {
 protected:
  void SetUp() override {
    oldAlloc = lua_getdefaultalloc(&oldUd);
    lua_setdefaultalloc(CountingAlloc, nullptr);
    gHeld = gPeak = 0;
    gRefusals = 0;
    gStopArmed = gArmOnCall = false;
    L = lua_open();
    ASSERT_NE(L, nullptr);
    for (lua_CFunction open : {luaopen_base, luaopen_table, luaopen_string}) {
      lua_pushcfunction(L, open);
      ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    }
    lua_register(L, "arm", Arm);
    lua_setallocwatch(L, Watch, kStop);
  }
  void TearDown() override {
    lua_setmemoryceiling(0);
    lua_close(L);
    lua_setdefaultalloc(oldAlloc, oldUd);
    EXPECT_EQ(gHeld, 0u);
  }
  std::string Run(const std::string& src) { return qxtest::ChunkResults(L, src); }
  void CollectAll() { lua_setgcthreshold(L, 0); }

  lua_State* L = nullptr;
  lua_Alloc oldAlloc = nullptr;
  void* oldUd = nullptr;
};

// Each makes (or would go on making) 64 MB or more from the 1 MB string b
// (bs holds 64 of them).
const struct Builder {
  const char* name;
  const char* build;
} kBuilders[] = {
    {"gsub", "string.gsub(string.rep('a', 64), 'a', b)"},
    {"gsub by function", "string.gsub(string.rep('a', 64), 'a', function() return b end)"},
    {"format", "string.format(string.rep('%s', 64), unpack(bs))"},
    {"doubling", "local s = b while true do s = s .. s end"},
    {"format loop", "local t, i = {}, 0 while true do i = i + 1 t[i] = string.format('%s%s', b, i) end"},
    {"rep", "string.rep(b, 64)"},
    {"table.concat", "table.concat(bs)"},
    {"pack fill", "string.pack('@' .. 67108864 .. '@')"},
    {"upper", "local t = {} for i = 1, 64 do t[i] = string.upper(b .. i) end"},
    {"table growth", "local t, i = {}, 0 while true do i = i + 1 t[i] = i end"},
    {"towstring", "local t = {} for i = 1, 64 do t[i] = towstring(b .. i) end"},
};
const char kInputs[] = "local b = string.rep('x', 1048576) local bs = {} for i = 1, 64 do bs[i] = b end ";

TEST_F(MemoryCeiling, EveryBuilderIsRefusedAtTheCeilingAndTheErrorCanBeCaught) {
  lua_setmemoryceiling(kCeiling);
  for (const Builder& c : kBuilders) {
    SCOPED_TRACE(c.name);
    gRefusals = 0;
    gPeak = gHeld;
    gLargestNew = 0;
    gWatchNew = true;
    const std::string out = Run(std::string(kInputs) + "return pcall(function() " + c.build + " end)");
    gWatchNew = false;
    EXPECT_EQ(out, "false\tnot enough memory");
    EXPECT_GE(gRefusals, 1);
    EXPECT_LE(gPeak, kCeiling);
    EXPECT_LT(gLargestNew, kMB);
    // The state goes on, and what the builder held is garbage.
    EXPECT_EQ(Run("return string.rep('ab', 3)"), "ababab");
    CollectAll();
    EXPECT_LT(gHeld, kMB);
  }
}

TEST_F(MemoryCeiling, AStopEndsEveryBuilderWhileItBuildsThroughPcall) {
  lua_setmemoryceiling(256 * kMB);  // only a guard: the stop must come long before
  for (const Builder& c : kBuilders) {
    SCOPED_TRACE(c.name);
    gArmOnCall = true;
    gStopArmed = false;
    const std::string out = Run(std::string(kInputs) + "arm() for k = 1, 3 do pcall(function() " + c.build +
                                " end) end return 'caught'");
    EXPECT_EQ(out, std::string("error: ") + kStop);
    EXPECT_EQ(lua_isinterrupted(L), 1);
    // Stopped at the first stride past the arming, not once the result was whole.
    EXPECT_LE(gPeak - gHeldAtArm, 4 * LUA_WATCHSTRIDE);
    gArmOnCall = gStopArmed = false;
    lua_setinterrupted(L, 0);
    EXPECT_EQ(Run("return string.rep('ab', 3)"), "ababab");
    CollectAll();
  }
}

TEST_F(MemoryCeiling, TheStopPassesThroughXpcallAndCoroutines) {
  const struct {
    const char* name;
    const char* src;
  } cases[] = {
      {"xpcall", "xpcall(function() local s = b while true do s = s .. s end end, function(e) return e end)"},
      {"resume", "coroutine.resume(coroutine.create(function() local s = b while true do s = s .. s end end))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gArmOnCall = true;
    EXPECT_EQ(Run(std::string(kInputs) + "arm() " + c.src + " return 'caught'"), std::string("error: ") + kStop);
    gArmOnCall = gStopArmed = false;
    lua_setinterrupted(L, 0);
    CollectAll();
  }
}

// Without a protected call nothing could catch the error: the host's own
// calls are neither refused nor stopped.
TEST_F(MemoryCeiling, UnprotectedCallsAreNeverRefused) {
  lua_setmemoryceiling(gHeld + 1024);
  gStopArmed = true;
  std::string big(2 * kMB, 'x');
  lua_pushlstring(L, big.data(), big.size());
  EXPECT_EQ(lua_strlen(L, -1), big.size());
  lua_pop(L, 1);
  EXPECT_EQ(gRefusals, 0);
  gStopArmed = false;
}

// Refused at one allocation after another, each script fails cleanly and
// the state stays whole: the collector and a later script find nothing torn
// (the sanitizer build checks every access).
TEST_F(MemoryCeiling, ARefusalAnywhereLeavesTheStateWhole) {
  const char* scripts[] = {
      "local t = {} for i = 1, 100 do t[i] = {i, tostring(i), x = string.rep('y', i)} t['k' .. i] = t[i] end "
      "setmetatable(t, {__index = function(_, k) return k end}) return table.getn(t) .. t.zz",
      "local fs = {} for i = 1, 50 do local up = i fs[i] = function() up = up + 1 return up end end "
      "local co = coroutine.create(function(a) for i = 1, 30 do a = coroutine.yield(a .. i) end end) "
      "for i = 1, 30 do coroutine.resume(co, 'v') end return fs[5]()",
      "local f = loadstring('return function(a, b) local t = {a, b, n = 2} return a + b, t.n end') "
      "return f()(1, 2)",
      "local s = string.format('%s-%d', string.rep('ab', 100), 7) local g = string.gsub(s, 'a', '%0%0') "
      "return table.concat({s, g, string.upper(g), string.pack('>i', 7)}, ',')",
  };
  for (const char* src : scripts) {
    SCOPED_TRACE(src);
    CollectAll();
    const std::string whole = Run(src);
    ASSERT_EQ(whole.find("error"), std::string::npos) << whole;
    CollectAll();
    const size_t base = gHeld;
    gPeak = gHeld;
    Run(src);
    const size_t need = gPeak - base;
    const size_t step = std::max<size_t>(need / 300, 16);
    int refused = 0;
    for (size_t room = 0; room < need; room += step) {
      CollectAll();
      lua_setmemoryceiling(gHeld + room);
      const std::string out = Run(src);
      lua_setmemoryceiling(0);
      // A refusal inside loadstring or coroutine.resume is their failed
      // result, which the script meets later as another error.
      if (out != whole) {
        ++refused;
        EXPECT_EQ(out.rfind("error: ", 0), 0u) << "room " << room << ": " << out;
      }
      CollectAll();
      ASSERT_EQ(Run("local t = {} for i = 1, 100 do t[i] = {tostring(i)} end return table.getn(t)"), "100")
          << "room " << room;
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(Run(src), whole);
  }
}

}  // namespace
}  // namespace qxlua
