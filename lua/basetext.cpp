/*
 * Converts between byte strings and strings of 16-bit units, encodes UTF-16 as UTF-8 for output,
 * and reads unsigned 32-bit numbers in a given base. WidenBytes and LowBytes map one unit to one
 * byte, so lengths are kept. WideToUtf8 pairs surrogates itself and hands each code point to
 * PutUtf8. ParseUnsigned32 walks the bytes once, using IsBlank for padding and DigitValue for
 * digits.
 */
#include "lua/basetext.h"

namespace qxlua {

namespace {

// Blanks are space and the controls tab through carriage return (tab, LF, VT, FF, CR).
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every allowed base (36 at most), so any non-digit ends the digit loop.
  return 99;
}

void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::pmr::u16string WidenBytes(std::string_view s, std::pmr::memory_resource* memory) {
  std::pmr::u16string out(s.size(), u'\0', memory);
  for (size_t i = 0; i < s.size(); i++) out[i] = static_cast<unsigned char>(s[i]);
  return out;
}

std::pmr::string LowBytes(std::u16string_view s, std::pmr::memory_resource* memory) {
  std::pmr::string out(s.size(), '\0', memory);
  for (size_t i = 0; i < s.size(); i++) out[i] = static_cast<char>(s[i] & 0xFF);
  return out;
}

std::string WideToUtf8(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    const uint32_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as
      // four bytes.
      PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      i++;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      PutUtf8(out, 0xFFFD);
    } else {
      PutUtf8(out, u);
    }
  }
  return out;
}

std::optional<uint32_t> ParseUnsigned32(std::string_view s, int base) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) i++;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The prefix is skipped only when a hex digit follows, so "0x" alone reads the 0 and then
  // rejects the trailing x.
  if (base == 16 && i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
      DigitValue(s[i + 2]) < 16) {
    i += 2;
  }
  uint64_t value = 0;
  bool overflow = false;
  size_t digits = 0;
  while (i < s.size() && DigitValue(s[i]) < base) {
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(s[i]));
    // The value is clamped on every step, so value * 36 + 35 stays far inside 64 bits.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0xFFFFFFFFu;
    }
    i++;
    digits++;
  }
  if (digits == 0) return std::nullopt;
  while (i < s.size() && IsBlank(s[i])) i++;
  if (i != s.size()) return std::nullopt;
  if (overflow) return 0xFFFFFFFFu;
  // Saturation wins over the sign, so "-99999999999" gives 4294967295, while "-5" wraps to
  // 4294967291.
  return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value)) : static_cast<uint32_t>(value);
}

}  // namespace qxlua
