/*
 * Sends a mini-game's exits to another screen through one replaceable object. Each virtual method
 * of MiniGameRoutes_t passes its arguments on to the global function of the same name.
 * GetMiniGameRoutes returns whatever SetMiniGameRoutes last installed, or a function-local default
 * instance when nothing is installed.
 */
#include "game/play/screenroutes.h"

#include "game/play/maingame.h"
#include "game/story/diaryopenparams.h"
#include "game/story/screenhandover.h"

namespace {

// Not owned here; while null, GetMiniGameRoutes hands out the default instance.
MiniGameRoutes_t* installedRoutes = nullptr;

}  // namespace

void MiniGameRoutes_t::SwitchScreen(TWindow* window, const TSharedString& popName, const TSharedString& script,
                                    const TSharedString& background) {
  ::SwitchScreen(window, popName, script, background);
}

// RunTransitionLines is called only after CSWithSh has received the pop name and script, with
// false and an empty string as its other arguments.
void MiniGameRoutes_t::ShadowTo(TWindow* window, const TSharedString& popName, const TSharedString& script) {
  ::CSWithSh(popName.CStr(), script.CStr(), false, TSharedString());
  ::RunTransitionLines(window);
}

bool MiniGameRoutes_t::StartLocationGame(TWindow* window, const TSharedString& popName,
                                         const TSharedString& background) {
  return ::StartLocationGame(window, popName, background);
}

void MiniGameRoutes_t::SetDiaryOpenParams(const TSharedString& windowToPop, const TSharedString& nextPage,
                                          const TSharedString& revealPage) {
  ::SetDiaryOpenParams(windowToPop, nextPage, revealPage);
}

void MiniGameRoutes_t::SetGameFinMsgId(const TSharedString& label) { ::SetGameFinMsgId(label); }

MiniGameRoutes_t& GetMiniGameRoutes() {
  static MiniGameRoutes_t fallback;
  return installedRoutes ? *installedRoutes : fallback;
}

void SetMiniGameRoutes(MiniGameRoutes_t* routes) { installedRoutes = routes; }
