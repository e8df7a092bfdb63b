// Process entry of the game.
#include "core/platform/commandline.h"
#include "core/platform/platformmain.h"
#include "core/platform/services.h"
#include "game/gamemain.h"

int main(int argc, char** argv) {
  InstallFrameworkServices(GetPlatformServices());
  return PlatformMain(JoinArguments(argc, argv), &GameMain, false);
}
