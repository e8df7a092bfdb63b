#include "game/menus/menuregistry.h"

#include "core/windows/windowmanager.h"
#include "game/menus/chooseplayer.h"
#include "game/menus/infowin.h"
#include "game/menus/mainmenu.h"
#include "game/menus/menucaption.h"
#include "game/menus/options.h"

void RegisterMenuWindowTypes(TWindowManager& windows) {
  windows.RegisterWindowType("MainMenu", TMainMenu::ClassId());
  windows.RegisterWindowType("OptionsWindow", TOptions::ClassId());
  windows.RegisterWindowType("ChoosePlayerWindow", TChoosePlayer::ClassId());
  windows.RegisterWindowType("Infos", Infos_t::ClassId());
  windows.RegisterWindowType("MiniTutor", MiniTutor_t::ClassId());
  windows.RegisterWindowType("KeyItemWin", KeyItemWin_t::ClassId());
}

void InstallMenuServices() {
  InstallTextButtonCaptions();
  RegisterInfoScriptFunctions();
}
