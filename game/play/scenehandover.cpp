/*
 * Sends the screen changes a location asks for when it is left to the story screens' free
 * functions, through one replaceable SceneHandOver_t. GetSceneHandOver returns the installed
 * object, and SetSceneHandOver swaps it. Most methods pass the fixed window name kPopName as the
 * screen to pop; SwitchScreen takes the pop name from its caller instead.
 */
#include "game/play/scenehandover.h"

#include "game/story/diaryopenparams.h"
#include "game/story/screenhandover.h"

namespace {

// The hidden-object screen's window, popped by every hand-over.
const char* const kPopName = "MainGame";

// The function-local static builds a plain SceneHandOver_t on the first call, so GetSceneHandOver
// always has an object to dereference.
std::unique_ptr<SceneHandOver_t>& InstalledHandOver() {
  static std::unique_ptr<SceneHandOver_t> handOver = std::make_unique<SceneHandOver_t>();
  return handOver;
}

}  // namespace

SceneHandOver_t& GetSceneHandOver() { return *InstalledHandOver(); }

void SetSceneHandOver(std::unique_ptr<SceneHandOver_t> handOver) {
  // A null argument puts back a fresh plain SceneHandOver_t rather than leaving the holder empty.
  InstalledHandOver() = handOver ? std::move(handOver) : std::make_unique<SceneHandOver_t>();
}

void SceneHandOver_t::SwitchScreen(TWindow* window, const TSharedString& script, const TSharedString& popName) {
  ::SwitchScreen(window, popName, script, TSharedString());
}

void SceneHandOver_t::ChangeWithShadow(TWindow* window, const TSharedString& script, bool runAsText,
                                       const TSharedString& caption) {
  (void)window;
  ::CSWithSh(kPopName, script.CStr(), runAsText, caption);
}

void SceneHandOver_t::StartShadowTransition(TWindow* window, const TSharedString& script,
                                            const TSharedString& splash) {
  ::StartShadowTransition(window, kPopName, script, splash);
}

bool SceneHandOver_t::StartLocationGame(TWindow* window) {
  return ::StartLocationGame(window, kPopName, TSharedString());
}

void SceneHandOver_t::SetDiaryOpenParams(const TSharedString& sheet, const TSharedString& location,
                                         const TSharedString& caller) {
  ::SetDiaryOpenParams(caller, location, sheet);
}

void SceneHandOver_t::RunTransitionLines(TWindow* window) { ::RunTransitionLines(window); }
