/*
 * Reads "Common" values through the installed float reader, or gives each caller's default while
 * no reader is installed.
 */
#include "game/data/commonvalues.h"

#include <utility>

#include "core/files/log.h"

namespace {

constexpr int32_t kDefaultFrameStepMs = 16;

TCommonFloatReader& FloatReader() {
  static TCommonFloatReader reader;
  return reader;
}

}  // namespace

void SetCommonFloatReader(TCommonFloatReader reader) { FloatReader() = std::move(reader); }

float GetCommonFloat(const char* key, float defaultValue) {
  return FloatReader() ? FloatReader()(key, defaultValue) : defaultValue;
}

int32_t GetCommonFrameStepMs() {
  const float rate = GetCommonFloat("animrate", float(kDefaultFrameStepMs));
  // The test rejects rates below 1 ms, rates of 1e6 or more, and NaN (every comparison with NaN is
  // false). This keeps the int conversion in range; 16.7 truncates to 16.
  if (rate >= 1 && rate < 1e6f) return int32_t(rate);
  LogPrintf("ERROR: animrate %g is not a frame step; using %d ms", double(rate), kDefaultFrameStepMs);
  return kDefaultFrameStepMs;
}
