#pragma once
// Number-to-integer conversion with defined results for every input: values
// are truncated toward zero, NaN gives 0 and out-of-range values saturate.

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t NumberToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
