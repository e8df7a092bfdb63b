// The string library: Lua 5.0's functions plus lualex, pack and unpack, and
// the string table as the per-type metatable of strings.
#include "lua/lauxlib.h"
#include "lua/lua.h"
#include "lua/lualex.h"
#include "lua/lualib.h"
#include "lua/scriptmemory.h"
#include "lua/strformat.h"
#include "lua/strpack.h"
#include "lua/strpattern.h"
#include "lua/string.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace qxlua {

namespace {

// A long match counts towards the count hook like the instructions it
// stands in for, so a pathological pattern cannot hold off an end request.
void ChargeSteps(void* context, size_t steps) {
  // The step count is clamped to INT_MAX before it is narrowed to the hook's int.
  lua_chargehook(static_cast<lua_State*>(context), static_cast<int>(std::min<size_t>(steps, INT_MAX)));
}
void WatchSteps(PatternMatch& ms, lua_State* L) {
  // Every match the PatternMatch then runs reports its steps to this thread's count hook.
  ms.onSteps = &ChargeSteps;
  ms.stepContext = L;
}

// Errors from the engines are raised outside their catch blocks so the
// script error never unwinds through a live C++ exception object.
struct PendingError {
  char text[160] = {0};
  int arg = 0;  // 0: plain error, else argument error
  bool set = false;
  void Take(const std::exception& e, int a = 0) {
    // The message is copied because the exception object dies with the catch block; anything past
    // 159 characters is cut.
    std::snprintf(text, sizeof text, "%s", e.what());
    arg = a;
    set = true;
  }
  void Raise(lua_State* L) {
    if (!set) return;
    // luaL_argerror raises, so the plain error is reached only when arg is 0.
    if (arg) luaL_argerror(L, arg, text);
    luaL_error(L, "%s", text);
  }
};

ptrdiff_t PosRelative(ptrdiff_t pos, size_t len) {
  if (pos >= 0) return pos;
  // Negative positions count from the end. With len 5, -2 gives 4 and -7 gives 0; 0 and positive
  // values pass through unchanged.
  if (static_cast<size_t>(-pos) > len) return 0;
  return static_cast<ptrdiff_t>(len) + pos + 1;
}

int str_len(lua_State* L) {
  size_t l;
  luaL_checklstring(L, 1, &l);
  lua_pushnumber(L, static_cast<lua_Number>(l));
  return 1;
}

int str_sub(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  ptrdiff_t start = PosRelative(luaL_checklong(L, 2), l);
  ptrdiff_t end = PosRelative(luaL_optlong(L, 3, -1), l);
  // Out-of-range ends are clamped to the string, so sub("hello", 2, -2) yields "ell" and sub("hi",
  // 5) yields "".
  if (start < 1) start = 1;
  if (end > static_cast<ptrdiff_t>(l)) end = static_cast<ptrdiff_t>(l);
  if (start <= end) {
    lua_pushlstring(L, s + start - 1, static_cast<size_t>(end - start + 1));
  } else {
    lua_pushliteral(L, "");
  }
  return 1;
}

int MapCase(lua_State* L, bool upper) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  ScriptMemory memory(L);
  std::pmr::string out(s, l, &memory);
  for (char& c : out) {
    // Only ASCII letters change, independent of locale; bytes from 128 up are copied as they are.
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int str_lower(lua_State* L) { return MapCase(L, false); }
int str_upper(lua_State* L) { return MapCase(L, true); }

int str_rep(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  const int64_t n = lua_number2int64(luaL_checknumber(L, 2));
  if (n <= 0 || l == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  // Dividing avoids overflow in the check: a result longer than kMaxStringLength is refused before
  // anything is allocated.
  if (static_cast<uint64_t>(n) > kMaxStringLength / l) luaL_error(L, "resulting string too large");
  const size_t total = l * static_cast<size_t>(n);
  ScriptMemory memory(L);
  std::pmr::string out(&memory);
  out.reserve(total);
  // A huge result takes a while to write: each stretch counts towards the
  // count hook like the copying loop it stands in for, so an end request
  // is heard.
  constexpr size_t kStretch = 1 << 16;
  size_t sinceCharge = 0;
  for (int64_t i = 0; i < n; i++) {
    out.append(s, l);
    sinceCharge += l;
    if (sinceCharge >= kStretch) {
      // Every 64 KiB or so copied, one hook step is charged per 16 bytes.
      ChargeSteps(L, sinceCharge / 16);
      sinceCharge = 0;
    }
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int str_byte(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  const ptrdiff_t pos = PosRelative(luaL_optlong(L, 2, 1), l);
  // A position outside the string returns no values at all, not nil.
  if (pos <= 0 || static_cast<size_t>(pos) > l) return 0;
  lua_pushnumber(L, static_cast<unsigned char>(s[pos - 1]));
  return 1;
}

int str_char(lua_State* L) {
  const int n = lua_gettop(L);
  std::string out;
  for (int i = 1; i <= n; i++) {
    const int c = luaL_checkint(L, i);
    // The value must survive the round trip through unsigned char, so 0 to 255 pass and 256 or -1
    // raise "invalid value".
    luaL_argcheck(L, static_cast<unsigned char>(c) == c, i, "invalid value");
    out.push_back(static_cast<char>(c));
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int DumpWriter(lua_State*, const void* p, size_t sz, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
  // Returning 0 tells lua_dump the chunk was accepted.
  return 0;
}

int str_dump(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  // lua_dump works on the function at the top, so everything above it is dropped.
  lua_settop(L, 1);
  std::string out;
  if (!lua_dump(L, DumpWriter, &out)) luaL_error(L, "unable to dump given function");
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// --- patterns ---

void PushCapture(lua_State* L, const PatternCapture& c) {
  if (c.is_position) {
    lua_pushnumber(L, static_cast<lua_Number>(c.position));
  } else {
    lua_pushlstring(L, c.text, c.len);
  }
}

// Pushes the captures of a match (the whole match when there are none);
// returns how many, or -1 after storing an error.
int PushCaptures(lua_State* L, const PatternMatch& ms, const char* s, const char* e, PendingError& err) {
  // Without captures, a match with a known start pushes itself whole. str_find passes a null
  // start, so it pushes nothing extra.
  const int n = (ms.level == 0 && s) ? 1 : ms.level;
  // Stack room is made before pushing, so a pattern with many captures raises "too many captures"
  // instead of overrunning.
  luaL_checkstack(L, n, "too many captures");
  try {
    for (int i = 0; i < n; i++) PushCapture(L, PatternGetCapture(ms, i, s, e));
  } catch (const PatternError& ex) {
    err.Take(ex);
    return -1;
  }
  return n;
}

int str_find(lua_State* L) {
  size_t l1, l2;
  const char* s = luaL_checklstring(L, 1, &l1);
  const char* p = luaL_checklstring(L, 2, &l2);
  ptrdiff_t init = PosRelative(luaL_optlong(L, 3, 1), l1) - 1;
  if (init < 0) init = 0;
  // init is a 0-based offset clamped to [0, l1], so a start past the end still allows an empty
  // match at the end.
  if (static_cast<size_t>(init) > l1) init = static_cast<ptrdiff_t>(l1);
  // A true fourth argument, or a pattern PatternIsPlain accepts, uses a plain substring search.
  // For example, find("hello", "ll") returns 3, 4.
  if (lua_toboolean(L, 4) || PatternIsPlain(p, l2)) {
    const char* found = PatternFindPlain(s + init, l1 - static_cast<size_t>(init), p, l2);
    if (!found) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushnumber(L, static_cast<lua_Number>(found - s + 1));
    lua_pushnumber(L, static_cast<lua_Number>(found - s + static_cast<ptrdiff_t>(l2)));
    return 2;
  }
  // A leading '^' is stripped and pins the search to init: the loop then makes a single attempt.
  const bool anchor = *p == '^';
  if (anchor) {
    p++;
    l2--;
  }
  PatternMatch ms;
  PendingError err;
  WatchSteps(ms, L);
  PatternBegin(ms, s, l1, p, l2);
  const char* s1 = s + init;
  const char* end = nullptr;
  try {
    do {
      ms.level = 0;
      end = PatternMatchAt(ms, s1, p);
      if (end) break;
    } while (s1++ < ms.src_end && !anchor);
  } catch (const PatternError& ex) {
    err.Take(ex);
  }
  // The error is raised after the try block so no C++ exception object is live while the script
  // error unwinds.
  err.Raise(L);
  if (!end) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushnumber(L, static_cast<lua_Number>(s1 - s + 1));
  lua_pushnumber(L, static_cast<lua_Number>(end - s));
  int n = 0;
  if (ms.level > 0) n = PushCaptures(L, ms, nullptr, nullptr, err);
  err.Raise(L);
  return n + 2;
}

// Upvalues: subject, pattern, next start offset.
int gfind_aux(lua_State* L) {
  size_t ls, lp;
  const char* s = lua_tostring(L, lua_upvalueindex(1));
  ls = lua_strlen(L, lua_upvalueindex(1));
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  lp = lua_strlen(L, lua_upvalueindex(2));
  // A subject or pattern upvalue that is not a string ends the iteration.
  if (!s || !p) return 0;
  const double start = lua_tonumber(L, lua_upvalueindex(3));
  // A stored offset past the subject, or one that is not a number, ends the iteration.
  if (!(start >= 0 && start <= static_cast<double>(ls))) return 0;
  PatternMatch ms;
  PendingError err;
  WatchSteps(ms, L);
  PatternBegin(ms, s, ls, p, lp);
  for (const char* src = s + static_cast<size_t>(start); src <= ms.src_end; src++) {
    const char* e = nullptr;
    ms.level = 0;
    try {
      e = PatternMatchAt(ms, src, p);
    } catch (const PatternError& ex) {
      err.Take(ex);
    }
    err.Raise(L);
    if (e) {
      ptrdiff_t next = e - s;
      // Without this step an empty match would repeat forever. With "a*" on "baa", the offsets go
      // 0 to 1, then "aa" gives 3, then the empty match at the end gives 4, which ends the loop.
      if (e == src) next++;  // an empty match moves on by one
      lua_pushnumber(L, static_cast<lua_Number>(next));
      lua_replace(L, lua_upvalueindex(3));
      // Captures are pushed with the match bounds, so a pattern without captures yields the whole
      // match.
      const int n = PushCaptures(L, ms, src, e, err);
      err.Raise(L);
      return n;
    }
  }
  return 0;
}

int str_gfind(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  // The subject, the pattern and the 0 pushed next become the closure's three upvalues.
  lua_settop(L, 2);
  lua_pushnumber(L, 0);
  lua_pushcclosure(L, gfind_aux, 3);
  return 1;
}

bool AddReplacement(lua_State* L, std::pmr::string& out, const PatternMatch& ms, const char* s, const char* e,
                    PendingError& err) {
  if (lua_isfunction(L, 3)) {
    const int top = lua_gettop(L);
    lua_pushvalue(L, 3);
    const int n = PushCaptures(L, ms, s, e, err);
    if (n < 0) {
      lua_settop(L, top);
      return false;
    }
    lua_call(L, n, 1);
    const int t = lua_type(L, -1);
    // A string or number result is appended. Other results, such as nil, false or tables, leave
    // the match out of the output entirely; only a wide string is an error.
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
      size_t l;
      const char* r = lua_tostring(L, -1);
      l = lua_strlen(L, -1);
      out.append(r, l);
    } else if (t == LUA_TWSTRING) {
      lua_settop(L, top);
      luaL_error(L, "invalid replacement value (a wstring)");
    }
    lua_settop(L, top);
    return true;
  }
  size_t l;
  const char* news = lua_tostring(L, 3);
  l = lua_strlen(L, 3);
  for (size_t i = 0; i < l; i++) {
    // A '%' as the last byte is copied literally.
    if (news[i] != '%' || i + 1 >= l) {
      out.push_back(news[i]);
      continue;
    }
    i++;
    // A '%' before a non-digit yields that character, so "%%" writes one '%'.
    if (!std::isdigit(static_cast<unsigned char>(news[i]))) {
      out.push_back(news[i]);
      continue;
    }
    // "%0" is the whole match.
    const int index = news[i] == '0' ? 0 : news[i] - '1';
    try {
      const PatternCapture c = news[i] == '0' ? PatternCapture{false, 0, s, static_cast<size_t>(e - s)}
                                              : PatternGetCapture(ms, index, s, e);
      if (c.is_position) {
        char buf[32];
        // Position captures are written as numbers with 14 significant digits, for example 3
        // becomes "3".
        std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(c.position));
        out.append(buf);
      } else {
        out.append(c.text, c.len);
      }
    } catch (const PatternError& ex) {
      err.Take(ex);
      return false;
    }
  }
  return true;
}

int str_gsub(lua_State* L) {
  size_t srcl, lp;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  const int t3 = lua_type(L, 3);
  luaL_argcheck(L, lua_gettop(L) >= 3 && (t3 == LUA_TSTRING || t3 == LUA_TNUMBER || t3 == LUA_TFUNCTION), 3,
                "string or function expected");
  // A number replacement is converted in place, so AddReplacement's lua_tostring reads it as a
  // string.
  if (t3 == LUA_TNUMBER) lua_tostring(L, 3);
  // The default limit of srcl+1 allows one match at each position plus one at the end.
  const int64_t max_s = lua_number2int64(luaL_optnumber(L, 4, static_cast<lua_Number>(srcl) + 1));
  const bool anchor = lp > 0 && *p == '^';
  if (anchor) {
    p++;
    lp--;
  }
  PatternMatch ms;
  PendingError err;
  WatchSteps(ms, L);
  PatternBegin(ms, src, srcl, p, lp);
  ScriptMemory memory(L);
  std::pmr::string out(&memory);
  int64_t n = 0;
  const char* s = src;
  while (n < max_s) {
    const char* e = nullptr;
    ms.level = 0;
    try {
      e = PatternMatchAt(ms, s, p);
    } catch (const PatternError& ex) {
      err.Take(ex);
    }
    err.Raise(L);
    if (e) {
      n++;
      if (!AddReplacement(L, out, ms, s, e, err)) err.Raise(L);
    }
    // After a non-empty match the scan jumps past it; otherwise one source byte is copied. For
    // example, gsub("abc", "", "-") gives "-a-b-c-" with count 4.
    if (e && e > s) {
      s = e;
    } else if (s < ms.src_end) {
      out.push_back(*s++);
    } else {
      break;
    }
    // An anchored pattern is tried only once, at the start.
    if (anchor) break;
  }
  // Whatever the loop left unscanned, including everything after the limit was reached, is copied
  // unchanged.
  out.append(s, static_cast<size_t>(ms.src_end - s));
  lua_pushlstring(L, out.data(), out.size());
  lua_pushnumber(L, static_cast<lua_Number>(n));
  return 2;
}

// --- format, pack ---

class StackArgs : public FormatArgs, public PackArgs {
 public:
  explicit StackArgs(lua_State* L) : L_(L) {}
  double Number(int arg) override { return luaL_checknumber(L_, arg); }
  int64_t Integer(int arg) override { return lua_number2int64(luaL_checknumber(L_, arg)); }
  std::string_view String(int arg) override {
    size_t l;
    const char* s = luaL_checklstring(L_, arg, &l);
    return std::string_view(s, l);
  }
  bool Boolean(int arg) override {
    const int t = lua_type(L_, arg);
    // A missing argument or nil reads as false; any other non-boolean is a type error.
    if (t == LUA_TNIL || t == LUA_TNONE) return false;
    if (t != LUA_TBOOLEAN) luaL_typerror(L_, arg, "boolean");
    return lua_toboolean(L_, arg) != 0;
  }
  bool IsWide(int arg) override { return lua_type(L_, arg) == LUA_TWSTRING; }
  std::u16string_view Wide(int arg) override {
    size_t l;
    const lua_WChar* s = luaL_checklwstring(L_, arg, &l);
    return std::u16string_view(s, l);
  }

 private:
  lua_State* L_;
};

class PackStackArgs : public StackArgs {
 public:
  explicit PackStackArgs(lua_State* L) : StackArgs(L), L_(L) {}
  // For pack, nil is not accepted: anything but a boolean is an argument error.
  bool Boolean(int arg) override {
    if (lua_type(L_, arg) != LUA_TBOOLEAN) luaL_argerror(L_, arg, "expected a boolean");
    return lua_toboolean(L_, arg) != 0;
  }

 private:
  lua_State* L_;
};

int str_format(lua_State* L) {
  size_t l;
  const char* f = luaL_checklstring(L, 1, &l);
  StackArgs args(L);
  PendingError err;
  ScriptMemory memory(L);
  std::pmr::string out(&memory);
  try {
    // Only FormatError is caught here; argument errors from StackArgs are script errors and unwind
    // through FormatString directly.
    out = FormatString(std::string_view(f, l), args, &memory);
  } catch (const FormatError& ex) {
    err.Take(ex);
  }
  err.Raise(L);
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int str_lualex(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  ScriptMemory memory(L);
  // A true second argument is passed to LuaLexDecode as its flag.
  const std::pmr::string out = LuaLexDecode(std::string_view(s, l), lua_toboolean(L, 2) != 0, &memory);
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int str_pack(lua_State* L) {
  size_t l;
  const char* f = luaL_checklstring(L, 1, &l);
  PackStackArgs args(L);
  PendingError err;
  ScriptMemory memory(L);
  std::pmr::string out(&memory);
  try {
    out = Pack(std::string_view(f, l), args, 1, &memory);
  } catch (const PackError& ex) {
    // A nonzero ex.arg turns the message into an argument error for that argument.
    err.Take(ex, ex.arg);
  }
  err.Raise(L);
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int str_unpack(lua_State* L) {
  size_t ls, lf;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* f = luaL_checklstring(L, 2, &lf);
  int64_t init = lua_number2int64(luaL_optnumber(L, 3, 1));
  if (init < 1) init = 1;
  // A start more than one past the end returns just the start. With a 4-byte subject, init 6
  // returns 6, while init 5 still unpacks at the end.
  if (static_cast<uint64_t>(init - 1) > ls) {  // past the end: nothing to read
    lua_pushnumber(L, static_cast<lua_Number>(init));
    return 1;
  }
  std::vector<UnpackValue> values;
  PendingError err;
  size_t next = 0;
  try {
    // The format is argument 2, and the subject offset is converted to 0-based.
    next = Unpack(std::string_view(s, ls), std::string_view(f, lf), static_cast<size_t>(init - 1), 2, values);
  } catch (const PackError& ex) {
    err.Take(ex, ex.arg);
  }
  err.Raise(L);
  // The request is capped so the count fits an int; one extra slot is for the next position.
  luaL_checkstack(L, static_cast<int>(values.size() > 1000000 ? 1000000 : values.size()) + 1,
                  "too many results to unpack");
  // The first result is the 1-based position after the last byte read, followed by the values in
  // order.
  lua_pushnumber(L, static_cast<lua_Number>(next) + 1);
  for (const UnpackValue& v : values) {
    switch (v.kind) {
      case UnpackValue::kNumber: lua_pushnumber(L, v.number); break;
      case UnpackValue::kBoolean: lua_pushboolean(L, v.boolean); break;
      case UnpackValue::kString: lua_pushlstring(L, v.str.data(), v.str.size()); break;
      case UnpackValue::kWide: lua_pushlwstring(L, reinterpret_cast<const lua_WChar*>(v.wide.data()), v.wide.size()); break;
    }
  }
  return static_cast<int>(values.size()) + 1;
}

// pack and unpack are absent from this list; luaopen_string adds them afterwards.
const luaL_reg kStringFunctions[] = {
    {"len", str_len},       {"sub", str_sub},       {"lower", str_lower}, {"upper", str_upper},
    {"char", str_char},     {"rep", str_rep},       {"byte", str_byte},   {"format", str_format},
    {"dump", str_dump},     {"find", str_find},     {"gfind", str_gfind}, {"gsub", str_gsub},
    {"lualex", str_lualex}, {nullptr, nullptr},
};

}  // namespace

int luaopen_string(lua_State* L) {
  // The library table is left on top of the stack; the copy pushed next is consumed by
  // lua_settypemetatable.
  luaL_openlib(L, LUA_STRLIBNAME, kStringFunctions, 0);
  lua_pushvalue(L, -1);
  lua_settypemetatable(L, LUA_TSTRING);
  // Keep the registry's name for the strings' table in step.
  lua_pushliteral(L, "_string");
  lua_pushvalue(L, -2);
  // The registry entry "_string" stores the same table object.
  lua_settable(L, LUA_REGISTRYINDEX);
  lua_pushliteral(L, "pack");
  lua_pushcfunction(L, str_pack);
  // pack and unpack are stored into the same table, so they are also reached through the registry
  // entry and the strings' type metatable.
  lua_settable(L, -3);
  lua_pushliteral(L, "unpack");
  lua_pushcfunction(L, str_unpack);
  lua_settable(L, -3);
  return 1;
}

}  // namespace qxlua
