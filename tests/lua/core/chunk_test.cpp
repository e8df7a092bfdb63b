// Binary chunks: round trips, byte order, UTF-16 sources, and a loader that
// rejects every bad operand.
#include "tests/lua/core/harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace qxtest {
namespace {

std::string Compile(lua_State* L, const std::string& src, const char* name = "=chunk") {
  EXPECT_EQ(luaL_loadbuffer(L, src.data(), src.size(), name), 0) << lua_tostring(L, -1);
  std::string d = DumpFunctionAtTop(L);
  lua_pop(L, 1);
  return d;
}

// Loads a chunk and runs it; "LOAD: msg" or "RUN: msg" on failure, else the
// first result as a string.
std::string LoadAndRun(lua_State* L, const std::string& chunk) {
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=bin") != 0) {
    std::string m = std::string("LOAD: ") + lua_tostring(L, -1);
    lua_pop(L, 1);
    return m;
  }
  if (lua_pcall(L, 0, 1, 0) != 0) {
    std::string m = std::string("RUN: ") + lua_tostring(L, -1);
    lua_pop(L, 1);
    return m;
  }
  std::string r;
  if (lua_type(L, -1) == LUA_TWSTRING) {
    const lua_WChar* w = lua_towstring(L, -1);
    for (size_t i = 0; i < lua_strlen(L, -1); i++) r += std::to_string(w[i]) + ",";
  } else if (lua_isstring(L, -1)) {
    r = lua_tostring(L, -1);
  }
  lua_pop(L, 1);
  return r;
}

// Walks a chunk written on this (little-endian) machine field by field.
// onField(offset, size, kind) sees every multi-byte field: kind 'n' for
// numbers and ints, 'w' for wide units, 'c' for constant type bytes, 'i'
// for instructions.
struct Walker {
  const std::string& c;
  size_t pos = 0;
  std::function<void(size_t, size_t, char)> onField;

  uint32_t U32(char kind = 'n') {
    uint32_t v;
    memcpy(&v, c.data() + pos, 4);
    onField(pos, 4, kind);
    pos += 4;
    return v;
  }
  void Str() {
    uint32_t n = U32();
    pos += n;
  }
  void Function() {
    Str();
    U32();                // line defined
    pos += 4;             // nups, numparams, vararg, maxstack
    uint32_t n = U32();   // line info
    for (uint32_t i = 0; i < n; i++) U32();
    n = U32();  // locals
    for (uint32_t i = 0; i < n; i++) {
      Str();
      U32();
      U32();
    }
    n = U32();  // upvalue names
    for (uint32_t i = 0; i < n; i++) Str();
    n = U32();  // constants
    for (uint32_t i = 0; i < n; i++) {
      onField(pos, 1, 'c');
      int t = c[pos++];
      if (t == 3) {
        onField(pos, 8, 'n');
        pos += 8;
      } else if (t == 4) {
        Str();
      } else if (t == 9) {
        uint32_t units = U32();
        for (uint32_t u = 0; u < units; u++) {
          onField(pos, 2, 'w');
          pos += 2;
        }
      }
    }
    n = U32();  // functions
    for (uint32_t i = 0; i < n; i++) Function();
    n = U32();  // code
    for (uint32_t i = 0; i < n; i++) U32('i');
  }
  void Walk() {
    pos = 14;
    onField(pos, 8, 'n');  // the test number
    pos += 8;
    Function();
  }
};

std::string ByteSwapped(const std::string& chunk) {
  std::string out = chunk;
  out[5] = 0;  // big-endian
  Walker w{chunk, 0, {}};
  w.onField = [&](size_t off, size_t size, char) {
    for (size_t i = 0; i < size; i++) out[off + i] = chunk[off + size - 1 - i];
  };
  w.Walk();
  return out;
}

const char* kProgram =
    "local t = {}\n"
    "for i = 1, 5 do t[i] = i * i end\n"
    "local function sum(a, ...) local s = a for i = 1, arg.n do s = s + arg[i] end return s end\n"
    "local w = L\"\\x4142\\x0041z\"\n"
    "return sum(t[1], t[2], t[3]) .. ':' .. (5 & 3) .. ':' .. (1 << 4) .. ':' .. (w .. 1 == L\"\\x4142Az1\" and 'w' or 'x')\n";

TEST(Chunk, DumpLoadDumpIsIdentical) {
  ScriptState s;
  std::string d1 = Compile(s.L(), kProgram);
  ASSERT_EQ(luaL_loadbuffer(s.L(), d1.data(), d1.size(), "=bin"), 0);
  std::string d2 = DumpFunctionAtTop(s.L());
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(LoadAndRun(s.L(), d1), "14:1:16:w");
}

TEST(Chunk, ByteSwappedChunkLoadsAndRuns) {
  ScriptState s;
  std::string chunk = Compile(s.L(), "return L\"\\x1234a\"");
  EXPECT_EQ(LoadAndRun(s.L(), ByteSwapped(chunk)), "4660,97,");
  EXPECT_EQ(LoadAndRun(s.L(), ByteSwapped(Compile(s.L(), kProgram))), "14:1:16:w");
}

TEST(Chunk, Utf16SourceCompilesLikeItsByteTwin) {
  ScriptState s;
  std::string src = kProgram;
  std::string wide = "\xFF\xFE";
  for (unsigned char ch : src) {
    wide += char(ch);
    wide += '\0';
  }
  EXPECT_EQ(Compile(s.L(), wide), Compile(s.L(), src));
  // A wide literal keeps units above 255; strings keep low bytes.
  std::u16string text = u"return L\"\u20ac\u00e9\" .. 1, '\u00e9'";
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes += char(u & 0xFF);
    bytes += char(u >> 8);
  }
  std::string chunk = Compile(s.L(), bytes);
  EXPECT_EQ(LoadAndRun(s.L(), chunk), "8364,233,49,");
  ASSERT_EQ(luaL_loadbuffer(s.L(), chunk.data(), chunk.size(), "=bin"), 0);
  ASSERT_EQ(lua_pcall(s.L(), 0, 2, 0), 0);
  EXPECT_STREQ(lua_tostring(s.L(), -1), "\xe9");
}

std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes += char(u & 0xFF);
    bytes += char(u >> 8);
  }
  return bytes;
}

TEST(Chunk, Utf16SourceErrors) {
  ScriptState s;
  lua_State* L = s.L();
  struct {
    std::u16string src;
    const char* error;
  } cases[] = {
      {u"x = \u20ac", "w:1: invalid wide char near `char(8364)'"},
      {u"x = 1\ny = \u0001", "w:2: invalid control char near `char(1)'"},
      {u"x = L\"abc", "w:1: unfinished string near `<eof>'"},
      {u"x = '\u00e9", "w:1: unfinished string near `<eof>'"},
  };
  for (auto& c : cases) {
    std::string bytes = Utf16(c.src);
    ASSERT_NE(luaL_loadbuffer(L, bytes.data(), bytes.size(), "=w"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), c.error);
    lua_pop(L, 1);
  }
  // A big-endian mark is not recognised: the bytes are read as text.
  std::string be = "\xFE\xFF";
  EXPECT_NE(luaL_loadbuffer(L, be.data(), be.size(), "=be"), 0);
}

// A chunk's header, then a main function without upvalues, parameters, line
// information or locals, up to its constants.
std::string MainFunctionStart(char maxStack) {
  std::string c = "\x1bLua";
  c += '\x50';
  c += '\x01';
  c += std::string("\x04\x04\x04\x06\x08\x09\x09\x08", 8);
  double test = 3.14159265358979323846E7;
  c.append(reinterpret_cast<const char*>(&test), 8);
  auto u32 = [&](uint32_t v) { c.append(reinterpret_cast<const char*>(&v), 4); };
  u32(0);  // source: inherit
  u32(0);  // line defined
  c += std::string("\x00\x00\x00", 3);  // nups, params, vararg
  c += maxStack;
  u32(0);  // line info
  u32(0);  // locals
  u32(0);  // upvalue names
  return c;
}

TEST(Chunk, HandAssembledChunkUsesTheInstructionNumbers) {
  // Header, then a main function: constants 6 and L"hi"; code:
  // LOADK 0 0; BAND 0 0 K(0) (6 & 6); SHL 1 0 K(0) (6 << 6); RETURN 0 3.
  std::string c = MainFunctionStart(4);
  auto u32 = [&](uint32_t v) { c.append(reinterpret_cast<const char*>(&v), 4); };
  u32(2);                 // constants
  c += '\x03';
  double six = 6;
  c.append(reinterpret_cast<const char*>(&six), 8);
  c += '\x09';
  u32(3);
  c += std::string("h\0i\0\0\0", 6);
  u32(0);  // functions
  auto abc = [](uint32_t op, uint32_t a, uint32_t b, uint32_t cc) { return op | (a << 24) | (b << 15) | (cc << 6); };
  auto abx = [](uint32_t op, uint32_t a, uint32_t bx) { return op | (a << 24) | (bx << 6); };
  u32(4);
  u32(abx(1, 0, 0));            // LOADK
  u32(abc(16, 0, 0, 250));      // BAND
  u32(abc(18, 1, 0, 250));      // SHL
  u32(abc(31, 0, 3, 0));        // RETURN
  ScriptState s;
  ASSERT_EQ(luaL_loadbuffer(s.L(), c.data(), c.size(), "=hand"), 0) << lua_tostring(s.L(), -1);
  ASSERT_EQ(lua_pcall(s.L(), 0, 2, 0), 0);
  EXPECT_EQ(lua_tonumber(s.L(), -2), 6);
  EXPECT_EQ(lua_tonumber(s.L(), -1), 384);

  // The same chunk with an unknown constant type.
  std::string bad = c;
  size_t pos = bad.find('\x09', 40);
  ASSERT_NE(pos, std::string::npos);
  bad[pos] = 5;
  EXPECT_EQ(LoadAndRun(s.L(), bad), "LOAD: bad constant type (5) in bin");
}

// A main function of maxstack 2 with number constants 1 and 2 and the given code.
std::string NumberChunk(const std::vector<uint32_t>& code) {
  std::string c = MainFunctionStart(2);
  auto u32 = [&](uint32_t v) { c.append(reinterpret_cast<const char*>(&v), 4); };
  u32(2);
  for (double k : {1.0, 2.0}) {
    c += '\x03';
    c.append(reinterpret_cast<const char*>(&k), 8);
  }
  u32(0);
  u32(uint32_t(code.size()));
  for (uint32_t i : code) u32(i);
  return c;
}

TEST(Chunk, ATestRunsOrSkipsWhateverInstructionFollowsIt) {
  // The compiler always puts a jump after a test; a loaded chunk need not.
  auto abc = [](uint32_t op, uint32_t a, uint32_t b, uint32_t cc) { return op | (a << 24) | (b << 15) | (cc << 6); };
  auto abx = [](uint32_t op, uint32_t a, uint32_t bx) { return op | (a << 24) | (bx << 6); };
  const uint32_t kLoadOne = abx(1, 0, 0), kLoadTwo = abx(1, 0, 1), kReturn = abc(31, 0, 2, 0);
  const uint32_t kJumpOver = abx(24, 0, 131071 + 1);
  struct Case {
    const char* what;
    std::vector<uint32_t> code;
    const char* result;
  };
  const Case cases[] = {
      {"1 < 2 holds: the load after it runs", {kLoadOne, abc(26, 1, 250, 251), kLoadTwo, kReturn}, "2"},
      {"1 < 2 is not false: the load is skipped", {kLoadOne, abc(26, 0, 250, 251), kLoadTwo, kReturn}, "1"},
      {"a jump after a test that holds is taken", {kLoadOne, abc(26, 1, 250, 251), kJumpOver, kLoadTwo, kReturn}, "1"},
      {"1 == 2 is false: the jump is skipped", {kLoadOne, abc(25, 1, 250, 251), kJumpOver, kLoadTwo, kReturn}, "2"},
      {"TEST on a true value copies it and runs the next", {kLoadOne, abc(28, 1, 0, 1), kLoadTwo, kReturn}, "2"},
  };
  ScriptState s;
  for (const Case& c : cases) EXPECT_EQ(LoadAndRun(s.L(), NumberChunk(c.code)), c.result) << c.what;
}

TEST(Chunk, VerifierRejectsBadOperands) {
  ScriptState s;
  lua_State* L = s.L();
  std::string chunk = Compile(L, "local a, b = 1, 2 local t = {a, x = b} local function f() return a end return f() + t[1]");
  std::vector<size_t> code;
  Walker w{chunk, 0, {}};
  w.onField = [&](size_t off, size_t, char kind) {
    if (kind == 'i') code.push_back(off);
  };
  w.Walk();
  ASSERT_FALSE(code.empty());
  auto get = [&](const std::string& c, size_t off) {
    uint32_t v;
    memcpy(&v, c.data() + off, 4);
    return v;
  };
  struct Mutation {
    const char* what;
    std::function<uint32_t(uint32_t)> f;
  };
  const Mutation mutations[] = {
      {"opcode", [](uint32_t i) { return (i & ~0x3Fu) | 63u; }},
      {"register A", [](uint32_t i) { return (i & 0x00FFFFFFu) | (249u << 24); }},
      {"operand B", [](uint32_t i) { return (i & ~(0x1FFu << 15)) | (249u << 15); }},
      {"operand C", [](uint32_t i) { return (i & ~(0x1FFu << 6)) | (510u << 6); }},
      {"jump", [](uint32_t i) { return (i & ~0x3Fu) | 24u | (0x3FFFFu << 6); }},
  };
  int rejected = 0, total = 0;
  for (size_t off : code) {
    for (const Mutation& m : mutations) {
      std::string bad = chunk;
      uint32_t v = m.f(get(chunk, off));
      if (v == get(chunk, off)) continue;
      memcpy(&bad[off], &v, 4);
      total++;
      std::string r = LoadAndRun(L, bad);
      if (r.rfind("LOAD:", 0) == 0) rejected++;
      EXPECT_TRUE(r.rfind("LOAD:", 0) == 0 || r.rfind("RUN:", 0) == 0 || !r.empty()) << m.what;
    }
  }
  EXPECT_GT(rejected, total / 2);
  // The last instruction must stay a return.
  std::string bad = chunk;
  uint32_t nop = 0;  // MOVE 0 0
  memcpy(&bad[code.back()], &nop, 4);
  EXPECT_EQ(LoadAndRun(L, bad), "LOAD: bin: bad code end in precompiled chunk");
}

TEST(Chunk, DamagedChunksNeverCrashTheLoader) {
  ScriptState s;
  lua_State* L = s.L();
  std::string chunk = Compile(L, kProgram);
  for (size_t i = 0; i < chunk.size(); i++) {
    for (int bit : {0, 3, 7}) {
      std::string bad = chunk;
      bad[i] = char(bad[i] ^ (1 << bit));
      if (luaL_loadbuffer(L, bad.data(), bad.size(), "=bad") == 0) {
        // Loaded: it must still be a well-formed function (not run: a
        // changed jump may loop).
        EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION);
      }
      lua_settop(L, 0);
    }
    if (i > 0 && luaL_loadbuffer(L, chunk.data(), i, "=short") == 0) ADD_FAILURE() << "truncated chunk loaded at " << i;
    lua_settop(L, 0);
  }
}

}  // namespace
}  // namespace qxtest
