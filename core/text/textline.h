#pragma once
// One laid-out line of a text block.

#include <cstdint>
#include <vector>

#include "core/text/textrun.h"

class TTextLine {
 public:
  int32_t height = 0;    // pixels: the largest run size plus the line's pad
  int32_t baseline = 0;  // quarter pixels: the largest run baseline
  int32_t xAnchor = 0;   // pixels, not scaled when drawn
  float xOffset = 0;     // pixels, scaled when drawn
  std::vector<TTextRun> runs;
};
