#pragma once
// Where the cells of the shown item list go: columns of the list's rows.

#include <cstdint>

#include "core/base/rect.h"

// The rectangle of cell k: rows fill top to bottom, then the next column.
TPixelRect ListCellRect(int32_t index, const TPixelRect& listRect, int32_t numRows, int32_t shiftX, int32_t shiftY);
