// Process entry of the game.
#include "core/runtime/commandline.h"
#include "core/shell/platformmain.h"
#include "core/runtime/services.h"
#include "game/startup/appidentity.h"
#include "game/startup/gamemain.h"
#include "game/startup/secondcopy.h"

int main(int argc, char** argv) {
  InstallFrameworkServices(GetPlatformServices());
  SetupAppIdentity();
  // The exit code tells a failed start (no window) from a normal end. A
  // second copy on the players is refused before any window opens.
  return PlatformMain(JoinArguments(argc, argv), &GameMain, false, &ClaimPlayers);
}
