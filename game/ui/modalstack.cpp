#include "game/ui/modalstack.h"

#include <string>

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

}  // namespace

void ModalStack_t::DoModalScript(TBoardWidget* opener, const TSharedString& scriptPath, int32_t mode) {
  const TSharedString code = DoModalCode(scriptPath);
  if (mode == 3) {
    if (opener) opener->GetOverlay()->StartHidingThen(code.CStr(), false);
  } else {
    TWindowManager* manager = GetWindowManager();
    if (manager) manager->RunLuaForWindow(opener, code);
    if (mode == 4 && opener) opener->GetOverlay()->HideAtOnce();
  }
  Add(opener, mode);
}

void ModalStack_t::PushWithShadow(TBoardWidget* opener, const TSharedString& luaCode, int32_t mode) {
  if (mode == 3 && opener) {
    opener->GetOverlay()->StartHidingThen(luaCode.CStr(), true);
  } else {
    RunPlainScript(luaCode);
  }
  Add(opener, mode);
}

void ModalStack_t::Add(TBoardWidget* opener, int32_t mode) { entries_.push_back({opener, mode}); }

void ModalStack_t::PopModal(TWindow* closed, int32_t result, bool close) {
  if (entries_.empty()) {
    // A dialog a script opened by itself: the answer is its DoModal value.
    if (TWindowScript* script = GetRootWindowScript())
      script->DoLuaString(TSharedString::Printf("ModalReturn(%d)", result).CStr());
    TWindowManager* manager = GetWindowManager();
    TModalWindow* modal = manager ? manager->GetTopModal() : nullptr;
    if (close && modal) manager->PopModalByName(modal->GetName().IsEmpty() ? modal->GetIdString() : modal->GetName());
    return;
  }
  const Entry top = entries_.back();
  TWindowManager* manager = GetWindowManager();
  if (close && manager) {
    if (TModalWindow* modal = manager->GetTopModal()) {
      // A window without a name is found by its id text.
      manager->PopModalByName(modal->GetName().IsEmpty() ? modal->GetIdString() : modal->GetName());
    }
  }
  if ((top.mode == 3 || top.mode == 4) && top.opener) top.opener->GetOverlay()->StartLighting();
  entries_.pop_back();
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
