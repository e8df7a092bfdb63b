#include "game/startup/mainloop.h"

#include "game/startup/appidentity.h"
#include "game/startup/gameglobals.h"

namespace {

void Call(const std::function<void()>& hook) {
  if (hook) hook();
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
      if (!hooks.runQuitVerify || hooks.runQuitVerify()) return TMainLoopEnd::kClosed;
      ClearGameQuitting();
      continue;
    }
    if (event.type == kEventFullScreenSwitched) {
      Call(hooks.storeFullScreen);
    } else if (event.type == kEventLeftDown) {
      SetLastClickPosition(TPixelPoint{event.x, event.y});
      Call(hooks.refreshSystemCursor);
    } else if (event.type == kEventMouseMove) {
      Call(hooks.refreshSystemCursor);
    } else if (event.type == kEventActivation) {
      if (event.parameter == 0) {
        SetAppActive(false);
      } else {
        SetAppActive(true);
        if (!(hooks.checkScreen ? hooks.checkScreen() : CheckScreenOrientation())) {
          ShowIncorrectScreenResolution();
          return TMainLoopEnd::kScreenCheckFailed;
        }
      }
    }
    if (hooks.dispatch) hooks.dispatch(event);
    Call(hooks.updateCursor);
  }
  // A quit (a termination request, the last event) keeps the location being
  // played as the close path does: its finds are not lost.
  Call(hooks.saveMainGame);
  return TMainLoopEnd::kQuit;
}
