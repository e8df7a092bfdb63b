#include "game/data/descriptorfields.h"

#include <cstdio>

std::vector<std::string> SplitButtonDescriptor(const std::string& text, char delimiter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(delimiter, start);
    if (end == std::string::npos) end = text.size();
    // Only the space character is a blank here.
    size_t first = text.find_first_not_of(' ', start);
    if (first != std::string::npos && first < end) {
      size_t last = text.find_last_not_of(' ', end - 1);
      pieces.push_back(text.substr(first, last - first + 1));
    }
    start = end + 1;
  }
  return pieces;
}

const std::string& DescriptorPiece(const std::vector<std::string>& pieces, size_t index) {
  static const std::string kEmpty;
  return index < pieces.size() ? pieces[index] : kEmpty;
}

bool ParseDescriptorRect(const std::string& text, TPixelRect& rect) {
  int x = 0, y = 0, w = 0, h = 0;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4) return false;
  rect = TPixelRect::FromXYWH(x, y, w, h);
  return true;
}

bool ParseDescriptorColour(const std::string& text, TRgbaColor& colour) {
  int r = 0, g = 0, b = 0, a = 0;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &r, &g, &b, &a) != 4) return false;
  colour = TRgbaColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
  return true;
}
