#include "game/menus/menuregistry.h"

#include "core/windows/windowmanager.h"
#include "game/menus/directhandover.h"
#include "game/menus/mainmenu.h"
#include "game/menus/menucaption.h"
#include "game/menus/options.h"

void RegisterMenuWindowTypes(TWindowManager& windows) {
  windows.RegisterWindowType("MainMenu", TMainMenu::ClassId());
  windows.RegisterWindowType("OptionsWindow", TOptions::ClassId());
}

void InstallMenuServices() {
  InstallDirectHandOver();
  InstallTextButtonCaptions();
}
