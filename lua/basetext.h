// Text helpers shared by the base library: wide-string conversions and the
// 32-bit unsigned number reading of tonumber with a base.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

namespace qxlua {

// Bytes to units, zero-extended (Latin-1), made in `memory`.
std::pmr::u16string WidenBytes(std::string_view s,
                               std::pmr::memory_resource* memory = std::pmr::get_default_resource());

// Units to their low bytes, as tostring gives them, made in `memory`.
std::pmr::string LowBytes(std::u16string_view s, std::pmr::memory_resource* memory = std::pmr::get_default_resource());

// UTF-16 to UTF-8 for output; unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::u16string_view s);

// The C unsigned-long conversion of a 32-bit runtime in the given base
// (2..36): leading blanks, a sign, "0x" for base 16, saturation at
// 4294967295; trailing blanks are allowed; at least one digit is needed.
std::optional<uint32_t> ParseUnsigned32(std::string_view s, int base);

}  // namespace qxlua
