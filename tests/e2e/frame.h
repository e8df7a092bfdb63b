#pragma once
// A frame the harness kept ("shot FILE": binary PPM, top row first).

#include <string>
#include <vector>

struct Frame {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// A pixel's brightness: the sum of its three channels (0 to 765).
inline int Brightness(const Frame& frame, int x, int y) {
  const unsigned char* p = frame.At(x, y);
  return int(p[0]) + p[1] + p[2];
}

// An empty frame (width 0) when the file is missing or not a PPM.
Frame ReadFrame(const std::string& path);

// The mean brightness (0-255) of a box of the frame, right and bottom
// exclusive; -1 when the box does not lie whole in the frame.
double MeanBrightness(const Frame& frame, int left, int top, int right, int bottom);
