/*
 * Builds random Lua source text for conformance runs, with every choice drawn from one seeded
 * engine through Below, so a seed fixes the output. Num, Str and Bool each return an expression of
 * one type and recurse on each other with the depth lowered by one, falling back to a leaf at
 * depth zero. Any picks one of the three with equal odds. Case wraps such expressions into a chunk
 * and sets loop_var_ while it builds the body of a loop, function or metatable where that name is
 * bound, so Num can use it as a leaf. File prepends the show and run helpers and passes each case
 * to run as a quoted string.
 */
#include "tests/lua/conformance/generator.h"

namespace qxtest {

namespace {

// Only the last entry is the local variable s rather than a literal; Case takes
// kStrings[Below(10)] to pick from the first ten, because s is not yet declared while its own
// initializer is built.
const char* const kStrings[] = {"\"\"", "\"a\"", "\"abc\"", "\"Hello World\"", "\"x1y2\"", "\"  pad  \"",
                                "\"a,b,,c\"", "\"10\"", "\"3.5\"", "\"key=value\"", "s"};
// String texts used where numbers are expected; some are not numeric, so tonumber on them can give
// nil and arithmetic on them can fail, which the run reports as "err".
const char* const kNumberTexts[] = {"\"12\"", "\" 3.5 \"", "\"1e2\"", "\"abc\"", "\"-7\"", "\"\"", "\"0.25\""};
const char* const kPatterns[] = {"\"a\"",      "\"%a+\"",  "\"%d+\"",     "\"[%w_]+\"", "\"^%s*\"", "\"%s*$\"",
                                 "\"(%a)(%a)\"", "\"[^,]*\"", "\"l+\"", "\".-b\"",     "\"%p\"",   "\"x?y\"",
                                 "\"(%d)\"",   "\"%u\"",   "\"[aeiou]\"", "\"(%w+)=(%w+)\"", "\"%s\"", "\".\""};
// Replacement strings for gsub: "%%" yields a literal percent, while "<%1>" and "%1%1" refer to
// the first capture.
const char* const kReplacements[] = {"\"\"", "\"-\"", "\"<%1>\"", "\"%%\"", "\"%1%1\"", "\"_\""};

// Produces a double-quoted Lua literal: backslash and quote are escaped and newline becomes \n, so
// a multi-line case fits in one line of the output file; every other byte is copied as is.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string ProgramGenerator::SmallInt() {
  // Below(9) gives 0..8, so the result is -3..5; a negative value is parenthesised, for example -2
  // becomes "(-2)".
  const int v = static_cast<int>(Below(9)) - 3;
  return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v);
}

std::string ProgramGenerator::Num(int depth) {
  // A leaf is taken when depth runs out or with 30% odds, which keeps most trees shallower than
  // the limit.
  if (depth <= 0 || Chance(30)) {
    switch (Below(6)) {
      case 0: return std::to_string(Below(13));
      case 1: return std::to_string(Below(10)) + ".5";
      case 2: return "a";
      case 3: return "b";
      // Outside a scope that binds a loop variable, loop_var_ is null and the local a is used
      // instead.
      case 4: return loop_var_ ? loop_var_ : "a";
      // 20% of these leaves are numeric-looking strings, which relies on string-to-number
      // coercion; the rest are integers 0..99.
      default: return Chance(20) ? Pick(kNumberTexts) : std::to_string(Below(100));
    }
  }
  // Every recursive call gets depth - 1, so nesting never exceeds the depth the caller passed.
  const int d = depth - 1;
  switch (Below(14)) {
    case 0: case 1: case 2: {
      static const char* const ops[] = {" + ", " - ", " * ", " / "};
      return "(" + Num(d) + Pick(ops) + Num(d) + ")";
    }
    case 3: {
      // A negated literal zero is left out: the reference merges the -0
      // constant with an earlier 0 (golden/five_zero.lua checks the sign).
      const std::string operand = Num(d);
      return operand == "0" ? "(-1)" : "(-" + operand + ")";
    }
    case 4: return "string.len(" + Str(d) + ")";
    case 5: return "math.floor(" + Num(d) + ")";
    case 6: return "math.abs(" + Num(d) + ")";
    case 7: return std::string(Chance(50) ? "math.max(" : "math.min(") + Num(d) + ", " + Num(d) + ")";
    case 8: return "(" + Bool(d) + " and " + Num(d) + " or " + Num(d) + ")";
    case 9: return std::string("tonumber(") + Pick(kNumberTexts) + ")";
    // t is initialised to {4, 5, 6}, so only indices 1..3 of SmallInt's -3..5 are non-nil; the
    // others yield nil, and arithmetic on it errors.
    case 10: return "t[" + SmallInt() + "]";
    case 11: return "(string.byte(" + Str(d) + ", " + SmallInt() + "))";
    // The parentheses keep only find's first result, the start index or nil.
    case 12: return "(string.find(" + Str(d) + ", " + Pick(kPatterns) + "))";
    // The divisor is 1..7, never zero.
    default: return "math.mod(" + Num(d) + ", " + std::to_string(1 + Below(7)) + ")";
  }
}

std::string ProgramGenerator::Str(int depth) {
  if (depth <= 0 || Chance(30)) return Pick(kStrings);
  const int d = depth - 1;
  switch (Below(16)) {
    case 0: case 1: return "(" + Str(d) + " .. " + Str(d) + ")";
    case 2: return "(" + Num(d) + " .. " + Str(d) + ")";
    case 3: return "string.sub(" + Str(d) + ", " + SmallInt() + ", " + SmallInt() + ")";
    case 4: return std::string(Chance(50) ? "string.upper(" : "string.lower(") + Str(d) + ")";
    case 5: return "string.rep(" + Str(d) + ", " + std::to_string(Below(4)) + ")";
    case 6: {
      static const char* const formats[] = {"\"%5.2f\"", "\"%g\"", "\"%.3f\"", "\"%e\""};
      return std::string("string.format(") + Pick(formats) + ", " + Num(d) + ")";
    }
    case 7: {
      static const char* const formats[] = {"\"[%s]\"", "\"%-6s|\"", "\"%q\"", "\"%.3s\"", "\"%8s\""};
      return std::string("string.format(") + Pick(formats) + ", " + Str(d) + ")";
    }
    // a and b are the locals Case sets to integers 0..12, so %d and %x get whole numbers.
    case 8: return "string.format(\"%d:%x\", a, b)";
    case 9: return "tostring(" + (Chance(70) ? Num(d) : Bool(d)) + ")";
    // The parentheses drop gsub's second result, the match count.
    case 10: return "(string.gsub(" + Str(d) + ", " + Pick(kPatterns) + ", " + Pick(kReplacements) + "))";
    // The separator uses Str(0), so it is always a leaf.
    case 11: return "table.concat({" + Str(d) + ", " + Str(d) + ", " + Num(d) + "}, " + Str(0) + ")";
    case 12: return "(" + Bool(d) + " and " + Str(d) + " or " + Str(d) + ")";
    // 65 plus 0..25 gives the character codes of A..Z.
    case 13: return "string.char(65 + " + std::to_string(Below(26)) + ")";
    // A string literal cannot take a method call directly in Lua, so the leaf is wrapped in
    // parentheses before :rep.
    case 14: return Chance(50) ? "s:upper()" : "(" + Str(0) + "):rep(2)";
    default:
      return "string.sub(" + Str(d) + ", 2)";
  }
}

std::string ProgramGenerator::Bool(int depth) {
  // Unlike Num and Str, Bool has no random early leaf; literals appear only at depth zero.
  if (depth <= 0) return Chance(50) ? "true" : "false";
  const int d = depth - 1;
  static const char* const cmp[] = {" < ", " <= ", " > ", " >= ", " == ", " ~= "};
  switch (Below(9)) {
    case 0: case 1: return "(" + Num(d) + Pick(cmp) + Num(d) + ")";
    case 2: return "(" + Str(d) + Pick(cmp) + Str(d) + ")";
    // not accepts any type, so the operand comes from Any.
    case 3: return "(not " + Any(d) + ")";
    case 4: return "(" + Bool(d) + " and " + Bool(d) + ")";
    case 5: return "(" + Bool(d) + " or " + Bool(d) + ")";
    case 6: return std::string("(string.find(") + Str(d) + ", " + Pick(kPatterns) + ") ~= nil)";
    // Comparing a string with a number by == is false without raising an error.
    case 7: return "(" + Str(d) + " == " + Num(d) + ")";
    // Ordering a number against a string raises an error, so this form is kept to 10% of the
    // branch.
    default: return Chance(10) ? "(" + Num(d) + " < " + Str(d) + ")" : "(" + Num(d) + " == " + Num(d) + ")";
  }
}

std::string ProgramGenerator::Any(int depth) {
  switch (Below(3)) {
    case 0: return Num(depth);
    case 1: return Str(depth);
    default: return Bool(depth);
  }
}

std::string ProgramGenerator::Case() {
  // Every case declares a, b, s and t first; Num and Str leaves name them directly.
  std::string src = "local a, b, s, t = " + std::to_string(Below(13)) + ", " + std::to_string(Below(13)) + ", " +
                    kStrings[Below(10)] + ", {4, 5, 6}\n";
  // Expression depth is 1..3 for the whole case.
  const int depth = 1 + static_cast<int>(Below(3));
  // Cases 0 and 1 share the plain return, so it is twice as likely; the default (7) is the gfind
  // loop.
  switch (Below(14)) {
    case 8:
      // n is bound inside the while body, so Str there may refer to it.
      loop_var_ = "n";
      src += "local n, out = 0, {}\nwhile n < " + std::to_string(Below(6)) + " do n = n + 1; out[n] = " + Str(depth) +
             " end\nreturn n, table.concat(out, \"/\")";
      break;
    case 9:
      // Errors raised with level 0 carry exactly their value; runtime errors
      // are only reported as such (their wording differs).
      loop_var_ = "x";
      src += "local ok, e = pcall(function(x) if " + Bool(depth) + " then error(" + Any(1) + ", 0) end return " +
             Any(depth) + " end, " + Num(1) + ")\n";
      loop_var_ = nullptr;
      // Runtime errors carry the "case:" prefix from the chunk name File gives loadstring, so they
      // are folded into "runtime"; values raised with level 0 stay as they are.
      src += "if not ok and type(e) == \"string\" and string.find(e, \"^case:\") then e = \"runtime\" end\nreturn ok, e";
      break;
    case 10:
      // SmallInt gives an init of -3..5; the fourth argument picks plain or pattern matching.
      src += "return string.find(" + Str(depth) + ", " + (Chance(50) ? Str(1) : Pick(kPatterns)) + ", " + SmallInt() +
             ", " + (Chance(50) ? "true" : "nil") + ")";
      break;
    case 11: {
      static const char* const steps[] = {"1", "2", "3", "-1", "-2", "0.5", "-0.5"};
      src += "local acc = {}\nfor i = " + SmallInt() + ", " + SmallInt() + ", " + Pick(steps) +
             " do table.insert(acc, i) end\nreturn table.getn(acc), table.concat(acc, \",\")";
      break;
    }
    case 12:
      // Each mk call captures its own c, so f's three calls share one counter and g's is separate.
      src += "local function mk() local c = " + Num(1) + " return function(d) c = c + d return c end end\n"
             "local f, g = mk(), mk()\nreturn f(1), f(2), g(" + Num(depth) + "), f(0)";
      break;
    case 13:
      // The function reads its varargs through the arg table, whose n field counts them.
      src += "local function v(...) return arg.n, arg[1], arg[arg.n] end\nreturn v(" + Any(depth) + ", " + Any(depth) +
             ", " + Any(1) + ")";
      break;
    case 0: case 1:
      src += "return " + Any(depth) + ", " + Any(depth);
      break;
    case 2:
      loop_var_ = "i";
      // The bound is 0..6; with 0 the body never runs and acc stays 0.
      src += "local acc = 0\nfor i = 1, " + std::to_string(Below(7)) + " do acc = acc + " + Num(depth) +
             " end\nreturn acc";
      break;
    case 3:
      loop_var_ = "x";
      src += "local function f(x) return " + Any(depth) + " end\n";
      // Cleared before the call arguments are built, since x is out of scope there.
      loop_var_ = nullptr;
      src += "return f(" + Num(depth) + "), f(" + Num(1) + ")";
      break;
    case 4:
      loop_var_ = "y";
      src += "local mt = {__add = function(o, y) return " + Num(depth) + " end, __index = function(o, k) return " +
             Str(depth) + " .. k end, __concat = function(p, q) return " + Str(1) + " end}\n" +
             "local o = setmetatable({}, mt)\nreturn o + 1, o.key, o .. \"z\", \"z\" .. o, " + Num(1) + " .. o";
      break;
    case 5:
      loop_var_ = "x";
      // The first co call starts the function and returns the yielded number; the second resumes
      // it, and its string becomes y.
      src += "local co = coroutine.wrap(function(x) local y = coroutine.yield(" + Num(depth) + ") return y .. " +
             Str(depth) + " end)\n";
      loop_var_ = nullptr;
      src += "return co(" + Num(1) + "), co(" + Str(1) + ")";
      break;
    case 6:
      loop_var_ = "i";
      src += "local r = {}\nfor i = 1, " + std::to_string(Below(8)) + " do r[i] = " + Str(depth) +
             " end\ntable.sort(r)\nreturn table.getn(r), table.concat(r, \",\")";
      break;
    default:
      src += std::string("local parts = {}\nfor w in string.gfind(") + Str(depth) + ", " + Pick(kPatterns) +
             ") do table.insert(parts, w) end\nreturn table.getn(parts), table.concat(parts, \"|\")";
      break;
  }
  // Reset on every path so the next case starts with no loop variable.
  loop_var_ = nullptr;
  return src;
}

std::string ProgramGenerator::File(int cases) {
  // The script prints "syntax" when loadstring fails, "err" when the pcall fails, and otherwise
  // "ok" followed by each result passed through tostring. The chunk name "=case" is the prefix
  // Case matches.
  std::string out =
      "local function show(ok, ...)\n"
      "  if not ok then print(\"err\") return end\n"
      "  local parts = {}\n"
      "  for i = 1, arg.n do parts[i] = tostring(arg[i]) end\n"
      "  print(\"ok \" .. table.concat(parts, \" \"))\n"
      "end\n"
      "local function run(src)\n"
      "  local f = loadstring(src, \"=case\")\n"
      "  if not f then print(\"syntax\") return end\n"
      "  show(pcall(f))\n"
      "end\n";
  // Each case is compiled separately, so one bad case cannot stop the rest.
  for (int i = 0; i < cases; i++) out += "run(" + Quote(Case()) + ")\n";
  return out;
}

}  // namespace qxtest
