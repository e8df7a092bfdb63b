/*
 * Reads a binary PPM frame (P6, maxval 255) into a Frame, and averages brightness over a rectangle
 * of one.
 */
#include "tests/e2e/frame.h"

#include <fstream>

Frame ReadFrame(const std::string& path) {
  Frame f;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> f.width >> f.height >> max;
  // Skips the single whitespace byte that ends the header, so the raw pixel bytes are read next.
  in.get();
  if (!in || magic != "P6" || f.width <= 0 || f.height <= 0 || max != 255) return Frame{};
  f.rgb.resize(static_cast<size_t>(f.width) * f.height * 3);
  in.read(reinterpret_cast<char*>(f.rgb.data()), static_cast<std::streamsize>(f.rgb.size()));
  if (!in) return Frame{};
  return f;
}

double MeanBrightness(const Frame& frame, int left, int top, int right, int bottom) {
  // A rectangle outside the frame, or one with no area, gives -1 instead of a mean.
  if (left < 0 || top < 0 || right > frame.width || bottom > frame.height || left >= right || top >= bottom) return -1;
  double sum = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) sum += Brightness(frame, x, y) / 3.0;
  // Divides by the pixel count: left 0, right 4, top 0, bottom 2 averages 8 pixels.
  return sum / (double(right - left) * (bottom - top));
}
