/*
 * Installs a notice that hands a taken-down dialog to the modal stack and shows any words it
 * carried in a message box; removal clears the notice.
 */
#include "game/ui/dialogtakedown.h"

#include "core/script/windowscript.h"
#include "core/shell/messagebox.h"
#include "game/data/gametext.h"
#include "game/ui/modalstack.h"

void InstallDialogTakeDown() {
  SetDialogTakenDownNotice([](TModalWindow* dialog, const TSharedString& words) {
    if (dialog) GetModalStack()->TakenDown(dialog);
    if (!words.IsEmpty()) ShowMessageBox(GetGameText("windowtitle"), words, false);
  });
}

void RemoveDialogTakeDown() { SetDialogTakenDownNotice(nullptr); }
