/*
 * Uses an info tool. The click picks the topmost hit picture, searching the list backwards on any
 * screen, that names this tool. It then opens the key-item window for infoName on the owner and
 * spends the tool.
 */
#include "game/play/tools/infotool.h"

#include "game/story/infowin.h"
#include "game/pictures/pictsmall.h"

bool InfoTool_t::UseAt(const TPixelPoint& point, const std::vector<PictSmall_t*>& picts, std::string& usedOn,
                       int32_t screen) {
  (void)screen;
  usedOn.clear();
  for (auto it = picts.rbegin(); it != picts.rend(); ++it) {
    PictSmall_t* pict = *it;
    if (!pict || pict->forTool != id || !Hits(*pict, point, false)) continue;
    if (owner) KeyItemWin_t::ShowKeyItem(owner, TSharedString(infoName.c_str()));
    usedOn = pict->name;
    // Clearing forTool stops the picture from taking the tool again; RestoreOn does the same
    // without the window or the sound.
    pict->forTool.clear();
    present = false;
    usedUp = true;
    Play(false);
    return true;
  }
  return false;
}

bool InfoTool_t::RestoreOn(PictSmall_t* pict) {
  pict->forTool.clear();
  present = false;
  usedUp = true;
  return true;
}
