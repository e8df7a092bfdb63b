#include "game/gamemain.h"

#include "backend/sdl/sdlwindow.h"
#include "core/platform/platform.h"

// Until the game's own start-up exists: keep the window up until it is
// closed or the program is told to quit.
void GameMain(TPlatform* platform, const TSharedString& commandLine) {
  for (;;) {
    const sdlwindow::PollResult r = sdlwindow::PollProcessEvents(50);
    if (r == sdlwindow::PollResult::kCloseRequest || r == sdlwindow::PollResult::kQuit) break;
  }
}
