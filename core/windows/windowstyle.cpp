/*
 * Reads numeric style values as 32-bit integers, falling back to a default or clamping into a
 * range and logging when a value does not fit.
 */
#include "core/windows/windowstyle.h"

#include "core/files/log.h"

int32_t GetStyleInt(const TWindowStyle& style, const TSharedString& key, int32_t def) {
  const double v = style.GetNumber(key, double(def));
  // NaN fails both comparisons, so it yields the default, as does 3e9; a fitting value truncates
  // toward zero, turning 2.7 into 2.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return def;
  return int32_t(v);
}

int32_t BoundedStyleNumber(double value, int32_t def, int32_t low, int32_t high, const TSharedString& window,
                           const char* what) {
  if (value >= low && value <= high) return static_cast<int32_t>(value);
  // With low 0 and high 10, a value of 12 gives 10 and a value of −3 gives 0; NaN gives the
  // default.
  const int32_t bounded = value < low ? low : value > high ? high : def;
  LogPrintf("ERROR: window '%s': its %s %g is out of range; %d is used", window.CStr(), what, value, bounded);
  return bounded;
}

int32_t GetBoundedStyleInt(const TWindowStyle& style, const char* key, int32_t def, int32_t low, int32_t high,
                           const TSharedString& window) {
  return BoundedStyleNumber(style.GetNumber(key, double(def)), def, low, high, window, key);
}
