/*
 * Keeps the one display link that texture data uses, plus small bit helpers; NextPowerOfTwo gives
 * 2 for values up to 2 and stops at 0x80000000 for larger ones.
 */
#include "core/graphics/texturedata.h"

namespace {
TTextureDisplay* gTextureDisplay = nullptr;
}  // namespace

TTextureDisplay* GetTextureDisplay() { return gTextureDisplay; }
void SetTextureDisplay(TTextureDisplay* display) { gTextureDisplay = display; }

int CountBits(uint32_t mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

int CountTrailingZeros(uint32_t mask) {
  if (mask == 0) return 0;
  int n = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++n;
  }
  return n;
}

uint32_t NextPowerOfTwo(uint32_t value) {
  uint32_t p = 2;
  while (p < value && p < 0x80000000u) p <<= 1;
  return p;
}
