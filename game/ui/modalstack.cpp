#include "game/ui/modalstack.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/files/log.h"

#include "core/script/windowscript.h"
#include "core/windows/modalwindow.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"
#include "game/ui/boardwidget.h"
#include "game/util/luaquote.h"

namespace {

ModalStack_t* g_stack = nullptr;

void RunPlainScript(const TSharedString& code) {
  TWindowManager* manager = GetWindowManager();
  TWindowScriptSink* script = manager ? manager->GetWindowScript() : nullptr;
  if (script) script->DoLuaString(code);
}

TSharedString DoModalCode(const TSharedString& path) {
  const std::string code = "DoModal(" + LuaQuote(path.CStr()) + ")";
  return TSharedString(code.c_str());
}

// A window darkening towards a dialog opens nothing more until it has: the
// second request's script would replace the first and leave a record that
// no dialog answers.
bool RefusedWhileDarkening(TBoardWidget* opener, int32_t mode, const TSharedString& what) {
  if (mode != 3 || !opener || !opener->GetOverlay()->IsAboutToRunScript()) return false;
  LogPrintf("Modal stack: %s not opened: its window still darkens for another dialog", what.CStr());
  return true;
}

// The modal window under a dialog's modal window: where the window that opened it lies.
const TWindow* ModalBelow(const TModalWindow* modal) {
  const TWindow* under = modal ? modal->GetParent() : nullptr;
  if (under && !under->IsKindOf(TModalWindow::ClassId())) under = under->GetModalParent();
  return under;
}

// The same for a window inside a dialog.
const TWindow* ModalUnder(const TWindow* dialog) { return ModalBelow(dialog ? dialog->GetModalParent() : nullptr); }

}  // namespace

void ModalStack_t::DoModalScript(TBoardWidget* opener, const TSharedString& scriptPath, int32_t mode) {
  const TSharedString code = DoModalCode(scriptPath);
  if (RefusedWhileDarkening(opener, mode, scriptPath)) return;
  // The record comes first: a dialog opened at once may be taken down
  // before its script returns, and answers its record then.
  Add(opener, mode);
  if (mode == 3) {
    if (opener) opener->GetOverlay()->StartHidingThen(code.CStr(), false);
  } else {
    if (mode == 4 && opener) opener->GetOverlay()->HideAtOnce();
    TWindowManager* manager = GetWindowManager();
    if (manager) manager->RunLuaForWindow(opener, code);
  }
}

void ModalStack_t::PushWithShadow(TBoardWidget* opener, const TSharedString& luaCode, int32_t mode) {
  if (RefusedWhileDarkening(opener, mode, luaCode)) return;
  Add(opener, mode);
  if (mode == 3 && opener) {
    opener->GetOverlay()->StartHidingThen(luaCode.CStr(), true);
  } else {
    RunPlainScript(luaCode);
  }
}

void ModalStack_t::Add(TBoardWidget* opener, int32_t mode) { entries_.push_back({opener, mode}); }

void ModalStack_t::PopModal(TWindow* closed, int32_t result, bool close) {
  DropGoneOpeners();
  // A dialog in a modal window answers the record of the window it lies on;
  // one that lies on a window without a record (the close button's question
  // over another dialog, say) was opened by a script on its own, and an
  // earlier dialog's record stays for that dialog.
  const TWindow* under = closed && closed->GetModalParent() ? ModalUnder(closed) : nullptr;
  size_t index = entries_.size();
  if (!under) {
    index = entries_.empty() ? 0 : entries_.size() - 1;
  } else {
    index = RecordUnder(under);
  }
  if (index >= entries_.size()) {
    // A dialog a script opened by itself: the answer is its DoModal value.
    if (TWindowScript* script = GetRootWindowScript())
      script->DoLuaString(TSharedString::Printf("ModalReturn(%d)", result).CStr());
    TWindowManager* manager = GetWindowManager();
    TModalWindow* modal = manager ? manager->GetTopModal() : nullptr;
    if (close && modal) manager->PopModalByName(modal->GetName().IsEmpty() ? modal->GetIdString() : modal->GetName());
    return;
  }
  TWindowManager* manager = GetWindowManager();
  if (close && manager) {
    if (TModalWindow* modal = manager->GetTopModal()) {
      // A window without a name is found by its id text.
      manager->PopModalByName(modal->GetName().IsEmpty() ? modal->GetIdString() : modal->GetName());
    }
  }
  Answer(index, closed, result);
}

void ModalStack_t::TakenDown(TModalWindow* dialog) {
  DropGoneOpeners();
  const TWindow* under = ModalBelow(dialog);
  const size_t index = under ? RecordUnder(under) : entries_.size();
  if (index < entries_.size()) Answer(index, dialog, kUnanswered);
}

void ModalStack_t::DropGoneOpeners() {
  // A record whose window has gone lights and hears nothing.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.opener; }),
                 entries_.end());
}

size_t ModalStack_t::RecordUnder(const TWindow* under) const {
  for (size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].opener->GetModalParent() == under) return i;
  }
  return entries_.size();
}

void ModalStack_t::Answer(size_t index, TWindow* closed, int32_t result) {
  const Entry top = entries_[index];
  if ((top.mode == 3 || top.mode == 4) && top.opener) top.opener->GetOverlay()->StartLighting();
  // The records above it belong to dialogs that lay over this one: they
  // went with it.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index), entries_.end());
  if (top.opener) top.opener->OnModalClosed(closed, result);
}

void ModalStack_t::ForgetOpener(const TBoardWidget* opener) {
  for (Entry& e : entries_) {
    if (e.opener == opener) e.opener = nullptr;
  }
}

ModalStack_t* GetModalStack() {
  if (!g_stack) g_stack = new ModalStack_t;
  return g_stack;
}

void FreeModalStack() {
  delete g_stack;
  g_stack = nullptr;
}

void ForgetModalOpener(const TBoardWidget* opener) {
  if (g_stack) g_stack->ForgetOpener(opener);
}
