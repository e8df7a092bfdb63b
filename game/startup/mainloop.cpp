#include "game/startup/mainloop.h"

#include "core/files/log.h"
#include "game/startup/appidentity.h"
#include "game/host/gameglobals.h"

namespace {

void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

// Every event but the two that end the loop, whichever loop fetched it.
bool ServeEvent(const TMainLoopHooks& hooks, TPlatformEvent& event) {
  if (event.type == kEventFullScreenSwitched) {
    Call(hooks.storeFullScreen);
  } else if (event.type == kEventLeftDown) {
    SetLastClickPosition(TPixelPoint{event.x, event.y});
    Call(hooks.refreshSystemCursor);
  } else if (event.type == kEventMouseMove) {
    Call(hooks.refreshSystemCursor);
  } else if (event.type == kEventActivation) {
    // Said, so that a screen that acts otherwise after a switch to another
    // program can be traced to it.
    LogPrintf("main loop: the program is %s", event.parameter == 0 ? "inactive" : "active");
    if (event.parameter == 0) {
      SetAppActive(false);
    } else {
      SetAppActive(true);
      if (!(hooks.checkScreen ? hooks.checkScreen() : CheckScreenOrientation())) {
        // The game ends here: the location in play is kept first, as on a
        // close (which has saved it already when its question is open).
        if (!IsGameQuitting()) Call(hooks.saveMainGame);
        ShowIncorrectScreenResolution();
        return false;
      }
    }
  }
  if (hooks.dispatch) hooks.dispatch(event);
  Call(hooks.updateCursor);
  return true;
}

}  // namespace

TMainLoopEnd RunMainLoop(const TMainLoopHooks& hooks) {
  TPlatformEvent event;
  event.x = 0;
  event.y = 0;
  while (hooks.nextEvent && hooks.nextEvent(event)) {
    if (event.type == kEventQuit) break;
    if (event.type == kEventCloseRequest) {
      Call(hooks.saveMainGame);
      MarkGameQuitting();
      bool screenFailed = false;
      const TEventServer serve = [&hooks, &screenFailed](TPlatformEvent& e) {
        screenFailed = screenFailed || !ServeEvent(hooks, e);
        return !screenFailed;
      };
      const bool close = !hooks.runQuitVerify || hooks.runQuitVerify(serve);
      if (screenFailed) return TMainLoopEnd::kScreenCheckFailed;
      if (close) return TMainLoopEnd::kClosed;
      ClearGameQuitting();
      continue;
    }
    if (!ServeEvent(hooks, event)) return TMainLoopEnd::kScreenCheckFailed;
  }
  // A quit (a termination request, the last event) keeps the location being
  // played as the close path does: its finds are not lost.
  Call(hooks.saveMainGame);
  return TMainLoopEnd::kQuit;
}
