/*
 * Installs the menu services, which here are only the text captions of buttons.
 */
#include "game/menus/menuregistry.h"

#include "game/menus/menucaption.h"

void InstallMenuServices() {
  InstallTextButtonCaptions();
}
