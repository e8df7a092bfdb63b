#pragma once

#include <cstdint>

// A colour with channels in 0..1 (the layout of a TVec4).
struct TRgbaColor {
  float r = 0, g = 0, b = 0, a = 0;

  TRgbaColor() = default;
  TRgbaColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

  void SetFromBytes(unsigned r_, unsigned g_, unsigned b_, unsigned a_);
  bool operator==(const TRgbaColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const TRgbaColor& o) const { return !(*this == o); }
};

// An integer colour channel (as data files give it) brought into 0..255, so
// that SetFromBytes never sees a wrapped negative or a value above 1.
inline unsigned ClampByte(int32_t value) { return value < 0 ? 0u : value > 255 ? 255u : unsigned(value); }

// A 0..1 channel as a byte, truncated; out-of-range and NaN channels are
// clamped, as a plain conversion would wrap or be undefined.
inline uint32_t ChannelByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint32_t>(v * 255.0f);
}

// 0xAARRGGBB.
struct TPackedColor {
  uint32_t value = 0;

  TPackedColor() = default;
  explicit TPackedColor(uint32_t v) : value(v) {}

  static TPackedColor FromRgba(int r, int g, int b, int a);
  // Channels are clamped to 0..1, then scaled by 255 and truncated.
  static TPackedColor FromRgbaColor(const TRgbaColor& c);

  unsigned GetAlpha() const { return (value >> 24) & 0xFF; }
  unsigned GetRed() const { return (value >> 16) & 0xFF; }
  unsigned GetGreen() const { return (value >> 8) & 0xFF; }
  unsigned GetBlue() const { return value & 0xFF; }
  void SetAlpha(unsigned v) { SetByte(24, v); }
  void SetRed(unsigned v) { SetByte(16, v); }
  void SetGreen(unsigned v) { SetByte(8, v); }
  void SetBlue(unsigned v) { SetByte(0, v); }
  void SetValue(uint32_t v) { value = v; }
  bool operator==(const TPackedColor& o) const { return value == o.value; }

 private:
  void SetByte(int shift, unsigned v) { value = (value & ~(0xFFu << shift)) | ((v & 0xFFu) << shift); }
};
