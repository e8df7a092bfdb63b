#include "core/windows/windowstyle.h"

#include "core/base/numeric.h"

int32_t GetStyleInt(const TWindowStyle& style, const TSharedString& key, int32_t def) {
  return NumberToInt32(style.GetNumber(key, def));
}
