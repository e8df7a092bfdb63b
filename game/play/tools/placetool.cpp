/*
 * Uses a place tool. A click inside its place rectangle, on a screen where it may be used, acts on
 * the topmost picture naming it, wherever that picture lies; HitTest applies the same test on
 * close-ups.
 */
#include "game/play/tools/placetool.h"

#include "game/pictures/pictsmall.h"

bool PlaceTool_t::UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts, std::string& usedOn,
                        int32_t screen) {
  usedOn.clear();
  if (!IsUsableOnScreen(screen) || !InPlaceRect(point.x, point.y)) return false;
  for (auto it = picts.rbegin(); it != picts.rend(); ++it) {
    PictSmall_t* pict = *it;
    // The picture itself is not hit-tested: the place rectangle alone decides.
    if (!pict || pict->forTool != id) continue;
    usedOn = pict->name;
    ApplyTo(pict, true);
    Play(false);
    return true;
  }
  return false;
}

bool PlaceTool_t::HitTest(int32_t x, int32_t y, int32_t screen, const GameScreen_t* record) const {
  // On screens below 2 the base tool's hit test applies.
  if (screen < 2) return Tool_t::HitTest(x, y, screen, record);
  return IsUsableOnScreen(screen) && InPlaceRect(x, y);
}
