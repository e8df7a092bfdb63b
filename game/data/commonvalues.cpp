#include "game/data/commonvalues.h"

#include <utility>

namespace {

TCommonFloatReader& Reader() {
  static TCommonFloatReader reader;
  return reader;
}

}  // namespace

void SetCommonFloatReader(TCommonFloatReader reader) { Reader() = std::move(reader); }

float GetCommonFloat(const char* key, float defaultValue) {
  return Reader() ? Reader()(key, defaultValue) : defaultValue;
}
