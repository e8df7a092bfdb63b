#include "game/util/luaquote.h"

#include <cstdio>

std::string LuaQuote(const std::string& text) {
  std::string out = "'";
  for (unsigned char c : text) {
    if (c == '\\' || c == '\'' || c == '"') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      // Three digits, so a following digit cannot extend the escape.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03u", unsigned(c));
      out += buffer;
    } else {
      out += char(c);
    }
  }
  out += '\'';
  return out;
}
