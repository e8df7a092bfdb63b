#include "game/play/scenehandover.h"

#include <string>

#include "core/files/log.h"
#include "core/windows/windowmanager.h"
#include "game/ui/boardwidget.h"

namespace {

std::unique_ptr<SceneHandOver_t>& Current() {
  static std::unique_ptr<SceneHandOver_t> handOver = std::make_unique<SceneHandOver_t>();
  return handOver;
}

void RunFor(TWindow* window, const std::string& text) {
  if (TWindowManager* manager = GetWindowManager()) manager->RunLuaForWindow(window, TSharedString(text.c_str()));
}

}  // namespace

SceneHandOver_t& GetSceneHandOver() { return *Current(); }

void SetSceneHandOver(std::unique_ptr<SceneHandOver_t> handOver) {
  Current() = handOver ? std::move(handOver) : std::make_unique<SceneHandOver_t>();
}

// Until the story screens' hand-over exists the script is opened directly.
void SceneHandOver_t::SwitchScreen(TWindow* window, const TSharedString& script, const TSharedString& caption) {
  (void)caption;
  RunFor(window, std::string("DoModal('") + script.CStr() + "')");
}

void SceneHandOver_t::ChangeWithShadow(TWindow* window, const TSharedString& script, bool runAsText,
                                       const TSharedString& caption) {
  (void)caption;
  if (script.IsEmpty()) return;
  if (runAsText)
    RunFor(window, script.CStr());
  else
    RunShadowTransition(window, script);
}

void SceneHandOver_t::StartShadowTransition(TWindow* window, const TSharedString& script,
                                            const TSharedString& splash) {
  (void)splash;
  RunShadowTransition(window, script);
}

bool SceneHandOver_t::StartLocationGame(TWindow* window) {
  (void)window;
  LogPrintf("Scene: the location chooser is not built yet");
  return false;
}

void SceneHandOver_t::SetDiaryOpenParams(const TSharedString& sheet, const TSharedString& location,
                                         const TSharedString& caller) {
  LogPrintf("Scene: diary opens at '%s' after '%s' (from '%s')", sheet.CStr(), location.CStr(), caller.CStr());
}

void SceneHandOver_t::RunTransitionLines(TWindow* window) {
  RunFor(window, "if(not(StartSoundFade == nil)) then StartSoundFade(); end");
  RunFor(window, "DoModal('scripts/shadow.lua')");
}
