#include "backend/sdl/windowplacement.h"

#include <algorithm>

namespace windowplacement {

bool FrameOnDisplay(const Rect& picture, const Frame& frame, const Rect& display) {
  return picture.x - frame.left >= display.x && picture.y - frame.top >= display.y &&
         picture.x + picture.w + frame.right <= display.x + display.w &&
         picture.y + picture.h + frame.bottom <= display.y + display.h;
}

Point WindowedPlace(const Point* before, int w, int h, const Frame& frame, const Rect& display) {
  if (before && FrameOnDisplay({before->x, before->y, w, h}, frame, display)) return *before;
  // Centred as a whole, frame included; a frame larger than the display
  // keeps its top-left corner, with the title bar, on it.
  const int x = display.x + (display.w - (w + frame.left + frame.right)) / 2 + frame.left;
  const int y = display.y + (display.h - (h + frame.top + frame.bottom)) / 2 + frame.top;
  return {std::max(x, display.x + frame.left), std::max(y, display.y + frame.top)};
}

}  // namespace windowplacement
