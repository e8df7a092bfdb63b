/*
 * Splits the one-line button descriptors into trimmed, non-empty pieces and parses rectangles and
 * colours from the pieces. Both parsers accept a piece only when it has all four numbers.
 */
#include "game/data/descriptorfields.h"

#include "game/data/xmldocs.h"

std::vector<std::string> SplitButtonDescriptor(const std::string& text, char delimiter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // The "<=" lets the piece after a trailing delimiter be examined; the loop ends once start
  // passes the end. For "a; ;b" the pieces are "a" and "b".
  while (start <= text.size()) {
    size_t end = text.find(delimiter, start);
    if (end == std::string::npos) end = text.size();
    // Only the space character is a blank here.
    size_t first = text.find_first_not_of(' ', start);
    // In a piece made only of blanks, the first non-blank lies at or past the piece's end, so the
    // piece is dropped.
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
  int32_t v[4] = {0, 0, 0, 0};
  // Fewer than four numbers leaves rect as it was; "10,20,30,40" gives corners (10, 20, 40, 60).
  if (ParseIntListText(text.c_str(), v, 4, nullptr, "rectangle") != 4) return false;
  rect = TPixelRect::FromXYWH(v[0], v[1], v[2], v[3]);
  return true;
}

bool ParseDescriptorColour(const std::string& text, TRgbaColor& colour) {
  int32_t v[4] = {0, 0, 0, 0};
  if (ParseIntListText(text.c_str(), v, 4, nullptr, "colour", datanumber::kBytes) != 4) return false;
  // Each byte is scaled to 0..1, so 255 becomes 1.0 and 0 stays 0.
  colour = TRgbaColor(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
  return true;
}
