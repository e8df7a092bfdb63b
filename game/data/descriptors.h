#pragma once
// The game's one-line descriptors: ";"-separated fields, rectangles written
// "x,y,w,h" and colours "r,g,b,a" (0..255).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/colour.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"

class TTexture;

// Both read the numbers as "%d,%d,%d,%d" does and return how many were read.
// The result is written only when at least `needed` were read (the one-line
// button descriptors want all four), the missing ones read as 0.
// "x,y,w,h" -> {x, y, x + w, y + h}.
int ParseRectText(const char* text, TPixelRect& rect, int needed = 1);
// "r,g,b,a" in 0..255 -> floats 0..1; a channel outside 0..255 is clamped.
int ParseColorText(const char* text, TRgbaColor& color, int needed = 1);

// The piece at index, or empty past the end.
const std::string& DescriptorPiece(const std::vector<std::string>& pieces, size_t index);

// What "font;size;x,y,w,h;r,g,b,a" sets up a text window with.
struct TextDescriptor_t {
  TSharedString font;
  int32_t fontSize = 0;
  int32_t alignFlags = 5;
  TPixelRect rect;
  TRgbaColor color;  // (0, 0, 0, 0) unless given
};

// Fills `out` (and `rect`) from the descriptor; missing fields leave their
// start values. The caller sets up its text window from the result.
void ParseTextDescriptor(const TSharedString& descriptor, int32_t alignFlags, TPixelRect& rect,
                         TextDescriptor_t& out);

// "texture;x,y,w,h": the texture (loaded with no flags) and its rectangle. An
// empty descriptor changes nothing.
void ParseItemDescriptor(const TSharedString& descriptor, std::shared_ptr<TTexture>& texture, TPixelRect& rect);
