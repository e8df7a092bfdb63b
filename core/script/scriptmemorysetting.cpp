/*
 * Turns the raw text of the scriptmemorymax setting into a byte ceiling for each script state,
 * along with the line the log prints about it. Blanks around the value are trimmed first. A value
 * that is empty or zero falls back to kScriptMemoryCeiling without complaint, and a value with
 * anything but digits falls back to it with a complaint. A number below kScriptMemoryFloor is
 * raised to the floor, and any other number is taken as it is.
 */
#include "core/script/scriptmemorysetting.h"

#include <cctype>
#include <cstdint>

#include "core/script/scriptinterrupt.h"

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Trimmed(const char* value) {
  std::string text = value ? value : "";
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && IsBlank(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

// False unless the text is digits only; a number past SIZE_MAX gives SIZE_MAX.
bool ReadBytes(const std::string& text, size_t& bytes) {
  if (text.empty()) return false;
  bytes = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const size_t digit = size_t(c - '0');
    // The value saturates: once bytes * 10 + digit would pass SIZE_MAX, the result becomes
    // SIZE_MAX and stays there for every later digit. With a 64-bit size_t, '99999999999999999999'
    // reads as SIZE_MAX.
    bytes = bytes > (SIZE_MAX - digit) / 10 ? SIZE_MAX : bytes * 10 + digit;
  }
  return true;
}

std::string EachMayHold(size_t bytes) { return "each script state may hold " + ScriptMemoryText(bytes); }

}  // namespace

TScriptMemorySetting ReadScriptMemorySetting(const char* value) {
  const std::string text = Trimmed(value);
  size_t bytes = 0;
  // Text such as '0', '000' or '  0 ' reads as zero, so it counts as unset in the same way as an
  // empty or all-blank value.
  if (text.empty() || (ReadBytes(text, bytes) && bytes == 0))
    return {kScriptMemoryCeiling, "Scripts: " + EachMayHold(kScriptMemoryCeiling) + " (the default)"};
  if (!ReadBytes(text, bytes))
    return {kScriptMemoryCeiling, "scriptmemorymax '" + text + "' is not a whole number of bytes; " +
                                      EachMayHold(kScriptMemoryCeiling) + " (the default)"};
  // Only text made of digits gets this far. For example, a value far below the floor yields the
  // floor, and the line names both the given text and the floor.
  if (bytes < kScriptMemoryFloor)
    return {kScriptMemoryFloor, "scriptmemorymax " + text + " is below the " + ScriptMemoryText(kScriptMemoryFloor) +
                                    " the game's scripts need to start; " + EachMayHold(kScriptMemoryFloor)};
  return {bytes, "Scripts: " + EachMayHold(bytes)};
}
