// Any bytes through the jpeg2000 decoder: it must fail cleanly or deliver a
// square buffer of the announced size.
#include <cstdint>

#include "tests/fuzz/decodecheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryImageSource source(data, size);
  TDecodedImage image;
  // A smaller limit than the game's keeps each run's allocation small.
  CheckDecodeResult(DecodeJpeg2000(source, image, 1024), image);
  return 0;
}
