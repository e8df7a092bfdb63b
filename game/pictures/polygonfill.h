#pragma once
// Scan-line fill of a polygon into one chosen byte of locked pixels (the
// game clock writes its growing sector into a texture's alpha this way).

#include <cstdint>

struct Curve_t;

struct FillTarget {
  int32_t width = 0, height = 0;
  uint8_t* firstByte = nullptr;  // the byte written in pixel (0, 0)
  int32_t bytesPerPixel = 4;
  int32_t pitch = 0;             // bytes per row
};

// Writes value into the chosen byte of every covered pixel, except pixels
// whose three preceding bytes (the colour) are all 0xFF or all 0x00. Spans
// are clipped to the target.
void FillCurve(const FillTarget& target, const Curve_t& polygon, uint8_t value);
