// The libraries through the script engine: dialect additions, 5.0
// behaviour and the hardening of bad input.
#include "lua/chunkfile.h"
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualib.h"
#include "tests/lua/libs/chunkresults.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace qxlua {
namespace {

// Opens the base, table, string and math libraries, each through pcall, so that a failing opener
// fails SetUp.
class ScriptLibsBase : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    ASSERT_NE(L, nullptr);
    for (lua_CFunction open : {luaopen_base, luaopen_table, luaopen_string, luaopen_math}) {
      lua_pushcfunction(L, open);
      ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    }
  }
  void TearDown() override {
    // The loader hook takes no state argument, so it is cleared here or it would still be set in
    // later tests.
    luaL_setloadfilehook(nullptr);
    lua_close(L);
  }

  std::string Run(const std::string& src) { return qxtest::ChunkResults(L, src); }

  void ExpectAll(std::initializer_list<std::pair<const char*, const char*>> cases) {
    for (const auto& [src, expected] : cases) {
      SCOPED_TRACE(src);
      EXPECT_EQ(Run(src), expected);
    }
  }

  lua_State* L = nullptr;
};

// A separate suite name on the shared fixture.
class ScriptLibs : public ScriptLibsBase {};

TEST_F(ScriptLibs, WideStringBaseFunctions) {
  // tonumber on a wide string rejects leading blanks but allows trailing ones. 150 binary digits
  // give nil instead of clamping. Bytes 49,1 read as wide form the single unit 0x0131, which is no
  // digit even though its low byte is '1'. Byte strings keep the 32-bit C rules. tostring of a
  // wide string keeps low bytes: bytes 66,65 form 0x4142, which prints as B.
  ExpectAll({
      {"return type(towstring('abc')), tostring(towstring('abc'))", "wstring\tabc"},
      {"return towstring('abc') == towstring('abc'), towstring('abc') == 'abc'", "true\tfalse"},
      {"return tostring(towstring(nil)), tostring(towstring(2.5))", "nil\t2.5"},
      {"local _, w = string.unpack('\\066\\065', 'wA') return tostring(w)", "B"},
      {"return tonumber(towstring('ff'), 16), tonumber(towstring(' 12  '))", "255\tnil"},
      {"return tonumber(towstring('12  ')), tonumber(towstring(string.rep('1', 150)), 2)", "12\tnil"},
      {"local _, w = string.unpack('\\049\\001', 'wA') return tonumber(w, 10), tonumber(w, 16)", "nil\tnil"},
      {"return tonumber('-1', 16), tonumber('ffffffffff', 16), tonumber('1 ', 2)", "4294967295\t4294967295\t1"},
  });
  // Bytes widen as Latin-1.
  EXPECT_EQ(Run("local _, w = string.unpack('\\233\\000', 'wA') return towstring('\\233') == w"), "true");
  // towstring accepts nil, numbers and strings only. A boolean or a missing argument is refused.
  EXPECT_NE(Run("return towstring(true)").find("value expected"), std::string::npos);
  EXPECT_NE(Run("return towstring()").find("value expected"), std::string::npos);
  EXPECT_NE(Run("return string.len(towstring('x'))").find("string expected, got wstring"), std::string::npos);
  EXPECT_NE(Run("return tonumber('1', 40)").find("base out of range"), std::string::npos);
}

TEST_F(ScriptLibs, PrintWritesTabsAndWideTextAsUtf8) {
  testing::internal::CaptureStdout();
  // Bytes 233,0 and 58,38 form the units 0xE9 and 0x263A, which print writes as UTF-8.
  const std::string r = Run("local _, w = string.unpack('\\233\\000\\058\\038', 'wA2') print('s', 1, w, nil)");
  const std::string out = testing::internal::GetCapturedStdout();
  // print returns nothing, so ChunkResults yields empty text.
  EXPECT_EQ(r, "");
  EXPECT_EQ(out, "s\t1\t\xC3\xA9\xE2\x98\xBA\tnil\n");
  EXPECT_NE(Run("tostring = function() return {} end print(1)").find("`tostring' must return a string to `print'"),
            std::string::npos);
}

TEST_F(ScriptLibs, OpenersFillTheRegistryAndGlobals) {
  const char* names[] = {"_boolean", "_lightuserdata", "_number", "_string", "_table",
                         "_function", "_userdata", "_thread", "_wstring"};
  // Tags 1 to 9 pair with the names in order. Each registry entry must be the very table
  // lua_pushtypemetatable pushes for that tag.
  for (int tag = 1; tag <= 9; tag++) {
    SCOPED_TRACE(names[tag - 1]);
    lua_pushstring(L, names[tag - 1]);
    lua_gettable(L, LUA_REGISTRYINDEX);
    lua_pushtypemetatable(L, tag);
    EXPECT_TRUE(lua_istable(L, -2));
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
  }
  // The string table is the metatable of strings, so method calls work on them. The global __pow
  // is what gives ^ its meaning.
  ExpectAll({
      {"return type(_LOADED), _G == getfenv(0), _VERSION", "table\ttrue\tLua 5.0.2"},
      {"return getmetatable('') == string, ('ab'):upper()", "true\tAB"},
      {"return type(__pow), 2 ^ 3", "function\t8"},
  });
}

TEST_F(ScriptLibs, FiveZeroTableSizes) {
  // An n field caps the size: {n = 2, ...} counts 2, and insert raises n to 3 and writes t[3].
  // Inserting at 5 into an empty table gives size 5. gsub keeps a match whose function returns nil
  // but still counts it, and a max of 0 replaces nothing.
  ExpectAll({
      {"local t = {n = 2, 'a', 'b', 'c'} return table.getn(t), unpack(t)", "2\ta\tb"},
      {"local t = {n = 2, 'a', 'b', 'c'} table.insert(t, 'x') return t.n, t[3]", "3\tx"},
      {"local t = {1, 2, 3} table.setn(t, 1) return table.getn(t), table.remove(t), table.getn(t)", "1\t1\t0"},
      {"local t = {} table.insert(t, 5, 'v') return table.getn(t), t[5]", "5\tv"},
      {"return table.remove({})", ""},
      {"return string.gsub('abc', '%w', function(c) if c == 'b' then return nil end return c .. c end)", "aacc\t3"},
      {"return string.gsub('abc', 'b', '%0%0'), string.gsub('abc', '(b)', '%1%1', 0)", "abbc\tabc\t0"},
  });
  // The huge n is refused with an error instead of growing the stack.
  EXPECT_NE(Run("return unpack({n = 100000})").find("table too big to unpack"), std::string::npos);
}

// table.getn remembers the leading run it last counted; every way a nil
// reaches that table must shorten the count.
TEST_F(ScriptLibs, CountedSizesFollowEveryNilStore) {
  // Nil stores that must shorten the count come in several ways: a plain store, rawset, and
  // weak-value clearing. In the second case, t[2] = nil cuts the count from 3 to 1. In the fourth,
  // stores past the end lengthen it from 2 to 4. The last case reuses freed memory 20 times and
  // each time expects a fresh count of 1.
  ExpectAll({
      {"local t = {} for i = 1, 10 do t[table.getn(t) + 1] = i end t[4] = nil return table.getn(t)", "3"},
      {"local t = {} t[3] = 'c' t[2] = 'b' t[1] = 'a' local n = table.getn(t) t[2] = nil return n, table.getn(t)",
       "3\t1"},
      {"local t = {1, 2, 3, 4} local n = table.getn(t) rawset(t, 2, nil) return n, table.getn(t)", "4\t1"},
      {"local t = {1, 2} local n = table.getn(t) t[3] = 3 t[4] = 4 return n, table.getn(t)", "2\t4"},
      {"local a, b = {}, {} for i = 1, 5 do a[table.getn(a) + 1] = i b[table.getn(b) + 1] = i end "
       "a[2] = nil return table.getn(a), table.getn(b)",
       "1\t5"},
      // Weak values cleared by the collector.
      {"local t = setmetatable({}, {__mode = 'v'}) local function fill() t[1] = 1 t[2] = {} t[3] = 3 end "
       "fill() local n = table.getn(t) collectgarbage() return n, table.getn(t)",
       "3\t1"},
      // A new table in the memory of a counted one starts uncounted.
      {"local r = {} for k = 1, 20 do local t = {1, 2, 3, 4} table.getn(t) t = nil collectgarbage() "
       "local u = {} u[1] = 1 u[3] = 3 r[k] = table.getn(u) end return table.concat(r)",
       "11111111111111111111"},
  });
}

// pairs and ipairs step inline in the interpreter: the same results and
// errors as calling next and the ipairs step.
TEST_F(ScriptLibs, TraversalsMatchTheirIterators) {
  // Entries removed during pairs are still visited once, and the values sum to 5050. Nested pairs
  // over five entries run 5*5 = 25 times. ipairs stops at the first nil and ignores __index,
  // giving 1+2 = 3. The string control '1' is taken as 1, so stepping resumes at 2.
  ExpectAll({
      {"local t = {} for i = 1, 100 do t[i * 7] = i end local s, n = 0, 0 "
       "for k, v in pairs(t) do s = s + v n = n + 1 t[k] = nil end return s, n, next(t)",
       "5050\t100\tnil"},
      {"local t = {a = 1, b = 2, c = 3, 10, 20} local n = 0 "
       "for k in pairs(t) do for k2, v2 in pairs(t) do n = n + 1 end end return n",
       "25"},
      {"return pcall(next, {}, 'x')", "false\tinvalid key for `next'"},
      {"return pcall(function() for k in next, {a = 1}, 'zz' do end end)", "false\tinvalid key for `next'"},
      {"local t = setmetatable({1, 2, nil, 4}, {__index = function() return 0 end}) local n = 0 "
       "for i, v in ipairs(t) do n = n + v end return n",
       "3"},
      {"local f, s = ipairs({10, 20, 30}) local r = '' for i, v in f, s, '1' do r = r .. i .. '=' .. v .. ' ' end "
       "return r",
       "2=20 3=30 "},
      {"local n = 0 for k, v in pairs({}) do n = n + 1 end for i, v in ipairs({}) do n = n + 1 end return n", "0"},
  });
}

TEST_F(ScriptLibs, NumberKeysOfEveryKindFindTheirSlots) {
  // Storing at -0 overwrites key 0, so the count stays at the 12 distinct keys and t[0] reads 'z'.
  // 1024 to 5120000 sums to 1024 times 12502500. In the third case, deleting key -7 drops value 1
  // from the 4501500 total.
  ExpectAll({
      {"local t = {} local keys = {-1, 0, 2^31, -2^31, 2^31 - 1, 1e15, 0.5, -0.5, 1024, 2048, 3 * 2^20, 2^53} "
       "for _, k in ipairs(keys) do t[k] = k end t[-0] = 'z' local n, ok = 0, true "
       "for k, v in pairs(t) do n = n + 1 end "
       "for _, k in ipairs(keys) do if k ~= 0 and t[k] ~= k then ok = false end end return n, ok, t[0]",
       "12\ttrue\tz"},
      {"local t = {} for i = 1, 5000 do t[i * 1024] = i end local s = 0 "
       "for i = 1, 5000 do s = s + t[i * 1024] end return s",
       "12502500"},
      {"local t = {} for i = 1, 3000 do t[-i * 7] = i end t[-7] = nil local s = 0 "
       "for k, v in pairs(t) do s = s + v end return s, t[-14], t[-7]",
       "4501499\t2\tnil"},
  });
}

// Sorting plain numbers takes a shorter way; it must take the same steps as
// sorting through an order function that compares the same way.
TEST_F(ScriptLibs, NumberSortsMatchTheGeneralSort) {
  // The NaN case compares each run's error text and final table, so the number path must fail at
  // the same step. With n = 3 only the first three slots are sorted, and t[4] keeps 0.
  ExpectAll({
      {"local t = {5, 3, 9, 1, 1, 7, -2, 0.5} table.sort(t) return table.concat(t, ' ')", "-2 0.5 1 1 3 5 7 9"},
      {"local a, b = {}, {} for i = 1, 300 do local v = math.mod(i * 7919, 211) - 100 a[i] = v b[i] = v end "
       "table.sort(a) table.sort(b, function(x, y) return x < y end) "
       "return table.concat(a, ',') == table.concat(b, ','), a[1], a[300]",
       "true\t-100\t110"},
      // NaN breaks the order: both ways stop at the same step with the table in the same state.
      {"local function run(f) local t = {} for i = 1, 40 do t[i] = math.mod(i * 13, 17) end t[7] = 0 / 0 "
       "t[20] = 0 / 0 local ok, e = pcall(table.sort, t, f) return tostring(ok) .. ' ' .. tostring(e) .. ' ' .. "
       "table.concat(t, ',') end "
       "return run(nil) == run(function(x, y) return x < y end)",
       "true"},
      {"local t = {3, 'a', 1} return pcall(table.sort, t)", "false\tattempt to compare string with number"},
      {"local t = {n = 3, 3, 2, 1, 0} table.sort(t) return t[1], t[2], t[3], t[4]", "1\t2\t3\t0"},
  });
}

TEST_F(ScriptLibs, BadInputFailsCleanly) {
  // Inconsistent orders raise instead of reading outside the array.
  const std::string sorted = Run(
      "local t = {} for i = 1, 200 do t[i] = math.mod(i * 37, 101) end "
      "return pcall(table.sort, t, function(a, b) return true end)");
  // rfind at offset 0 checks that the result begins with "false".
  EXPECT_EQ(sorted.rfind("false", 0), 0u) << sorted;
  EXPECT_NE(sorted.find("invalid order function for sorting"), std::string::npos);
  // Size checks before building: 2048 pieces of 1 MiB make exactly 2^31 bytes. 2047 MiB plus 2046
  // separators of 513 bytes make 2147484670 bytes, 1023 past 2^31 - 1. The 1-based start 1
  // returned by unpack shows the all-ones length prefix read nothing. concat with a start past its
  // end yields an empty string.
  ExpectAll({
      {"return (pcall(string.rep, 'abc', 1e12))", "false"},
      // Beyond the longest string, at once: nothing is built first.
      {"return pcall(string.rep, 'x', 2147483648)", "false\tresulting string too large"},
      {"return pcall(string.rep, 'ab', 1073741824)", "false\tresulting string too large"},
      {"local s = string.rep('x', 1048576) local t = {} for i = 1, 2048 do t[i] = s end "
       "return pcall(table.concat, t)",
       "false\tresulting string too large"},
      {"local s = string.rep('x', 1048576) local t = {} for i = 1, 2047 do t[i] = s end "
       "return pcall(table.concat, t, string.rep('-', 513))",
       "false\tresulting string too large"},
      {"return table.concat({'a', 2, 'c', 'd'}, '-', 2, 3), table.concat({'a'}, '-', 3, 2)", "2-c\t"},
      {"return pcall(table.concat, {'a', {}, 'c'})", "false\tbad argument #1 to `?' (table contains non-strings)"},
      {"return (pcall(string.find, string.rep('a', 3000), string.rep('a?', 3000)))", "false"},
      {"return (pcall(string.gsub, 'abc', 'b', function() return towstring('w') end))", "false"},
      {"return (pcall(string.format, '%d'))", "false"},
      {"return (pcall(string.pack, 'p', string.rep('x', 300)))", "false"},
      {"return string.unpack('\\255\\255\\255\\255ab', 'a')", "1"},
      {"return string.unpack('abc', 'b', 10)", "10"},
      {"return select == nil, string.gfind('abc', '')()", "true\t"},
  });
  // The outer capture of "(()" never closes, and that is reported when the captures are read.
  EXPECT_NE(Run("return string.find('a', '(()')").find("unfinished capture"), std::string::npos);
}

// Serves only mem/greet.lua from a buffer, with a chunk name marking it as a file. Any other name
// pushes a message and returns LUA_ERRFILE, as a missing file would.
int MemoryLoader(lua_State* L, const char* name) {
  if (std::strcmp(name, "mem/greet.lua") == 0) {
    static const char kSource[] = "return { hello = 'from memory', name = _REQUIREDNAME }";
    return luaL_loadbuffer(L, kSource, sizeof kSource - 1, "@mem/greet.lua");
  }
  lua_pushfstring(L, "cannot read %s: No such file or directory", name);
  return LUA_ERRFILE;
}

TEST_F(ScriptLibs, RequireFollowsLuaPathThroughTheLoaderHook) {
  luaL_setloadfilehook(MemoryLoader);
  // The first LUA_PATH entry misses and the second reaches mem/greet.lua. _REQUIREDNAME is
  // "greet", the name asked for. A second require returns the cached _LOADED entry.
  ExpectAll({
      {"LUA_PATH = 'nothere/?.lua;mem/?.lua' local m = require('greet') return m.hello, m.name, _LOADED.greet == m",
       "from memory\tgreet\ttrue"},
      {"return require('greet') == _LOADED.greet", "true"},
      {"LUA_PATH = 'x/?' return pcall(require, 'missing')",
       "false\tcould not load package `missing' from path `x/?'"},
  });
}

}  // namespace
}  // namespace qxlua

namespace qxlua {
namespace {

// Routes loading through LoadChunkFile with the disk operations, so the choice between text and
// binary mode is what these cases test.
int DiskLoader(lua_State* L, const char* name) { return LoadChunkFile(L, name, DiskChunkFileOps()); }

class ChunkFiles : public ScriptLibsBase {};

TEST_F(ChunkFiles, TextBinaryAndMissingFiles) {
  luaL_setloadfilehook(DiskLoader);
  // A directory named by process id keeps parallel runs apart.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qxlua_files_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::string& bytes) {
    // Binary mode writes CR LF and NUL bytes exactly as given.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  // CR LF inside a long string reads as LF.
  const std::string crlf = write("crlf.lua", "local s = [[a\r\nb]]\r\nreturn string.len(s), string.byte(s, 2)\r\n");
  // The long string is a, LF, b: length 3, and byte 2 is 10.
  EXPECT_EQ(Run("return dofile('" + crlf + "')"), "3\t10");
  // A compiled chunk starts with ESC and is read in binary mode.
  const std::string dumped = Run("return string.dump(function() return 'from a chunk', 6 * 7 end)");
  // The dumped chunk reaches the file whole because ChunkResults keeps embedded NULs.
  const std::string bin = write("chunk.out", dumped);
  EXPECT_EQ(Run("return dofile('" + bin + "')"), "from a chunk\t42");
  // A UTF-16LE source with its byte-order mark goes to binary mode too.
  std::string utf16 = "\xFF\xFE";
  // Each ASCII byte followed by a zero byte is its UTF-16LE unit.
  for (char c : std::string("return 6 * 7, 'w'\r\n")) utf16 += std::string(1, c) + std::string(1, '\0');
  EXPECT_EQ(Run("return dofile('" + write("wide.lua", utf16) + "')"), "42\tw");
  // A missing file: loadfile returns nil and the message.
  const std::string missing = (dir / "missing.lua").string();
  EXPECT_EQ(Run("return loadfile('" + missing + "')"),
            "nil\tcannot read " + missing + ": No such file or directory");
  // luaL_loadfile is called directly here, so the stack is cleared first. On failure it leaves its
  // message on the stack.
  lua_settop(L, 0);
  EXPECT_EQ(luaL_loadfile(L, missing.c_str()), LUA_ERRFILE);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qxlua
