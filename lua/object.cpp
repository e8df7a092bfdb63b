/*
 * Provides the engine's helpers for tagged values. These cover raw equality, conversions between
 * doubles, fixed-width integers and narrow or wide strings, and the compact "floating point byte"
 * size code. It also builds formatted messages directly on the Lua stack and renders chunk names
 * for messages. luaO_pushvfstring pushes every piece of a format as its own stack value, then
 * joins them with luaV_concat, leaving one string on top whose text it returns.
 */
#include "lua/object.h"

#include "lua/do.h"
#include "lua/string.h"
#include "lua/vm.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qxlua {

const TValue luaO_nilobject = {{nullptr}, LUA_TNIL};

// NaN and anything outside [-2^63, 2^63) give INT64_MIN. The test is negated so NaN, for which
// every comparison is false, lands in the rejecting branch.
int64_t lua_number2int64(lua_Number n) {
  if (!(n >= -9223372036854775808.0 && n < 9223372036854775808.0)) return INT64_MIN;
  return int64_t(n);
}

// Same rule at 32 bits. The lower bound is exclusive at -2147483649, so -2147483648.7 still
// truncates toward zero to INT32_MIN, the same value NaN and out-of-range inputs get.
int32_t lua_number2int(lua_Number n) {
  if (!(n > -2147483649.0 && n < 2147483648.0)) return INT32_MIN;
  return int32_t(n);
}

// Converts through the 64-bit path and keeps the low 32 bits, so -1 becomes 4294967295 and 2^32 +
// 5 becomes 5.
uint32_t lua_number2uint32(lua_Number n) { return uint32_t(uint64_t(lua_number2int64(n))); }

// Index of the highest set bit: 1 gives 0, 8 and 9 give 3. Zero is handled separately, since
// __builtin_clz is undefined for it, and gives -1.
int luaO_log2(unsigned int x) { return x ? 31 - __builtin_clz(x) : -1; }

// Halves with rounding up until the mantissa fits in 3 bits. For example, 100 goes 50, 25, 13, 7
// with m = 4, giving (4 << 3) | 7 = 39, which luaO_fb2int decodes as 7 << 4 = 112.
int luaO_int2fb(unsigned int x) {
  int m = 0;
  while (x >= 8) {
    x = (x + 1) >> 1;
    m++;
  }
  return (m << 3) | int(x);
}

// Numbers compare with ==, so NaN differs from itself and 0 equals -0. Collectable values compare
// by object identity.
int luaO_rawequalObj(const TValue* t1, const TValue* t2) {
  if (t1->tt != t2->tt) return 0;
  switch (t1->tt) {
    case LUA_TNIL: return 1;
    case LUA_TNUMBER: return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN: return t1->value.b == t2->value.b;
    case LUA_TLIGHTUSERDATA: return t1->value.p == t2->value.p;
    default: return gcvalue(t1) == gcvalue(t2);
  }
}

namespace {
// Accepts space and the control characters from tab through carriage return.
inline bool isblank_(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isdigit_(int c) { return c >= '0' && c <= '9'; }
inline int hexval(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

int luaO_str2d(const char* s, size_t len, lua_Number* result) {
  // Decimal only and independent of the locale: [blanks] [sign] digits [. digits] [e [sign] digits] [blanks]
  size_t i = 0;
  while (i < len && isblank_((unsigned char)s[i])) i++;
  size_t start = i;
  if (i < len && (s[i] == '+' || s[i] == '-')) i++;
  size_t digits = 0;
  while (i < len && isdigit_((unsigned char)s[i])) i++, digits++;
  if (i < len && s[i] == '.') {
    i++;
    while (i < len && isdigit_((unsigned char)s[i])) i++, digits++;
  }
  // At least one digit is needed before or after the point, so "." and "-" are rejected while "5."
  // and ".5" pass.
  if (digits == 0) return 0;
  if (i < len && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < len && (s[j] == '+' || s[j] == '-')) j++;
    if (j < len && isdigit_((unsigned char)s[j])) {
      while (j < len && isdigit_((unsigned char)s[j])) j++;
      i = j;
    } else {
      // An e must be followed by digits, so "1e" and "1e+" make the whole string fail rather than
      // read as 1.
      return 0;
    }
  }
  size_t end = i;
  while (i < len && isblank_((unsigned char)s[i])) i++;
  if (i != len) return 0;
  // Only the validated span from the sign to the end of the exponent reaches strtod, so "  -1.5e3
  // " converts "-1.5e3" to -1500.
  char buf[128];
  size_t n = end - start;
  // Spans of 128 bytes or more go through a heap copy instead of the stack buffer.
  if (n >= sizeof buf) {
    std::string copy(s + start, n);
    *result = strtod(copy.c_str(), nullptr);
  } else {
    memcpy(buf, s + start, n);
    buf[n] = 0;
    *result = strtod(buf, nullptr);
  }
  return 1;
}

// Scans by hand since the input is wide. In the 0x form, hex digits and fraction accumulate and
// the p exponent scales by 2: "0x1.8p1" gives 1 + 8/16 = 1.5, then 3. The decimal form scales by
// 10: "12.5e2" gives 1250.
int luaO_wstr2d(const lua_WChar* s, size_t len, lua_Number* result) {
  size_t i = 0;
  lua_Number v = 0;
  bool neg = false;
  int base = 10;
  long exp = 0;
  if (len >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    i = 2;
    base = 2;
    int d;
    while (i < len && s[i] < 128 && (d = hexval(s[i])) >= 0) v = v * 16 + d, i++;
    if (i < len && s[i] == '.') {
      i++;
      lua_Number f = 1.0 / 16;
      bool any = false;
      while (i < len && s[i] < 128 && (d = hexval(s[i])) >= 0) v += d * f, f /= 16, i++, any = true;
      (void)any;
      if (i < len && (s[i] == 'p' || s[i] == 'P')) {
        i++;
        bool eneg = false;
        // Exponent digits stop accumulating once the value reaches 100000, so a very long exponent
        // cannot overflow long; pow then yields infinity or zero.
        if (i < len && (s[i] == '+' || s[i] == '-')) eneg = s[i] == '-', i++;
        while (i < len && isdigit_(s[i])) exp = exp < 100000 ? exp * 10 + (s[i] - '0') : exp, i++;
        if (eneg) exp = -exp;
      }
    }
  } else {
    if (i < len && (s[i] == '+' || s[i] == '-')) neg = s[i] == '-', i++;
    while (i < len && isdigit_(s[i])) v = v * 10 + (s[i] - '0'), i++;
    if (i < len && s[i] == '.') {
      i++;
      lua_Number f = 0.1;
      while (i < len && isdigit_(s[i])) v += (s[i] - '0') * f, f /= 10, i++;
    }
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
      i++;
      bool eneg = false;
      if (i < len && (s[i] == '+' || s[i] == '-')) eneg = s[i] == '-', i++;
      while (i < len && isdigit_(s[i])) exp = exp < 100000 ? exp * 10 + (s[i] - '0') : exp, i++;
      if (eneg) exp = -exp;
    }
  }
  if (i == 0) return 0;
  if (exp != 0) {
    lua_Number p = std::pow(lua_Number(base), lua_Number(exp < 0 ? -exp : exp));
    v = exp < 0 ? v / p : v * p;
  }
  if (neg) v = -v;
  while (i < len && s[i] < 256 && isblank_(s[i])) i++;
  // Trailing blanks were skipped just above, with units of 256 and above never counted as blanks;
  // anything else left makes the conversion fail.
  if (i != len) return 0;
  *result = v;
  return 1;
}

// buf must hold at least 32 bytes, the size passed to snprintf.
int luaO_num2str(lua_Number n, char* buf) {
  // Integral values below 1e14 print all their digits under "%.14g"; writing
  // them directly skips the general float formatter (0 keeps its sign there).
  if (n > -1e14 && n < 1e14 && n != 0) {
    // Within 1e14 the cast to int64_t is exact for integral values, so the round trip picks them
    // out: -42 is written as "-42" and 3 is returned.
    const int64_t v = int64_t(n);
    if (lua_Number(v) == n) {
      uint64_t u = v < 0 ? uint64_t(-v) : uint64_t(v);
      char tmp[20];
      int len = 0;
      while (u) {
        tmp[len++] = char('0' + u % 10);
        u /= 10;
      }
      int pos = 0;
      if (v < 0) buf[pos++] = '-';
      while (len) buf[pos++] = tmp[--len];
      buf[pos] = '\0';
      return pos;
    }
  }
  return snprintf(buf, 32, "%.14g", n);
}

// Each literal piece and each converted argument is pushed as a separate value and counted in n.
// %d and %f push numbers, which the concatenation turns into text.
const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
  int n = 0;
  for (;;) {
    const char* e = strchr(fmt, '%');
    if (e == nullptr) break;
    setsvalue(L->top, luaS_newlstr(L, fmt, size_t(e - fmt)));
    api_incr_top(L);
    n++;
    switch (e[1]) {
      case 's': {
        const char* s = va_arg(argp, char*);
        if (!s) s = "(null)";
        setsvalue(L->top, luaS_new(L, s));
        break;
      }
      case 'c': {
        char buff = char(va_arg(argp, int));
        setsvalue(L->top, luaS_newlstr(L, &buff, 1));
        break;
      }
      case 'd': setnvalue(L->top, va_arg(argp, int)); break;
      case 'f': setnvalue(L->top, va_arg(argp, double)); break;
      case 'p': {
        char buff[40];
        snprintf(buff, sizeof buff, "%p", va_arg(argp, void*));
        setsvalue(L->top, luaS_new(L, buff));
        break;
      }
      case '%': setsvalue(L->top, luaS_newlstr(L, "%", 1)); break;
      // An unknown directive is kept as % plus its letter. A lone % at the end of fmt pushes just
      // "%" and jumps past the final literal push.
      default: {
        char buff[3] = {'%', e[1], 0};
        setsvalue(L->top, luaS_new(L, buff));
        if (e[1] == 0) {
          api_incr_top(L);
          n++;
          goto done;
        }
      }
    }
    api_incr_top(L);
    n++;
    fmt = e + 2;
  }
  setsvalue(L->top, luaS_new(L, fmt));
  api_incr_top(L);
  n++;
done:
  // Joins the n pushed values into one and drops the n - 1 slots below it. For example, "x=%d!"
  // with 5 pushes "x=", 5 and "!", leaving "x=5!".
  if (n > 1) luaV_concat(L, n, int(L->top - L->base) - 1);
  L->top -= n - 1;
  return tsvalue(L->top - 1)->data();
}

const char* luaO_pushfstring(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char* msg = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return msg;
}

// A source starting with = is copied as is. One starting with @ is a file name, shortened from the
// left behind "..." when too long. Anything else is source text, shown as [string "..."] with its
// first line, plus "..." when a newline or bufflen cuts it.
void luaO_chunkid(char* out, const char* source, int bufflen) {
  if (*source == '=') {
    snprintf(out, size_t(bufflen), "%s", source + 1);
    return;
  }
  if (*source == '@') {
    source++;
    int l = int(strlen(source));
    bufflen -= int(sizeof(" `...' "));
    if (l > bufflen) {
      snprintf(out, size_t(bufflen) + 8, "...%s", source + (l - bufflen));
    } else {
      strcpy(out, source);
    }
    return;
  }
  size_t len = strcspn(source, "\n");
  bufflen -= int(sizeof(" [string \"...\"] "));
  if (int(len) > bufflen) len = size_t(bufflen);
  strcpy(out, "[string \"");
  if (source[len] != '\0') {
    strncat(out, source, len);
    strcat(out, "...");
  } else {
    strcat(out, source);
  }
  strcat(out, "\"]");
}

}  // namespace qxlua
