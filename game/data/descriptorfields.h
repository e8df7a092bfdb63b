#pragma once
// Reading the one-line ";" descriptors of the game's buttons and widgets.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/colour.h"
#include "core/base/rect.h"

// The pieces between the delimiters, blanks trimmed from their ends; empty
// and blank pieces are dropped, so later pieces move up.
std::vector<std::string> SplitButtonDescriptor(const std::string& text, char delimiter = ';');
// The piece at index, or empty past the end.
const std::string& DescriptorPiece(const std::vector<std::string>& pieces, size_t index);
// "x,y,w,h" as (x, y, x + w, y + h); false (rect untouched) when it does not parse.
bool ParseDescriptorRect(const std::string& text, TPixelRect& rect);
// "r,g,b,a" in 0..255 as a colour; false (colour untouched) when it does not parse.
bool ParseDescriptorColour(const std::string& text, TRgbaColor& colour);
