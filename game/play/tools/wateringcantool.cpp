/*
 * Implements the watering can's use and its per-frame fade. UseAt looks through the pictures from
 * the last to the first for one on the current screen under the point; a picture meant for this
 * tool starts a timed use. From then on, Update fades that target and its dependents each frame
 * until the base Tool_t::Update reports that the use has ended.
 */
#include "game/play/tools/wateringcantool.h"

#include <algorithm>

#include "game/pictures/pictsmall.h"
#include "game/ui/cursormanager.h"

namespace {

// The target stays whole this long before it starts to fade.
constexpr float kFadeDelay = 0.4f;

}  // namespace

bool WateringCanTool_t::UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts,
                              std::string& usedOn, int32_t screen) {
  usedOn.clear();
  for (auto it = picts.rbegin(); it != picts.rend(); ++it) {
    PictSmall_t* pict = *it;
    // Pictures that are null, belong to another screen or miss the point are skipped.
    if (!pict || pict->screen != screen || !Hits(*pict, point, false)) continue;
    if (pict->forTool == id) {
      usedOn = pict->name;
      running = true;
      elapsed = 0;
      target = pict;
      targetRect = pict->screenRect;
      if (CursorManager_t* cursor = GetCursorManager()) cursor->SetCursorByName(TSharedString(""), 0, TSharedString(""));
      ShowActiveToolPictures(true);
      Play(false);
      return true;
    }
    // A visible picture that is not for this tool stops the search, so pictures behind it cannot
    // be watered; invisible ones are passed over.
    if (pict->visible) return false;
  }
  return false;
}

bool WateringCanTool_t::Update(float dt) {
  const bool ended = Tool_t::Update(dt);
  // The fade belongs to a running use; its blink time keeps the end state.
  if (ended || !running || !target || lifeTime <= 0) return ended;
  // Fade share, e.g. lifeTime 2.4 and elapsed 1.4 give c = 1.0 / 2.0 = 0.5 and a target alpha of
  // 0.5. For the first 0.4 s, or when lifeTime is 0.4 or less, c stays 0.
  const float c = elapsed > kFadeDelay && lifeTime > kFadeDelay
                      ? std::min(1.0f, (elapsed - kFadeDelay) / (lifeTime - kFadeDelay))
                      : 0.0f;
  target->alpha = 1.0f - c;
  for (PictSmall_t* dependent : dependents) {
    if (dependent->dependOn != target->name) continue;
    // Dependents of type 1 fade out with the target. The others fade in, and their alpha is only
    // ever raised.
    if (dependent->visibleTypeDepend == 1) {
      dependent->alpha = 1.0f - c;
    } else if (c > dependent->alpha) {
      dependent->alpha = c;
      dependent->visible = true;
    }
  }
  return false;
}
