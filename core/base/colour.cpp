/*
 * Converts between 0..1 float colours and packed 0xAARRGGBB words.
 */
#include "core/base/colour.h"

void TRgbaColor::SetFromBytes(unsigned r_, unsigned g_, unsigned b_, unsigned a_) {
  // No clamping here: 300 would give about 1.18.
  r = static_cast<float>(r_) / 255.0f;
  g = static_cast<float>(g_) / 255.0f;
  b = static_cast<float>(b_) / 255.0f;
  a = static_cast<float>(a_) / 255.0f;
}

TPackedColor TPackedColor::FromRgba(int r, int g, int b, int a) {
  // Keeps only the low eight bits, so 256 becomes 0 and -1 becomes 255.
  auto byte = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
  return TPackedColor(byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b));
}

TPackedColor TPackedColor::FromRgbaColor(const TRgbaColor& c) {
  // ChannelByte clamps and truncates, so 0.5 packs as 127.
  return TPackedColor(ChannelByte(c.a) << 24 | ChannelByte(c.r) << 16 | ChannelByte(c.g) << 8 | ChannelByte(c.b));
}
