// Process entry of the game.
#include "core/platform/commandline.h"
#include "core/platform/platformmain.h"
#include "core/platform/services.h"
#include "game/startup/appidentity.h"
#include "game/startup/gamemain.h"

int main(int argc, char** argv) {
  InstallFrameworkServices(GetPlatformServices());
  SetupAppIdentity();
  // The exit code tells a failed start (no window) from a normal end.
  return PlatformMain(JoinArguments(argc, argv), &GameMain, false);
}
