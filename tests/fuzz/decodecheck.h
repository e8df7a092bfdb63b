#pragma once
// What every decoder fuzz target checks: a failure leaves no pixels, a
// success delivers a square buffer of the announced size.
#include <cstdint>
#include <cstdlib>

#include "core/graphics/imagedecode.h"

inline void CheckDecodeResult(bool decoded, const TDecodedImage& image) {
  if (decoded) {
    const size_t side = size_t(image.side);
    if (image.width < 1 || image.height < 1 || image.width > image.side || image.height > image.side ||
        image.pixels.size() != side * side * 4) {
      std::abort();
    }
  } else if (!image.pixels.empty()) {
    std::abort();
  }
}
