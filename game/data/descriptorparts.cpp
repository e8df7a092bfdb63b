/*
 * Splits a descriptor at every separator and keeps empty pieces, so each field stays at its
 * position.
 */
#include "game/data/descriptorparts.h"

std::vector<std::string> SplitDescriptor(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type end = text.find(separator, start);
    // With no separator left, the rest of the text becomes the last piece; "a;" gives "a" and "".
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}
