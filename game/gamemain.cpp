#include "game/gamemain.h"

#include "core/platform/platform.h"
#include "core/platform/platformevent.h"
#include "core/windows/windowmanager.h"

// Until the game's own start-up exists: set the display mode, then hand
// every event to the window manager until the window is closed or the
// program is told to quit.
void GameMain(TPlatform* platform, const TSharedString& commandLine) {
  platform->SetDisplayMode(800, 600, false);
  TPlatformEvent event;
  while (platform->GetEvent(event)) {
    if (event.type == kEventCloseRequest || event.type == kEventQuit) break;
    if (TWindowManager* windows = platform->GetWindowManager()) windows->HandleEvent(event);
  }
}
