#pragma once
// Drawing a scene layer inside a frame on the fake device, with the clip
// rectangle seen before and after it, and the pictures it drew.

#include <functional>
#include <vector>

#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/game/ui/gamewindowtesting.h"

class SceneDrawTest : public DisplayTest {
 protected:
  std::vector<PictureDraw> DrawFramed(const std::function<void()>& draw) {
    shelf.draws.clear();
    EXPECT_TRUE(renderer->BeginDraw());
    EXPECT_TRUE(renderer->Begin2d());
    renderer->PushClipRect(TPixelRect(0, 0, 800, 600));  // the frame's own clip stays at the bottom
    clipBefore = renderer->GetClipRect();
    draw();
    clipAfter = renderer->GetClipRect();
    renderer->End2d();
    renderer->EndDraw(false);
    return shelf.draws;
  }

  PictureShelf shelf;
  TPixelRect clipBefore, clipAfter;
};
