#include "tests/e2e/frame.h"

#include <fstream>

Frame ReadFrame(const std::string& path) {
  Frame f;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> f.width >> f.height >> max;
  in.get();
  if (!in || magic != "P6" || f.width <= 0 || f.height <= 0 || max != 255) return Frame{};
  f.rgb.resize(static_cast<size_t>(f.width) * f.height * 3);
  in.read(reinterpret_cast<char*>(f.rgb.data()), static_cast<std::streamsize>(f.rgb.size()));
  if (!in) return Frame{};
  return f;
}
