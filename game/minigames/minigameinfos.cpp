/*
 * Keeps the installed info shower in a function-local static. ShowMiniGameInfo forwards to it, or
 * logs a warning and returns false when none is set.
 */
#include "game/minigames/minigameinfos.h"

#include "core/files/log.h"

namespace {

TMiniGameInfoShower& Shower() {
  static TMiniGameInfoShower shower;
  return shower;
}

}  // namespace

void SetMiniGameInfoShower(TMiniGameInfoShower shower) { Shower() = std::move(shower); }

bool ShowMiniGameInfo(TBoardWidget* owner, const TSharedString& infoName) {
  if (Shower()) return Shower()(owner, infoName);
  LogPrintf("WARNING: no info window installed: info \"%s\" is not shown", infoName.CStr());
  return false;
}
