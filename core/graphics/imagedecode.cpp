#include "core/graphics/imagedecode.h"

#include <algorithm>
#include <cstring>

size_t TMemoryImageSource::Read(void* buffer, size_t count) {
  const size_t n = std::min(count, size_ - pos_);
  if (n > 0) std::memcpy(buffer, data_ + pos_, n);
  pos_ += n;
  return n;
}

bool TMemoryImageSource::Seek(uint64_t position) {
  if (position > size_) return false;
  pos_ = size_t(position);
  return true;
}

int32_t DecodeSquareSide(int32_t value) {
  int32_t side = 1;
  while (side < value) {
    if (side > (1 << 29)) return 0;
    side <<= 1;
  }
  return side;
}
