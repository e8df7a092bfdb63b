// The window script's judgement of a dialog it has built: kept, or taken
// down when its script failed or it shows the player no way out.

#include "core/files/log.h"
#include "core/script/windowscript.h"
#include "core/windows/modalwindow.h"
#include "core/windows/screen.h"
#include "core/windows/wayout.h"
#include "core/windows/windowmanager.h"

namespace {

std::function<void(TModalWindow*, const TSharedString&)>& TakenDownNotice() {
  static std::function<void(TModalWindow*, const TSharedString&)> notice;
  return notice;
}

TModalWindow* FindModal(const TWindowManager& manager, const TSharedString& id) {
  for (TModalWindow* modal : manager.GetModalStack())
    if (modal->GetIdString() == id) return modal;
  return nullptr;
}

}  // namespace

void SetDialogTakenDownNotice(std::function<void(TModalWindow*, const TSharedString&)> notice) {
  TakenDownNotice() = std::move(notice);
}

bool TWindowScript::KeepDialog(const TSharedString& id, const TSharedString& file, const TSharedString& failure,
                               const TSharedString& words) {
  TWindowManager* manager = GetManager();
  TModalWindow* dialog = manager ? FindModal(*manager, id) : nullptr;
  const bool wayOut =
      dialog && (manager->IsCloseQueued(*dialog) || ModalShowsWayOut(*dialog, WhereClicksCome(*manager)));
  TSharedString why;
  if (!failure.IsEmpty()) {
    // A screen with nothing under it to go back to stays as far as it was
    // built, when that shows a way on.
    if (wayOut && dialog->GetParent() == manager->GetScreen()) {
      LogPrintf("ERROR: screen %s: its script failed: %s; it stays as far as it was built, showing a way on",
                file.CStr(), failure.CStr());
      return true;
    }
    why = TSharedString::Printf("its script failed: %s", failure.CStr());
  } else if (dialog && !wayOut) {
    why = "it shows no way out (no button on the screen)";
  } else {
    return true;  // whole, or it closes itself
  }
  TakeDown(dialog, file, why, words);
  return false;
}

void TWindowScript::TakeDown(TModalWindow* dialog, const TSharedString& file, const TSharedString& why,
                             const TSharedString& words) {
  LogPrintf("ERROR: dialog %s is taken down: %s", file.CStr(), why.CStr());
  if (TakenDownNotice()) TakenDownNotice()(dialog, words);
  TWindowManager* manager = GetManager();
  if (dialog && manager) manager->PopModalByName(dialog->GetIdString());
}
