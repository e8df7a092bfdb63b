#pragma once
// Where the main window goes when it leaves full screen. A window manager
// puts a frame (title bar, borders) around the window's picture; the
// window's own position is its picture's, so a picture at the display's
// corner has its title bar above the display, out of reach. The window
// returns to the place it had before full screen only when its frame lay
// whole on the display there; otherwise it is centred, moved down and right
// as far as its frame's top and left edges need.

namespace windowplacement {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// What a window manager adds around the picture, in pixels.
struct Frame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

struct Point {
  int x = 0, y = 0;
};

// Whether the picture at `picture`, with the frame around it, lies whole on the display.
bool FrameOnDisplay(const Rect& picture, const Frame& frame, const Rect& display);

// The picture's top-left corner for a window of w x h leaving full screen:
// `before` (where it was before full screen) when given and its frame lies
// whole on the display there, else centred with the frame's top and left
// edges on the display.
Point WindowedPlace(const Point* before, int w, int h, const Frame& frame, const Rect& display);

}  // namespace windowplacement
