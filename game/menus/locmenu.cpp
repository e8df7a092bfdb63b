/*
 * Builds the pause menus from their window style and turns their button presses into results on
 * the modal stack. Return pops with kBackToGame, and options opens the options script over the
 * menu. Main menu first pushes a yes/no dialog, and OnModalClosed pops with kToMainMenu only when
 * a window named "YesNo" closes with result 1. The mini-game variant changes only the question's
 * text label.
 */
#include "game/menus/locmenu.h"

#include <string>

#include "core/runtime/message.h"
#include "core/windows/windowstyle.h"
#include "game/ui/buttonnames.h"
#include "game/ui/cursormanager.h"
#include "game/ui/modalstack.h"
#include "game/util/luaquote.h"

constinit const TClassDescriptor kLocMenuClass{"TLocMenu", &kBoardWidgetClass, &MakeInstance<TWindow, TLocMenu>};
constinit const TClassDescriptor kLocMenuMiniGameClass{"TLocMenuMiniGame", &kLocMenuClass,
                                                       &MakeInstance<TWindow, TLocMenuMiniGame>};
constinit const TClassDescriptor kGMenuClass{"TGMenu", &kWindowClass, &MakeInstance<TWindow, TGMenu>};

TLocMenu::TLocMenu() : TBoardWidget("LocMenu", true) { SetName("LocMenu"); }

TWindow* TLocMenu::Create() { return new TLocMenu; }
TClassId TLocMenu::ClassId() { return &kLocMenuClass; }

void TLocMenu::Init(const TWindowStyle& style) {
  TBoardWidget::Init(style);
  KeepDialogName(*this, "LocMenu");
}

void TLocMenu::PostInit(const TWindowStyle& style) {
  TBoardWidget::PostInit(style);
  // Each button comes from its own style key, and an empty or missing key adds no button, so a
  // style may leave any of them out.
  for (const char* key : {"returnbutt", "optionsbutt", "mainmenubutt"}) {
    const TSharedString descriptor = style.GetString(key, TSharedString());
    if (!descriptor.IsEmpty()) AddButton(descriptor.CStr());
  }
  GetCursorManager()->ResetCursor(true);
}

void TLocMenu::AskToLeave(const char* bodyLabel) {
  // The label goes into a Lua table as a quoted literal, and the title stays empty.
  const std::string code = "DisplayDialog{'scripts/yesno.lua', body =" + LuaQuote(bodyLabel) + ", title = ''}";
  GetModalStack()->PushWithShadow(this, TSharedString(code.c_str()), 0);
}

bool TLocMenu::OnMessage(TMessage* message) {
  // Other message types go unhandled, but every button press is claimed, even one with an unknown
  // name.
  if (!message || message->GetType() != kButtonPress) return false;
  const TSharedString& name = message->GetName();
  if (name == "b_mainmenu") {
    AskToLeave("gameAsk2MainMenu");
  } else if (name == "b_return") {
    GetModalStack()->PopModal(this, kBackToGame, true);
  } else if (name == "b_options") {
    GetModalStack()->DoModalScript(this, "scripts/options.lua", 0);
  }
  return true;
}

void TLocMenu::OnModalClosed(TWindow* closed, int32_t result) {
  // Any other answer, or any other closed window, leaves the menu open.
  if (closed && closed->GetName() == "YesNo" && result == 1) GetModalStack()->PopModal(this, kToMainMenu, true);
}

TLocMenuMiniGame::TLocMenuMiniGame() { SetName("LocMenuMiniGame"); }

TWindow* TLocMenuMiniGame::Create() { return new TLocMenuMiniGame; }
TClassId TLocMenuMiniGame::ClassId() { return &kLocMenuMiniGameClass; }

void TLocMenuMiniGame::Init(const TWindowStyle& style) {
  // This calls TBoardWidget::Init directly, so the dialog name is kept only as "LocMenuMiniGame"
  // and not also as "LocMenu". The buttons come from the inherited PostInit.
  TBoardWidget::Init(style);
  KeepDialogName(*this, "LocMenuMiniGame");
}

bool TLocMenuMiniGame::OnMessage(TMessage* message) {
  // Only the main-menu press differs. Every other press, and the yes/no answer, goes through
  // TLocMenu.
  if (message && message->GetType() == kButtonPress && message->GetName() == "b_mainmenu") {
    AskToLeave("MinigameToMenu");
    return true;
  }
  return TLocMenu::OnMessage(message);
}

// TGMenu adds nothing beyond its creation and its class identity.
TWindow* TGMenu::Create() { return new TGMenu; }
TClassId TGMenu::ClassId() { return &kGMenuClass; }
