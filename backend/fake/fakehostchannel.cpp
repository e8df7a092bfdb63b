/*
 * Rebuilds command texts from the posted word pairs, taking each word's bytes lowest first up to a
 * zero byte; one text may span several posts.
 */
#include "backend/fake/fakehostchannel.h"

std::vector<std::string> FakeHostRecord::Commands() const {
  std::vector<std::string> commands;
  std::string current;
  for (const auto& [low, high] : posts) {
    const uint32_t words[2] = {low, high};
    bool ended = false;
    for (uint32_t word : words) {
      for (int i = 0; i < 4 && !ended; ++i) {
        const char c = static_cast<char>((word >> (8 * i)) & 0xFF);
        if (c == '\0') {
          ended = true;
        } else {
          current += c;
        }
      }
    }
    // Bytes after the zero in the same post are dropped, and text with no zero yet is not
    // returned.
    if (ended) {
      commands.push_back(current);
      current.clear();
    }
  }
  return commands;
}
