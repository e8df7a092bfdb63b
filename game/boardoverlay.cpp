/*
 * Creates game-window overlays through a factory that can be installed, and runs their end
 * scripts. CreateBoardOverlay asks the installed factory first. If there is no factory, or it
 * returns nothing, it builds an overlay that never fades. That overlay's StartHidingThen calls
 * RunBoardScript at once, and its other calls do nothing.
 */
#include "game/boardoverlay.h"

#include <utility>

#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"

namespace {

class TInstantOverlay : public BoardOverlay_t {
 public:
  void SetScriptWindow(TWindow* window) override { window_ = window; }
  void Load(const TSharedString&) override {}
  void StartHidingThen(const TSharedString& script, bool scriptGlobal) override {
    // The script runs only when SetScriptWindow has supplied a window and the script text is not
    // empty.
    if (window_ && !script.IsEmpty()) RunBoardScript(window_, script, scriptGlobal);
  }
  void StartLighting() override {}
  void HideAtOnce() override {}

 private:
  TWindow* window_ = nullptr;
};

TBoardOverlayFactory& Factory() {
  static TBoardOverlayFactory factory;
  return factory;
}

}  // namespace

void SetBoardOverlayFactory(TBoardOverlayFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<BoardOverlay_t> CreateBoardOverlay() {
  if (Factory()) {
    // A factory that returns null also falls back to the instant overlay, so callers always get an
    // overlay.
    if (auto overlay = Factory()()) return overlay;
  }
  return std::make_unique<TInstantOverlay>();
}

void RunBoardScript(TWindow* window, const TSharedString& script, bool scriptGlobal) {
  TWindowManager* manager = GetWindowManager();
  // Without a window manager the script is dropped without a message.
  if (!manager) return;
  if (scriptGlobal) {
    if (TWindowScriptSink* sink = manager->GetWindowScript()) sink->DoLuaString(script);
  } else {
    manager->RunLuaForWindow(window, script);
  }
}
