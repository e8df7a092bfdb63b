/*
 * Asks a yes/no question as a board widget. PostInit adds the yes and no buttons named by the
 * style's "yesbutt" and "nobutt". Pressing either pops the dialog from the modal stack with kYes
 * or kNo, and the result reaches the asker's OnModalClosed.
 */
#include "game/menus/yesno.h"

#include "core/runtime/message.h"
#include "core/windows/windowstyle.h"
#include "game/ui/cursormanager.h"
#include "game/ui/buttonnames.h"
#include "game/ui/modalstack.h"

constinit const TClassDescriptor kYesNoClass{"TYesNo", &kBoardWidgetClass, &MakeInstance<TWindow, TYesNo>};

TYesNo::TYesNo() : TBoardWidget("YesNo", true) { SetName("YesNo"); }

TWindow* TYesNo::Create() { return new TYesNo; }
TClassId TYesNo::ClassId() { return &kYesNoClass; }

void TYesNo::Init(const TWindowStyle& style) {
  TBoardWidget::Init(style);
  KeepDialogName(*this, "YesNo");
}

void TYesNo::PostInit(const TWindowStyle& style) {
  TBoardWidget::PostInit(style);
  AddButton(style.GetString("yesbutt", TSharedString()).CStr());
  AddButton(style.GetString("nobutt", TSharedString()).CStr());
  GetCursorManager()->ResetCursor(true);
}

bool TYesNo::OnMessage(TMessage* message) {
  // Only button presses are taken. Any press returns true, even one that is neither yes nor no,
  // which leaves the dialog open.
  if (!message || message->GetType() != kButtonPress) return false;
  const TSharedString& name = message->GetName();
  if (IsButtonName(name, "yes")) {
    GetModalStack()->PopModal(this, kYes, true);
  } else if (IsButtonName(name, "no")) {
    GetModalStack()->PopModal(this, kNo, true);
  }
  return true;
}
