#pragma once
// A stretch of laid-out text drawn with one font and one set of attributes.

#include <cstdint>

#include "core/base/colour.h"
#include "core/base/sharedstring.h"

class TMarkupState;
class TVecFont;

class TTextRun {
 public:
  TTextRun() = default;
  // From the state's top font entry; with a fallback the run draws in it and
  // keeps the face's own font as its face font.
  TTextRun(const TMarkupState& state, int32_t firstByte, TVecFont* fallback);

  TVecFont* font = nullptr;
  float scale = 0;      // quarter pixels per font unit
  int32_t size = 0;     // pixels
  int32_t baseline = 0;  // quarter pixels from the line's top
  TVecFont* faceFont = nullptr;
  TRgbaColor colour;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool cursor = false;
  int32_t firstByte = 0;
  int32_t lastByte = -2;  // inclusive; first - 1 when empty
  int32_t startX = 0;     // pixels from the line's origin
  int32_t endX = 0;
  TSharedString linkId;
  TRgbaColor linkColour;
  float outlineSize = 0;
  TRgbaColor outlineColour;
  int32_t tab = 0;  // quarter pixels, 0 for none
  int32_t fontDepth = 0;
};
