#include "game/play/tools/flashlighttool.h"

#include "game/play/pictsmall.h"

void FlashLightTool_t::Draw(float px, float py, const GameScreen_t* screen, const TPixelRect& clip) {
  // The light belongs to the hot-spot screen: its overlay and light texture
  // are drawn here once that screen exists.
  (void)px;
  (void)py;
  (void)screen;
  (void)clip;
}

void FlashLightTool_t::OnPictureFound(PictSmall_t* pict) {
  for (PictSmall_t* dependent : dependents) {
    if (dependent->dependOn != pict->name) continue;
    dependent->visible = dependent->visibleTypeDepend == 1;
    dependent->dependOn.clear();
  }
}

bool FlashLightTool_t::CanUseOn(int32_t screen, const std::string& name) const {
  (void)name;
  return IsUsableOnScreen(screen);
}
