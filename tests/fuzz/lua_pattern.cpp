// Fuzzes the pattern matcher: input = pattern, a zero byte, subject.
#include "lua/strpattern.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* zero = size ? std::memchr(bytes, 0, size) : nullptr;
  const size_t lp = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
  const std::string pattern(bytes, lp);
  const std::string subject = lp < size ? std::string(bytes + lp + 1, size - lp - 1) : std::string();
  // Backtracking is polynomial in the subject with the number of repetitions
  // as exponent; keep inputs where one run stays fast.
  int repeats = 0;
  for (char c : pattern) repeats += (c == '*' || c == '+' || c == '-' || c == '?');
  if (pattern.size() > 64 || subject.size() > 48 || repeats > 3) return 0;

  qxlua::PatternMatch ms;
  try {
    qxlua::PatternBegin(ms, subject.data(), subject.size(), pattern.data(), pattern.size());
    const char* s = subject.data();
    do {
      ms.level = 0;
      if (const char* e = qxlua::PatternMatchAt(ms, s, pattern.data())) {
        for (int i = 0; i < (ms.level ? ms.level : 1); i++) {
          const qxlua::PatternCapture c = qxlua::PatternGetCapture(ms, i, s, e);
          if (!c.is_position && c.len && (c.text < subject.data() || c.text + c.len > subject.data() + subject.size()))
            __builtin_trap();
        }
      }
    } while (s++ < ms.src_end);
  } catch (const qxlua::PatternError&) {
  }
  return 0;
}
