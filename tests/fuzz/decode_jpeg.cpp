// Any bytes through the jpeg decoder: it must fail cleanly or deliver a
// square buffer of the announced size.
#include <cstdint>
#include <cstdlib>

#include "core/graphics/imagedecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryImageSource source(data, size);
  TDecodedImage image;
  // A smaller limit than the game's keeps each run's allocation small.
  if (DecodeJpeg(source, image, 1024)) {
    const size_t side = size_t(image.side);
    if (image.width < 1 || image.height < 1 || image.width > image.side || image.height > image.side ||
        image.pixels.size() != side * side * 4) {
      std::abort();
    }
  } else if (!image.pixels.empty()) {
    std::abort();
  }
  return 0;
}
