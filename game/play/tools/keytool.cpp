/*
 * Uses a key on its lock. Going from the topmost picture down, the first hit picture on the
 * current screen that names the key takes it through ApplyTo, and the key's sound plays.
 */
#include "game/play/tools/keytool.h"

#include "game/pictures/pictsmall.h"

bool KeyTool_t::UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts, std::string& usedOn,
                      int32_t screen) {
  usedOn.clear();
  for (auto it = picts.rbegin(); it != picts.rend(); ++it) {
    PictSmall_t* pict = *it;
    if (!pict || pict->screen != screen || !Hits(*pict, point, true)) continue;
    if (pict->forTool == id) {
      usedOn = pict->name;
      ApplyTo(pict, true);
      Play(false);
      return true;
    }
    // Something the player can take lies over the lock.
    if (pict->visible && pict->canSelect) return false;
  }
  return false;
}

bool KeyTool_t::CanUseOn(int32_t screen, const std::string& name) const {
  // The key answers only for a name equal to its own id.
  return name == id && IsUsableOnScreen(screen);
}
