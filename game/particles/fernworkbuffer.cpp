/*
 * Keeps quad vertices and a matching 16-bit index list the same size, growing both together and
 * filling indices only for the new quads.
 */
#include "game/particles/fernworkbuffer.h"

#include <algorithm>

namespace {

// 16-bit indices address at most 65536 vertices.
constexpr int32_t kMaxQuads = 65536 / 4;

}  // namespace

FernworkBuffer::FernworkBuffer() { Grow(10); }

void FernworkBuffer::Grow(int32_t capacity) {
  const int32_t old = capacity_;
  capacity_ = capacity;
  vertices_.resize(static_cast<std::size_t>(capacity) * 4, TLVertex{});
  indices_.resize(static_cast<std::size_t>(capacity) * 6);
  for (int32_t q = old; q < capacity; ++q) {
    // Quad q uses vertices 4q to 4q+3 as triangles (b, b+1, b+2) and (b+3, b, b+2); quad 2 gives
    // 8, 9, 10 and 11, 8, 10.
    const uint16_t b = static_cast<uint16_t>(4 * q);
    uint16_t* i = &indices_[static_cast<std::size_t>(q) * 6];
    i[0] = b;
    i[1] = static_cast<uint16_t>(b + 1);
    i[2] = static_cast<uint16_t>(b + 2);
    i[3] = static_cast<uint16_t>(b + 3);
    i[4] = b;
    i[5] = static_cast<uint16_t>(b + 2);
  }
}

TLVertex* FernworkBuffer::NextQuad() {
  if (count_ == capacity_) {
    // At 16384 quads the buffer stops growing and returns null.
    if (capacity_ >= kMaxQuads) return nullptr;
    Grow(std::min(kMaxQuads, capacity_ + capacity_ / 4));
  }
  TLVertex* quad = &vertices_[static_cast<std::size_t>(count_) * 4];
  ++count_;
  return quad;
}

FernworkBuffer& GetFernworkBuffer() {
  static FernworkBuffer buffer;
  return buffer;
}
