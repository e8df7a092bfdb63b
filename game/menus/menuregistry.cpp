#include "game/menus/menuregistry.h"

#include "core/windows/windowmanager.h"
#include "game/menus/directhandover.h"
#include "game/menus/mainmenu.h"
#include "game/menus/menucaption.h"

void RegisterMenuWindowTypes(TWindowManager& windows) {
  windows.RegisterWindowType("MainMenu", TMainMenu::ClassId());
}

void InstallMenuServices() {
  InstallDirectHandOver();
  InstallTextButtonCaptions();
}
