#include "game/gamemain.h"

#include "core/platform/platform.h"
#include "core/platform/platformevent.h"

// Until the game's own start-up exists: pump events until the window is
// closed or the program is told to quit.
void GameMain(TPlatform* platform, const TSharedString& commandLine) {
  TPlatformEvent event;
  while (platform->GetEvent(event)) {
    if (event.type == kEventCloseRequest || event.type == kEventQuit) break;
  }
}
