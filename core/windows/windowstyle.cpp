#include "core/windows/windowstyle.h"

int32_t GetStyleInt(const TWindowStyle& style, const TSharedString& key, int32_t def) {
  const double v = style.GetNumber(key, double(def));
  if (!(v > -2147483649.0 && v < 2147483648.0)) return def;
  return int32_t(v);
}
