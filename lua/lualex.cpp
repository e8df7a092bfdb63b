/*
 * Decodes the backslash escapes of a string literal's body into bytes, one per character or
 * little-endian UTF-16 pairs in wide mode, with the lexer's escape forms. Unlike the lexer it
 * never fails: decimal escapes above 255 wrap, and a trailing lone backslash is kept.
 */
#include "lua/lualex.h"

namespace qxlua {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char ControlFor(char c) {
  switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return 0;
  }
}

}  // namespace

std::pmr::string LuaLexDecode(std::string_view s, bool wide, std::pmr::memory_resource* memory) {
  std::pmr::string out(memory);
  out.reserve(wide ? s.size() * 2 : s.size());
  auto emit = [&](unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    if (wide) out.push_back(static_cast<char>((value >> 8) & 0xFF));
  };
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i++];
    if (c != '\\' || i >= s.size()) {
      emit(static_cast<unsigned char>(c));  // a final lone backslash stays
      continue;
    }
    const char e = s[i++];
    if (const char ctl = ControlFor(e)) {
      emit(static_cast<unsigned char>(ctl));
    } else if (e == 'x') {
      const int max_digits = wide ? 4 : 2;
      unsigned value = 0;
      int digits = 0;
      while (digits < max_digits && i < s.size() && HexValue(s[i]) >= 0) {
        value = value * 16 + static_cast<unsigned>(HexValue(s[i++]));
        digits++;
      }
      emit(digits == 0 ? 'x' : value);
    } else if (e >= '0' && e <= '9') {
      // Takes the first digit plus up to two more: "\300" gives 300 % 256 = 44, in wide mode too.
      unsigned value = static_cast<unsigned>(e - '0');
      for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '9'; k++) {
        value = value * 10 + static_cast<unsigned>(s[i++] - '0');
      }
      emit(value % 256);
    } else {
      // Any other escaped character, a quote or newline included, stands for itself.
      emit(static_cast<unsigned char>(e));
    }
  }
  return out;
}

}  // namespace qxlua
