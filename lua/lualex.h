// string.lualex: decodes the escape sequences of script string literals.
#pragma once

#include <string>
#include <string_view>

namespace qxlua {

// Narrow: one byte per decoded character. Wide: UTF-16LE bytes, two per
// decoded character ("\x" takes up to four hex digits).
std::string LuaLexDecode(std::string_view s, bool wide);

}  // namespace qxlua
