/*
 * Rounding that cannot overflow int32 and gives 0 for NaN, and UTF-8 decoding that never reads
 * past the given length.
 */
#include "core/text/textlayoututil.h"

#include <cmath>

#include "core/base/utf8.h"

int32_t RoundHalfAway(float value) {
  if (!(value == value)) return 0;
  // 2147483520 is the largest float below 2^31, so larger values saturate before lround could
  // overflow.
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483520.0f) return INT32_MIN;
  return static_cast<int32_t>(std::lround(value));
}

uint32_t DecodeUtf8Bounded(const char* text, int32_t length, int32_t pos, int32_t& count) {
  const auto* p = reinterpret_cast<const unsigned char*>(text) + pos;
  const int n = Utf8SequenceLength(p[0]);
  count = 1;
  if (n <= 1) return p[0];
  if (pos + n > length) return 0xFFFD;
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
  }
  count = n;
  return Utf8DecodeChar(reinterpret_cast<const char*>(p));
}
