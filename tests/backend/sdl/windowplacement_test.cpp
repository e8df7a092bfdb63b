/*
 * Checks where a window goes when it leaves full screen. A remembered place is kept only while the
 * picture and its frame lie wholly on the target display. Otherwise the framed window is centred
 * on that display, or, when it does not fit, put so that its frame's top-left corner sits on the
 * display's corner.
 */
#include "backend/sdl/windowplacement.h"

#include <gtest/gtest.h>

namespace {

using windowplacement::Frame;
using windowplacement::Point;
using windowplacement::Rect;

const Rect kDisplay{0, 0, 1280, 1024};
// Going by the expected places, this is a 20-pixel title bar, 1-pixel sides and a 4-pixel bottom:
// centring 1024x768 on 1280x1024 puts the 1026x792 framed box at (127,116), so the picture lands
// at (128,136).
const Frame kTitleBar{20, 1, 4, 1};  // a window manager's title bar and borders
const Frame kNoFrame{};

struct PlaceCase {
  const char* what;
  bool hasBefore;
  Point before;
  int w, h;
  Frame frame;
  Rect display;
  Point expected;
};

TEST(WindowPlacement, TheWindowLeavesFullScreenWithItsFrameOnTheDisplay) {
  const PlaceCase cases[] = {
      {"nothing before: centred, frame and all", false, {}, 1024, 768, kTitleBar, kDisplay, {128, 136}},
      {"nothing before and no frame: centred", false, {}, 1024, 768, kNoFrame, kDisplay, {128, 128}},
      {"a place with the frame on the display is kept", true, {200, 60}, 1024, 768, kTitleBar, kDisplay, {200, 60}},
      {"the frame touching the display's edges is kept", true, {1, 20}, 1024, 768, kTitleBar, kDisplay, {1, 20}},
      {"the picture at the corner has its title bar above the display", true, {0, 0}, 1024, 768, kTitleBar,
       kDisplay, {128, 136}},
      {"a bottom border below the display", true, {200, 253}, 1024, 768, kTitleBar, kDisplay, {128, 136}},
      {"past the right edge", true, {300, 100}, 1024, 768, kTitleBar, kDisplay, {128, 136}},
      {"left of the display", true, {-50, 100}, 1024, 768, kTitleBar, kDisplay, {128, 136}},
      {"a second display to the right", true, {0, 0}, 1024, 768, kTitleBar, {1280, 0, 1280, 1024},
       {1408, 136}},
      {"the place was on the first display", true, {200, 60}, 1024, 768, kTitleBar, {1280, 0, 1280, 1024},
       {1408, 136}},
      {"a display the window's size: the title bar stays on it", false, {}, 1024, 768, kTitleBar,
       {0, 0, 1024, 768}, {1, 20}},
      {"a display smaller than the window", true, {0, 0}, 1024, 768, kTitleBar, {0, 0, 800, 600}, {1, 20}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Passing nullptr tells WindowedPlace that there is no earlier place to keep.
    const Point place = windowplacement::WindowedPlace(c.hasBefore ? &c.before : nullptr, c.w, c.h, c.frame, c.display);
    EXPECT_EQ(place.x, c.expected.x);
    EXPECT_EQ(place.y, c.expected.y);
  }
}

}  // namespace
