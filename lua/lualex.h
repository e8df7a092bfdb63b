// string.lualex: decodes the escape sequences of script string literals.
#pragma once

#include <memory_resource>
#include <string>
#include <string_view>

namespace qxlua {

// Narrow: one byte per decoded character. Wide: UTF-16LE bytes, two per
// decoded character ("\x" takes up to four hex digits).
// The result is made in `memory`.
std::pmr::string LuaLexDecode(std::string_view s, bool wide,
                              std::pmr::memory_resource* memory = std::pmr::get_default_resource());

}  // namespace qxlua
