#pragma once
// The game's one-line descriptors: ";"-separated fields, rectangles written
// "x,y,w,h" and colours "r,g,b,a" (0..255).

#include <cstdint>
#include <memory>

#include "core/base/colour.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"

class TTexture;

// "x,y,w,h" -> {x, y, x + w, y + h}. Fields that are missing keep 0; false
// when the text holds no number at all.
bool ParseRectText(const char* text, TPixelRect& rect);
// "r,g,b,a" in 0..255 (clamped) -> floats 0..1; missing fields are 0.
bool ParseColorText(const char* text, TRgbaColor& color);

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
