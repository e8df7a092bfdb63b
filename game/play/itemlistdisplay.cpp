#include "game/play/itemlistdisplay.h"

TPixelRect ListCellRect(int32_t index, const TPixelRect& listRect, int32_t numRows, int32_t shiftX, int32_t shiftY) {
  // A list without rows would divide by zero: it is one long column.
  const int32_t rows = numRows > 0 ? numRows : (index + 1);
  const int32_t row = index % rows, column = index / rows;
  const int32_t dx = column * shiftX, dy = row * shiftY;
  return TPixelRect(listRect.left + dx, listRect.top + dy, listRect.right + dx, listRect.bottom + dy);
}
