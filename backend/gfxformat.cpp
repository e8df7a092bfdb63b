// Native pixel formats of the drawing device.
#include "backend/gfxdevice.h"

#include <cmath>
#include <cstring>

namespace {

// Returns the index of the highest set bit, or -1 for a zero mask; for example 0xF800 gives 15 and
// 0x001F gives 4.
int TopBit(uint32_t mask) {
  int bit = -1;
  for (int i = 0; i < 32; ++i) {
    if (mask & (1u << i)) bit = i;
  }
  return bit;
}

// Scales the mask by c and keeps only the mask's bits. The test !(c > 0) also sends NaN and
// negative values to 0. For example, 0x07E0 * 0.5 = 0x3F0, and masking leaves 0x3E0.
uint32_t PackChannel(uint32_t mask, float c) {
  if (mask == 0) return 0;
  // Components are clamped to 0..1 first: a value past 1 would carry into the next channel.
  if (!(c > 0)) return 0;
  if (c >= 1) return mask;
  return static_cast<uint32_t>(static_cast<double>(mask) * static_cast<double>(c)) & mask;
}

uint32_t ShrinkChannel(uint32_t mask, uint32_t byte) {
  if (mask == 0) return 0;
  const int top = TopBit(mask);
  // Lines the byte's top bit up with the mask's top bit and drops the bits below the channel. For
  // example, mask 0xF800 (top 15) shifts 0xFF left by 8 to 0xF800, and mask 0x000F (top 3) shifts
  // it right by 4 to 0x0F.
  return (top >= 7 ? byte << (top - 7) : byte >> (7 - top)) & mask;
}

uint32_t ExpandChannel(uint32_t mask, uint32_t value) {
  if (mask == 0) return 0;
  const int top = TopBit(mask);
  const uint32_t v = value & mask;
  // This is the reverse shift, and the low bits come back as zero. For example, a full 5-bit
  // channel 0x1F at top 4 becomes 0xF8, not 0xFF.
  return (top >= 7 ? v >> (top - 7) : v << (7 - top)) & 0xFF;
}

}  // namespace

// Gives bits per pixel and the red, green, blue and alpha masks. Unknown, and any value not
// listed, falls through to a zeroed format with 0 bits and no masks.
GfxPixelFormat GfxFormatInfo(GfxFormat format) {
  switch (format) {
    case GfxFormat::R5G6B5: return {16, 0xF800, 0x07E0, 0x001F, 0};
    case GfxFormat::X1R5G5B5: return {16, 0x7C00, 0x03E0, 0x001F, 0};
    case GfxFormat::A1R5G5B5: return {16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    case GfxFormat::A4R4G4B4: return {16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    case GfxFormat::X8R8G8B8: return {32, 0xFF0000, 0xFF00, 0xFF, 0};
    case GfxFormat::A8R8G8B8: return {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    case GfxFormat::Unknown: break;
  }
  return {};
}

// Unknown gives 0.
int GfxBytesPerPixel(GfxFormat format) { return GfxFormatInfo(format).bits / 8; }

uint32_t GfxPackColor(GfxFormat format, float r, float g, float b, float a) {
  const GfxPixelFormat pf = GfxFormatInfo(format);
  // The channel masks do not overlap and each packed part stays inside its mask, so the sums act
  // as bitwise ors.
  return PackChannel(pf.red, r) + PackChannel(pf.green, g) + PackChannel(pf.blue, b) +
         PackChannel(pf.alpha, a);
}

uint32_t GfxUnpackColor(GfxFormat format, uint32_t value) {
  const GfxPixelFormat pf = GfxFormatInfo(format);
  // A format with no alpha mask reads as fully opaque.
  const uint32_t a = pf.alpha ? ExpandChannel(pf.alpha, value) : 0xFF;
  return a << 24 | ExpandChannel(pf.red, value) << 16 | ExpandChannel(pf.green, value) << 8 |
         ExpandChannel(pf.blue, value);
}

uint32_t GfxReadColor(GfxFormat format, const uint8_t* at) {
  uint32_t value = 0;
  // Only 2 or 4 bytes are copied (none for Unknown), and the rest of value stays zero.
  std::memcpy(&value, at, size_t(GfxBytesPerPixel(format)));
  return GfxUnpackColor(format, value);
}

// Does the reverse of GfxUnpackColor for an 8-bit-per-channel ARGB word; any channel whose mask is
// zero is dropped.
uint32_t GfxPackExpanded(GfxFormat format, uint32_t argb) {
  const GfxPixelFormat pf = GfxFormatInfo(format);
  return ShrinkChannel(pf.red, (argb >> 16) & 0xFF) | ShrinkChannel(pf.green, (argb >> 8) & 0xFF) |
         ShrinkChannel(pf.blue, argb & 0xFF) | ShrinkChannel(pf.alpha, argb >> 24);
}
