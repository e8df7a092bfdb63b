// Scripts with their expected output, grouped by language feature.
#include "tests/lua/core/harness.h"

#include "lua/object.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qxtest {
namespace {

// Holds one script and its full expected output. Each print is a tab-separated line ending in a
// newline, and a failing chunk adds "ERROR: " and its message, whose positions read test:N because
// Run's default chunk name is =test.
struct Case {
  const char* src;
  const char* expected;
};

// A new ScriptState per case keeps globals such as a, b, x and __pow, and changes to shared
// per-type metatables, from leaking into later cases. A failing comparison also reports the script
// text.
void RunCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    ScriptState s;
    EXPECT_EQ(s.Run(c.src), c.expected) << "script: " << c.src;
  }
}

// Surplus values are dropped and missing ones become nil. In i, a[i] = i + 1, 20 the index i is
// read before any assignment, so a[1] gets 20 and i becomes 2. The repeat case prints 1 because
// its until sees the outer done, the truthy 'outer'.
TEST(Language, ScopesAndLocals) {
  RunCases({
      {"local a = 1 do local a = 2 print(a) end print(a)", "2\n1\n"},
      {"local a, b, c = 1, 2 print(a, b, c)", "1\t2\tnil\n"},
      {"local a, b = 1, 2, 3 print(a, b)", "1\t2\n"},
      {"a, b = 1 print(a, b)", "1\tnil\n"},
      {"local x = 1 local function f() return x end x = 2 print(f())", "2\n"},
      // 5.0: the until condition does not see the body's locals.
      {"local done = 'outer' local n = 0 repeat local done = false n = n + 1 until done print(n)", "1\n"},
      {"local t = {} t.a, t.b = 1, 2 print(t.a, t.b)", "1\t2\n"},
      {"local a = {} local i = 1 i, a[i] = i + 1, 20 print(i, a[1], a[2])", "2\t20\tnil\n"},
      {"function f(a) a = nil return a end print(f(3))", "nil\n"},
  });
}

// Here ^ has no built-in meaning: it looks up a global __pow, so with __pow(a, b) = a * 10 + b, 2
// ^ 3 gives 23, and without one the chunk fails. A negative zero keeps its sign through printing
// and division, yet it equals 0 and is found by t[0] after being stored as [-0].
TEST(Language, ArithmeticAndComparisons) {
  RunCases({
      {"print(1 + 2 * 3, (1 + 2) * 3, 7 / 2, 2 - - 2)", "7\t9\t3.5\t4\n"},
      {"print('10' + 1, 10 .. 20, 1e2, .5, 3.)", "11\t1020\t100\t0.5\t3\n"},
      {"print(1 < 2, 'a' < 'b', 'b' <= 'a', 2 > 1, 1 >= 1, 1 == 1.0, 'x' ~= 'x')",
       "true\ttrue\tfalse\ttrue\ttrue\ttrue\tfalse\n"},
      {"print(nil and 1, false or 2, 1 and nil, not nil, not 0)", "nil\t2\tnil\ttrue\tfalse\n"},
      {"local x = 5 print(x > 3 and 'big' or 'small', x < 3 and 'big' or 'small')", "big\tsmall\n"},
      {"print(2 ^ 2)", "ERROR: test:1: `__pow' (`^' operator) is not defined"},
      {"function __pow(a, b) return a * 10 + b end print(2 ^ 3)", "23\n"},
      // A negated literal zero keeps its sign, whether or not 0 is also a constant.
      {"print(-0, 1 / -0, 1 / - 0, 0, 1 / 0)", "-0\t-inf\t-inf\t0\tinf\n"},
      {"local a, b = 0, -0 print(1 / a, 1 / b, -0 == 0)", "inf\t-inf\ttrue\n"},
      {"local t = {[-0] = 'z'} print(t[0], -(-0))", "z\t0\n"},
  });
}

// Operands are truncated to integers and results are unsigned 32-bit values. For example, 2.9 & 7
// is 2 and -1 >> 28 is 15, while 1 << 33 is 2 and 3 << -1 is 2147483648, as if the shift count
// were taken modulo 32. The precedence cases show & binding tighter than * (2 * 3 & 1 = 2 * 1 = 2)
// but looser than ^ and unary minus ((-1) & 6 = 6). Strings are not coerced, and __add does not
// serve &.
TEST(Language, BitwiseOperators) {
  RunCases({
      {"print(5 & 3, 5 | 3, 1 << 33, -1 >> 28, -1 & 255, 2.9 & 7)", "1\t7\t2\t15\t255\t2\n"},
      {"print(1 + 2 & 3, 2 * 3 & 1, -4 & 7)", "3\t2\t4\n"},
      {"function __pow(a, b) return 3 end print(2 & 3 ^ 1, -1 & 6, -(1 & 6))", "2\t6\t-0\n"},
      {"print(0xFFFFFFFF | 0, 1 << 31, 0x80000000 >> 31, 3 << -1)", "4294967295\t2147483648\t1\t2147483648\n"},
      {"print(pcall(function() return '3' & 1 end))", "false\ttest:1: attempt to perform arithmetic on a number value\n"},
      {"print(pcall(function() local s = 'x' return s | 1 end))",
       "false\ttest:1: attempt to perform arithmetic on local `s' (a string value)\n"},
      {"local t = setmetatable({}, {__add = function() return 1 end}) print(pcall(function() return t & 1 end))",
       "false\ttest:1: attempt to perform arithmetic on upvalue `t' (a table value)\n"},
  });
}

// Hex literals take at most eight digits, so in 0x123456789 the ninth digit starts a new token. A
// bare 0x reads as 0, and 0X is not a prefix, which leaves XFF as a statement. In narrow strings
// \x takes hex digits, and a bad one leaves a plain x. In wide strings it takes up to four, so
// L"\x4142" is one character. Each byte above 127 in a wide literal becomes its own character, and
// L'x' with single quotes is a call to a global L.
TEST(Language, NumbersAndStrings) {
  RunCases({
      {"print(0xff, 0xFFFFFFFF, 0x)", "255\t4294967295\t0\n"},
      {"print(0x123456789)", "ERROR: test:1: `)' expected near `9'"},
      {"x = 0XFF", "ERROR: test:1: `=' expected near `<eof>'"},
      {"print(0x1F)", "31\n"},
      {"print('\\x41\\x4a', '\\xg', '\\65\\066', 'a\\\nb')", "AJ\txg\tAB\ta\nb\n"},
      {"print(L\"\\x4142\", L\"A\\x41\")", "L\"\\x4142\"\tL\"AA\"\n"},
      {"print(L\"\xc3\xa9\")", "L\"\\x00c3\\x00a9\"\n"},
      {"print([[a\n[[b]] c]])", "a\n[[b]] c\n"},
      {"print(L'x')", "ERROR: test:1: attempt to call global `L' (a nil value)"},
      {"x = 1e", "ERROR: test:1: malformed number near `1e'"},
      {"x = '\\300'", "ERROR: test:1: escape sequence too large near `''"},
      {"x = 'abc", "ERROR: test:1: unfinished string near `<eof>'"},
      {"x = 'abc\ny'", "ERROR: test:1: unfinished string near `'abc'"},
      {"x = \x01", "ERROR: test:1: invalid control char near `char(1)'"},
      {"x = 1..2", "ERROR: test:1: ambiguous syntax (decimal point x string concatenation) near `1..'"},
      {"print(1 .. 2)", "12\n"},
  });
}

TEST(Language, NumberTextIsTheGeneralFormat) {
  // Integral values take a shortcut; it must agree with "%.14g" everywhere.
  const double values[] = {1, -1, 7, 10, 1e13, 99999999999999.0, -99999999999999.0, 1e14, -1e14,
                           123456789012345.0, 9007199254740993.0, 1e300, 0, -0.0, 0.5, -2.5, 1e-300,
                           4294967296.0, -2147483648.0};
  // The list straddles the switch from plain digits to exponent form at 14 significant digits:
  // 99999999999999 prints in full, while %.14g writes 1e14 as 1e+14. It also includes -0.0, whose
  // sign must survive, plus values beyond 2^53 and near the 32-bit limits.
  for (double v : values) {
    char expected[64], got[64];
    std::snprintf(expected, sizeof expected, "%.14g", v);
    // luaO_num2str returns the number of characters written. Building the string from that count
    // also catches a wrong length, not just wrong text.
    const int n = qxlua::luaO_num2str(v, got);
    EXPECT_EQ(std::string(got, size_t(n)), expected) << v;
  }
}

// Wide and narrow strings never compare equal, even with the same characters. Numbers join wide
// strings to give wide strings, but a wide and a narrow string cannot be concatenated. Arithmetic
// reads wide text as a number: L"0x1.8p1" is 1.5 * 2 = 3, trailing spaces are allowed but a
// leading one is not, and L"." and L"-" give 0. L"k" and "k" are separate table keys.
TEST(Language, WideStrings) {
  RunCases({
      {"print(L'a' == 'a', L\"ab\" == L\"ab\", L\"a\" == 'a')", "ERROR: test:1: attempt to call global `L' (a nil value)"},
      {"print(L\"a\" == 'a', L\"ab\" == L\"ab\", L\"\" == L\"\")", "false\ttrue\ttrue\n"},
      {"print(1 .. L\"x\", L\"x\" .. 2, L\"a\" .. L\"b\" .. 3)", "L\"1x\"\tL\"x2\"\tL\"ab3\"\n"},
      {"print(pcall(function() return L\"a\" .. 'b' end))", "false\ttest:1: attempt to concatenate a wstring value\n"},
      {"print(pcall(function() return 'b' .. L\"a\" end))", "false\ttest:1: attempt to concatenate a wstring value\n"},
      {"print(pcall(function() return L\"a\" < L\"b\" end))", "false\ttest:1: attempt to call a table value\n"},
      {"print(L\"12\" + 1, L\"0x1F\" + 0, L\"0x1.8p1\" + 0, L\"12  \" + 0, L\".\" + 0, L\"-\" + 0, L\"1e\" + 0)",
       "13\t31\t3\t12\t0\t0\t1\n"},
      {"print(pcall(function() return L\" 12\" + 1 end))",
       "false\ttest:1: attempt to perform arithmetic on a wstring value\n"},
      {"print(pcall(function() return L\"0x10p2\" + 1 end))",
       "false\ttest:1: attempt to perform arithmetic on a wstring value\n"},
      {"local t = {} t[L\"k\"] = 1 t.k = 2 print(t[L\"k\"], t.k)", "1\t2\n"},
  });
}

// Strings, numbers and booleans read fields through one metatable per type, so setting foo through
// s is visible from 'zzz' and from getmetatable('q'). All tables share one metatable, and nil has
// none. Errors still name the operand, as in local `b' (a boolean value), and a function placed in
// the string metatable becomes a method of every string.
TEST(Language, PerTypeMetatables) {
  RunCases({
      {"print(('x').foo, (5).bar, (true).baz)", "nil\tnil\tnil\n"},
      {"local s = 'abc' s.foo = 5 print(('zzz').foo, getmetatable('q').foo)", "5\t5\n"},
      {"print(getmetatable({}) == getmetatable({}), getmetatable(nil), getmetatable(1) == getmetatable(2))",
       "true\tnil\ttrue\n"},
      {"print(pcall(function() return true < false end))", "false\ttest:1: attempt to call a table value\n"},
      {"print(pcall(function() return print < print end))", "false\ttest:1: attempt to call a table value\n"},
      {"print(pcall(function() return 1 < 'x' end))", "false\ttest:1: attempt to compare number with string\n"},
      {"print(pcall(function() return {} < {} end))", "false\ttest:1: attempt to compare two table values\n"},
      {"print(pcall(function() local b = true return b + 1 end))",
       "false\ttest:1: attempt to perform arithmetic on local `b' (a boolean value)\n"},
      {"print(pcall(function() local b = true return b() end))",
       "false\ttest:1: attempt to call local `b' (a boolean value)\n"},
      {"getmetatable('').upper = function(s) return 'UP' end print(('x'):upper())", "UP\n"},
  });
}

// With one __concat operand, concatenation groups from the right: 'a' .. 'b' .. o is 'a' ..
// 'string:table', and 1 .. 2 .. o gives '1number:table'. With only __lt defined, a >= b prints
// false even though __lt returns true. Changes to __index take effect on the next read. A
// metatable whose __index leads back to itself ends in loop in gettable, whereas t.__index = t on
// t itself, with an empty metatable, does not.
TEST(Language, Metamethods) {
  RunCases({
      {"local mt = {__index = function(t, k) return k .. '!' end} local t = setmetatable({}, mt) print(t.foo, t[1])",
       "foo!\t1!\n"},
      {"local base = {x = 1} local t = setmetatable({}, {__index = base}) print(t.x, t.y)", "1\tnil\n"},
      {"local t = setmetatable({}, {__newindex = function(t, k, v) print('set', k, v) end}) t.a = 1 print(rawget(t, 'a'))",
       "set\ta\t1\nnil\n"},
      {"local mt = {__add = function(a, b) return 'add' end, __concat = function() return 'cat' end,"
       " __unm = function() return 'neg' end, __call = function(self, x) return 'call' .. x end}"
       " local t = setmetatable({}, mt) print(t + 1, 1 + t, t .. 'x', 'x' .. t, -t, t(2))",
       "add\tadd\tcat\tcat\tneg\tcall2\n"},
      // Only one operand has __concat: the handler gets both operands unconverted.
      {"local o = setmetatable({}, {__concat = function(a, b) return type(a) .. ':' .. type(b) end})"
       " print('z' .. o, o .. 'z', 'a' .. 'b' .. o, 'a' .. o .. 'b', 1 .. o, o .. 2, 1 .. 2 .. o)",
       "string:table\ttable:string\tastring:table\tatable:string\tnumber:table\ttable:number\t1number:table\n"},
      {"local mt = {__eq = function() return true end, __lt = function() return true end,"
       " __le = function() return false end}"
       " local a, b = setmetatable({}, mt), setmetatable({}, mt) print(a == b, a < b, a <= b, a ~= b)",
       "true\ttrue\tfalse\tfalse\n"},
      {"local mt = {__lt = function(a, b) return true end} local a, b = setmetatable({}, mt), setmetatable({}, mt)"
       " print(a >= b)", "false\n"},
      {"local mt = {__index = function() return 1 end} local t = setmetatable({}, mt) print(t.x)"
       " mt.__index = nil print(t.x) mt.__index = function() return 2 end print(t.x)",
       "1\nnil\n2\n"},
      // Present slots are read and written directly; empty ones (array holes,
      // cleared fields) still go through __index and __newindex.
      {"local log = {} local t = setmetatable({1, nil, 3}, {__newindex = function(t, k, v) log[k] = v end})"
       " t[1] = 5 t[2] = 6 t[3] = nil t[3] = 7 print(t[1], t[2], t[3], log[1], log[2], log[3])",
       "5\tnil\tnil\tnil\t6\t7\n"},
      {"local u = setmetatable({1, nil, 3}, {__index = function(t, k) return 'i' .. k end})"
       " print(u[1], u[2], u[4], u[1.5])", "1\ti2\ti4\ti1.5\n"},
      {"local log = {} local w = setmetatable({a = 1}, {__newindex = function(t, k, v) log[k] = v end})"
       " w.a = 2 local a2 = w.a w.b = 3 w.a = nil w.a = 4 print(a2, w.a, w.b, log.a, log.b)",
       "2\tnil\tnil\t4\t3\n"},
      {"local t = setmetatable({}, {}) t.__index = t print(pcall(function() return t.x end))",
       "true\tnil\n"},
      {"local t = {} setmetatable(t, {__index = t}) getmetatable(t).__index = getmetatable(t)"
       " setmetatable(getmetatable(t), getmetatable(t)) print(pcall(function() return t.x end))",
       "false\ttest:1: loop in gettable\n"},
  });
}

// Varargs arrive in the table arg, whose n counts trailing nils, so v(nil) gives 1. Only a call in
// last position spreads its results: {mr(), mr()} holds 1, 1, 2, 3. A tail call 200000 deep
// finishes, while the non-tail recursion in rec overflows and pcall turns it into false plus the
// message. The helper library provides no select.
TEST(Language, FunctionsVarargsAndTailCalls) {
  RunCases({
      {"local function v(a, ...) return a, arg.n, arg[1], arg[3] end print(v(1, 2, nil, 4))", "1\t3\t2\t4\n"},
      {"local function v(...) return arg.n end print(v(), v(nil), v(1, 2))", "0\t1\t2\n"},
      {"local function mr() return 1, 2, 3 end local t = {mr(), mr()} print(t[1], t[2], t[3], t[4], (mr()))",
       "1\t1\t2\t3\t1\n"},
      {"local function mr() return 1, 2 end print(mr(), 'x') print('x', mr())", "1\tx\nx\t1\t2\n"},
      {"local function loop(n) if n == 0 then return 'done' end return loop(n - 1) end print(loop(200000))",
       "done\n"},
      {"local o = {n = 5} function o:get(x) return self.n + x end print(o:get(1), o.get(o, 2))", "6\t7\n"},
      {"local function rec(n) return rec(n + 1) + 1 end local ok, e = pcall(rec, 1) print(ok, e)",
       "false\ttest:1: stack overflow\n"},
      {"print(select)", "nil\n"},
  });
}

// The numeric loop's closures print 4 because the shared variable has been stepped past 3. The #
// case fails to parse, so this grammar has no length operator. In the break 2 case the outer loop
// ends during k = 1 at i = 2, so fs[3] was never set and prints nil.
TEST(Language, Closures) {
  RunCases({
      {"local function counter() local c = 0 return function() c = c + 1 return c end end"
       " local a, b = counter(), counter() print(a(), a(), b())",
       "1\t2\t1\n"},
      {"local fs = {} for i = 1, 3 do local j = i fs[i] = function() return j end end print(fs[1](), fs[2](), fs[3]())",
       "1\t2\t3\n"},
      // 5.0: the numeric for variable is one slot shared by the closures of all iterations.
      {"local fs = {} for i = 1, 3 do fs[i] = function() return i end end print(fs[1](), fs[3]())", "4\t4\n"},
      {"local fs = {} local i = 0 while i < 3 do i = i + 1 local j = i fs[i] = function() return j end"
       " if i == 2 then continue end end print(fs[1](), fs[2](), fs[3]())",
       "1\t2\t3\n"},
      {"local fs = {} for k = 1, 2 do for i = 1, 3 do local j = i * k fs[#fs] = nil fs[i + 3 * k] = function() return j end"
       " if i == 2 then break 2 end end end print(fs[4](), fs[5]())",
       "ERROR: test:1: unexpected symbol near `#'"},
      {"local fs = {} for k = 1, 2 do for i = 1, 3 do local j = i * 10 fs[i] = function() return j end"
       " if i == 2 then break 2 end end end print(fs[1](), fs[2](), fs[3])",
       "10\t20\tnil\n"},
      // 5.0: the generic for variables are shared too, and end as nil.
      // continue keeps the shared for variable open; break closes it, since
      // its register is reused after the loop.
      {"local fs = {} for i = 1, 3 do fs[i] = function() return i end if i == 2 then continue end end"
       " print(fs[1](), fs[2](), fs[3]())", "4\t4\t4\n"},
      {"local f for i = 1, 3 do f = function() return i end if i == 2 then break end end"
       " local a, b, c = 'x', 'y', 'z' print(f())", "2\n"},
      {"local a = {} for _, v in {1, 2, 3} do a[v] = function() return v end end print(a[1](), a[3]())", "nil\tnil\n"},
  });
}

// break N and continue N act on the Nth enclosing loop. N must be an integer of at least 1; both 0
// and 101 are rejected, and break must end its block. A continue in a repeat body still evaluates
// until: k = 2 skips its print, and k = 3 prints and stops. for k, v in t walks a table directly,
// and next, t works as well.
TEST(Language, LoopsBreakAndContinue) {
  RunCases({
      {"for i = 10, 1, -3 do print(i) end for i = 1, 0 do print('never') end", "10\n7\n4\n1\n"},
      {"for i = 1, 3 do for j = 1, 3 do if j == 2 then break 2 end print(i, j) end end print('out')", "1\t1\nout\n"},
      {"local i = 0 while i < 5 do i = i + 1 if i == 3 then continue end print(i) end", "1\n2\n4\n5\n"},
      {"local k = 0 repeat k = k + 1 if k == 2 then continue end print(k) until k >= 3", "1\n3\n"},
      {"for i = 1, 4 do if i == 2 then continue end print(i) end", "1\n3\n4\n"},
      {"for k, v in {10, 20, 30} do if k == 2 then continue end print(k, v) end", "1\t10\n3\t30\n"},
      {"for i = 1, 2 do for j = 1, 3 do if j == 2 then continue 2 end print(i, j) end end", "1\t1\n2\t1\n"},
      {"local n = 0 for i = 1, 3 do while true do n = n + 1 break end end print(n)", "3\n"},
      {"for i = 1, 2 do print(i) break end", "1\n"},
      {"break", "ERROR: test:1: no loop to break near `<eof>'"},
      {"for i = 1, 2 do break 2 end", "ERROR: test:1: no loop to break near `end'"},
      {"while 1 do break 0 end", "ERROR: test:1: loop block number out of range near `0'"},
      {"while 1 do break 101 end", "ERROR: test:1: loop block number out of range near `101'"},
      {"while 1 do break 1.5 end", "ERROR: test:1: loop block number must be integer near `1.5'"},
      {"continue", "ERROR: test:1: no loop to continue near `<eof>'"},
      {"while 1 do continue 2 end", "ERROR: test:1: no loop to continue near `end'"},
      {"while 1 do break x = 1 end", "ERROR: test:1: `end' expected near `x'"},
      {"for i = nil, 2 do end", "ERROR: test:1: attempt to perform arithmetic on a nil value"},
      {"for i = 1, 'x' do end", "ERROR: test:1: `for' limit must be a number"},
      {"local t = {a = 1} for k, v in next, t do print(k, v) end", "a\t1\n"},
  });
}

// In the shrink case the survivors are t[61] to t[64], which sum to 61 + 62 + 63 + 64 = 250, plus
// k1 to k40, which sum to 820, giving 1070. &N after the opening brace is a size hint that never
// limits what the table holds, even at 1e9. Anything but a number after & is a syntax error that
// names the line.
TEST(Language, TableConstructors) {
  RunCases({
      {"local t = {1, 2, 3; x = 'y', [10] = 'z'} print(t[1], t[3], t.x, t[10])", "1\t3\ty\tz\n"},
      // Rehashing moves entries between the parts: growth keeps the array,
      // a mostly emptied array shrinks and its tail moves to the hash part.
      {"local t = {} for i = 1, 1000 do t[i] = i end t.x = 'x' local s = 0 for i = 1, 1000 do s = s + t[i] end"
       " print(s, t[1000], t[1001], t.x)", "500500\t1000\tnil\tx\n"},
      {"local t = {} for i = 1, 64 do t[i] = i end for i = 1, 60 do t[i] = nil end"
       " for i = 1, 40 do t['k' .. i] = i end local s = 0 for k, v in next, t do s = s + v end"
       " print(s, t[61], t[64], t.k40, t[1])", "1070\t61\t64\t40\tnil\n"},
      {"local t = {&4 &16; 1, 2} print(t[1], t[2], t[3])", "1\t2\tnil\n"},
      {"local t = {&4} t.a = 1 print(t.a)", "1\n"},
      {"local t = {&1e9 &1e9} t[1] = 1 print(t[1])", "1\n"},
      {"local t = {&x}", "ERROR: test:1: size expected following & (line 1) near `x'"},
      {"local t = {}\nlocal u = {&4 & }", "ERROR: test:2: size expected following & (line 2) near `}'"},
  });
  // A 100-item list with a trailing comma must store every item: 1 + 2 + ... + 100 = 5050.
  std::string big = "local t = {";
  for (int i = 1; i <= 100; i++) big += std::to_string(i) + ",";
  big += "} local s = 0 for i = 1, 100 do s = s + t[i] end print(s)";
  ScriptState s;
  EXPECT_EQ(s.Run(big), "5050\n");
}

// Messages name the culprit's kind (local, global, field, upvalue or method), and a computed key
// shows as `?'. An unclosed block is reported where input ended, naming its opening line. A
// parenthesis that starts a new line after an expression is rejected as ambiguous. error with no
// argument gives nil, and a table error value prints as the word table.
TEST(Language, ErrorMessages) {
  RunCases({
      {"local x = nil return x.y", "ERROR: test:1: attempt to index local `x' (a nil value)"},
      {"return undefinedglobal.y", "ERROR: test:1: attempt to index global `undefinedglobal' (a nil value)"},
      {"local t = {} t.x.y = 1", "ERROR: test:1: attempt to index field `x' (a nil value)"},
      {"local u local function f() return u.x end f()", "ERROR: test:1: attempt to index upvalue `u' (a nil value)"},
      {"local t = {} return t[1].x", "ERROR: test:1: attempt to index field `?' (a nil value)"},
      {"undefinedf()", "ERROR: test:1: attempt to call global `undefinedf' (a nil value)"},
      {"local t = {} t:m()", "ERROR: test:1: attempt to call method `m' (a nil value)"},
      {"return 1 + {}", "ERROR: test:1: attempt to perform arithmetic on a table value"},
      {"local a = {} return 'x' .. a", "ERROR: test:1: attempt to concatenate local `a' (a table value)"},
      {"print(pcall(error, 'msg'))", "false\tmsg\n"},
      {"print(pcall(error))", "false\tnil\n"},
      {"print(pcall(function() error({}) end))", "false\ttable\n"},
      {"x = = 1", "ERROR: test:1: unexpected symbol near `='"},
      {"if x then", "ERROR: test:1: `end' expected near `<eof>'"},
      {"if x then\n\nfoo()", "ERROR: test:3: `end' expected (to close `if' at line 1) near `<eof>'"},
      {"f(\n)", "ERROR: test:1: attempt to call global `f' (a nil value)"},
      {"local a = f\n(g)()", "ERROR: test:2: ambiguous syntax (function call x new statement) near `('"},
      {"return return", "ERROR: test:1: unexpected symbol near `return'"},
      {"do end end", "ERROR: test:1: `<eof>' expected near `end'"},
      {"x = ...", "ERROR: test:1: unexpected symbol near `...'"},
      {"x = 3 y = 4 z", "ERROR: test:1: `=' expected near `<eof>'"},
      {"local t = {} t[nil] = 1", "ERROR: test:1: table index is nil"},
  });
}

// Values passed to yield come back from coresume after true, and values passed to the next
// coresume become yield's results. The error helper adds no position, so the failed coroutine
// reports just boom. A yield inside the C helper pcall fails across that boundary; pcall catches
// the failure, and the coroutine runs on to finish with true alone. The fourth resume in the last
// case also prints only true because the body returns nothing.
TEST(Language, Coroutines) {
  RunCases({
      {"local co = cocreate(function(a, b) print('start', a, b) local c = yield(a + b) print('got', c)"
       " local d, e = yield(c * 2) print('got2', d, e) return 'fin' end)"
       " print(coresume(co, 1, 2)) print(coresume(co, 10)) print(coresume(co, 'x', 'y')) print(coresume(co))",
       "start\t1\t2\ntrue\t3\ngot\t10\ntrue\t20\ngot2\tx\ty\ntrue\tfin\nfalse\tcannot resume dead coroutine\n"},
      {"local co = cocreate(function() error('boom') end) print(coresume(co)) print(coresume(co))",
       "false\tboom\nfalse\tcannot resume dead coroutine\n"},
      {"local co = cocreate(function() local ok, e = pcall(yield, 1) print(ok, e) end) print(coresume(co))",
       "false\tattempt to yield across metamethod/C-call boundary\ntrue\n"},
      {"local co = cocreate(function() local function deep(n) if n == 0 then return yield('bottom') end"
       " return deep(n - 1) end return deep(50) end) print(coresume(co)) print(coresume(co, 'back'))",
       "true\tbottom\ntrue\tback\n"},
      {"local co = cocreate(function(...) for i = 1, 3 do yield(i) end end)"
       " for i = 1, 4 do print(coresume(co)) end",
       "true\t1\ntrue\t2\ntrue\t3\ntrue\n"},
  });
}

// With weak keys, the entries under key and under the string 's' stay, giving 2. Weak values keep
// strings, numbers and referenced tables. The three finalisers run newest first: 3, 2, 1. Cycles
// of tables must be reclaimed, keeping growth under 8 gccount units. The doubled string reaches
// 2^18 = 262144 characters while its intermediates are freed. A finaliser receives the userdata
// and runs once despite two collections.
TEST(Language, GarbageCollection) {
  RunCases({
      {"local weak = setmetatable({}, {__mode = 'k'}) local key = {} weak[key] = 1 weak[{}] = 2 weak.s = {}"
       " collect() local n = 0 for k, v in weak do n = n + 1 end print(n, weak[key])",
       "2\t1\n"},
      {"local wv = setmetatable({}, {__mode = 'v'}) wv[1] = {} wv[2] = 'str' wv[3] = 4 local keep = {} wv[4] = keep"
       " collect() print(wv[1], wv[2], wv[3], wv[4] == keep)",
       "nil\tstr\t4\ttrue\n"},
      {"for i = 1, 3 do local n = i setmetatable(udata(), {__gc = function() print('gc', n) end}) end"
       " collect() print('after')",
       "gc\t3\ngc\t2\ngc\t1\nafter\n"},
      {"local before = gccount() for i = 1, 200 do local a, b = {}, {} a.b = b b.a = a a.big = {1, 2, 3, 4, 5, 6, 7, 8} end"
       " collect() print(gccount() - before < 8)",
       "true\n"},
      {"local s = 'x' for i = 1, 18 do s = s .. s end collect() local t = s .. 'y' print(gccount() < 2000, t == s .. 'y')",
       "true\ttrue\n"},
      {"local keep = setmetatable(udata(), {__gc = function() print('late') end}) collect() print('alive')",
       "alive\n"},
      {"local u = udata() setmetatable(u, {__gc = function(x) print(type(x)) end}) u = nil collect() collect()",
       "userdata\n"},
  });
  // Collections at every step while closures, coroutines, upvalues, weak
  // tables and strings are in flight.
  RunCases({
      {"local keep = setmetatable({}, {__mode = 'v'}) local acc = {}\n"
       "local function mk(i) local v = 'v' .. i return function() return v end end\n"
       "local co = cocreate(function() local up = {} for i = 1, 50 do up[i] = mk(i) collect() yield(up[i]()) end end)\n"
       "for i = 1, 50 do local ok, v = coresume(co) acc[i] = v keep[i] = {} collect() end\n"
       "local fs = {} for i = 1, 30 do local j = i fs[i] = function() return j end collect() end\n"
       "local n = 0 for k, v in keep do n = n + 1 end\n"
       "print(acc[1], acc[50], fs[7](), n)",
       "v1\tv50\t7\t0\n"},
  });
  // Finalisers of everything still alive run when the state closes.
  ScriptState s;
  // The finaliser stays pending while the global holds the userdata, so Run returns nothing.
  // 'closing' is printed during the destructor's lua_close, into the buffer just before it is
  // freed.
  EXPECT_EQ(s.Run("keep = setmetatable(udata(), {__gc = function() print('closing') end})"), "");
}

// A collection the machine starts by itself (after a new table, a closure
// or a concatenation) runs the pending finalisers on the running thread; one
// that calls deeper than the stack reaches moves the stack. The running
// function's registers are found where they moved to, on the next
// instruction as on every later one.
TEST(Language, FinalisersThatMoveTheStackMidFunction) {
  // Each finaliser raises reach by 80, up to 1600, and recurses that deep, then fills 4 * reach
  // entries to provoke further collections. For i = 5 the checks expect t = {5, 10}, f() and c =
  // 15, d = 30, e = 31 and s = 'k5'. bad counts iterations where any of these differ, and deepest
  // > 800 shows the finalisers did recurse deeply.
  RunCases({
      {"local function deep(n) if n == 0 then return 0 end return 1 + deep(n - 1) end\n"
       "local reach, deepest = 0, 0\n"
       "local mt = {__gc = function()\n"
       "  if reach < 1600 then reach = reach + 80 end\n"
       "  deepest = deep(reach)\n"
       "  local junk = {} for j = 1, 4 * reach do junk[j] = false end\n"
       "end}\n"
       "local bad = 0\n"
       "for i = 1, 4000 do\n"
       "  setmetatable(udata(), mt)\n"
       "  local a, b = i, i * 2\n"
       "  local t = {a, b}\n"
       "  local c = a + b\n"
       "  local f = function() return c end\n"
       "  local d = c * 2\n"
       "  local s = 'k' .. a\n"
       "  local e = d + 1\n"
       "  if t[1] ~= i or t[2] ~= 2 * i or f() ~= 3 * i or d ~= 6 * i or e ~= 6 * i + 1 or s ~= 'k' .. i then\n"
       "    bad = bad + 1\n"
       "  end\n"
       "end\n"
       "print(bad, deepest > 800)",
       "0\ttrue\n"},
  });
}

// Dumping and reloading keeps wide constants, nil and loop code intact, so 21 * 2 gives 42. The
// reloaded function's error still reads test:1, the source stored in the dump, not the '=bin' name
// passed to loadstring.
TEST(Language, ChunkRoundTrip) {
  RunCases({
      {"local f = function(x) local y = L\"wide\\x1234\" return x * 2, y, 'n', nil end"
       " local g = loadstring(dump(f)) print(g(21))",
       "42\tL\"wide\\x1234\"\tn\tnil\n"},
      {"local f = loadstring(dump(function() local t = {} for i = 1, 3 do t[i] = i * i end return t[3] end))"
       " print(f())",
       "9\n"},
      {"local g = loadstring(dump(function() local x = nil return x.y end), '=bin') print(pcall(g))",
       "false\ttest:1: attempt to index local `x' (a nil value)\n"},
  });
}

}  // namespace
}  // namespace qxtest
