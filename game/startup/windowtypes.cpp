/*
 * Lists the window classes that scripts create by name, each script name paired with its class's
 * id. The header gives this order as the order of registration with the window system, so moving
 * an entry changes that order. Several script names differ from their class names, such as
 * "GameMenu" for TGMenu, "Shooter" for THunter and "Infos" for Infos_t, so lookups must go by the
 * string in this table.
 */
#include "game/startup/windowtypes.h"

#include "core/windows/slider.h"
#include "game/menus/chooseplayer.h"
#include "game/menus/comicsspl.h"
#include "game/menus/credits.h"
#include "game/menus/customtextedit.h"
#include "game/menus/diarywin.h"
#include "game/menus/editname.h"
#include "game/story/infowin.h"
#include "game/menus/locmenu.h"
#include "game/menus/mainmenu.h"
#include "game/menus/mapmenu.h"
#include "game/menus/options.h"
#include "game/story/shadow.h"
#include "game/menus/yesno.h"
#include "game/minigames/clothesmatch.h"
#include "game/minigames/hunter.h"
#include "game/minigames/mg01window.h"
#include "game/minigames/mg02window.h"
#include "game/minigames/mg06window.h"
#include "game/minigames/mg09window.h"
#include "game/minigames/mg10window.h"
#include "game/minigames/mg11window.h"
#include "game/minigames/simonengine.h"
#include "game/minigames/sudoku.h"
#include "game/play/maingame.h"
#include "game/ui/dialogshade.h"
#include "game/ui/mbutton.h"

// Built on the first call, which is when each ClassId() is evaluated; every later call returns the
// same vector.
const std::vector<TGameWindowType>& GameWindowTypes() {
  static const std::vector<TGameWindowType> types = {
      {"MainMenu", TMainMenu::ClassId()},
      {"OptionsWindow", TOptions::ClassId()},
      {"Slider", TSlider::ClassId()},
      {"ChoosePlayerWindow", TChoosePlayer::ClassId()},
      {"CreditsWindow", TCredits::ClassId()},
      {"MainGame", TMainGame::ClassId()},
      {"MButton", TMButton::ClassId()},
      {"Shadow", TShadow::ClassId()},
      {"GameMenu", TGMenu::ClassId()},
      {"Infos", Infos_t::ClassId()},
      {"MiniTutor", MiniTutor_t::ClassId()},
      {"MapMGMenu", TMapMGMenu::ClassId()},
      {"YesNo", TYesNo::ClassId()},
      {"LocMenu", TLocMenu::ClassId()},
      {"LocMenuMiniGame", TLocMenuMiniGame::ClassId()},
      {"EditName", TEditName::ClassId()},
      {"AddName", TAddName::ClassId()},
      {"ComicsSpl", ComicsSpl_t::ClassId()},
      // Every text field of the game's scripts is the game's own.
      {"TextEdit", TCustomTextEdit::ClassId()},
      {"FirstEnterName", TFirstEnterName::ClassId()},
      {"KeyItemWin", KeyItemWin_t::ClassId()},
      {"DiaryWin", DiaryWin_t::ClassId()},
      {"MG01Window", TMG01Window::ClassId()},
      {"MG02Window", TMG02Window::ClassId()},
      {"MG06Window", TMG06Window::ClassId()},
      {"MG09Window", TMG09Window::ClassId()},
      {"MG10Window", TMG10Window::ClassId()},
      {"MG11Window", TMG11Window::ClassId()},
      {"Sudoku", TSudoku::ClassId()},
      {"SimonEngine", TSimonEngine::ClassId()},
      {"ClothesMatch", TClothesMatch::ClassId()},
      {"Shooter", THunter::ClassId()},
      // The shade under a dialog, from the dialogs' shared style.
      {"DialogShade", TDialogShade::ClassId()},
  };
  // The static lives until the program ends, so callers may keep the reference or pointers into
  // its entries.
  return types;
}
