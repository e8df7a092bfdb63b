#pragma once
// The darkening picture of a game window, as the window base and the modal
// stack use it. The scene's fading overlay implements it and is installed
// through the factory; without one an overlay does not fade: a darkening is
// complete at once and runs its script straight away.

#include <functional>
#include <memory>

#include "core/base/sharedstring.h"

class TWindow;

class BoardOverlay_t {
 public:
  virtual ~BoardOverlay_t() = default;
  // The window the end script runs for; not owned.
  virtual void SetScriptWindow(TWindow* window) = 0;
  // "picture;x,y,w,h;fade time;alpha".
  virtual void Load(const TSharedString& descriptor) = 0;
  // Starts darkening; when dark, runs script (as plain script text when
  // scriptGlobal, else with the window as the creation parent).
  virtual void StartHidingThen(const TSharedString& script, bool scriptGlobal) = 0;
  virtual void StartLighting() = 0;
  virtual void HideAtOnce() = 0;
};

using TBoardOverlayFactory = std::function<std::unique_ptr<BoardOverlay_t>()>;
void SetBoardOverlayFactory(TBoardOverlayFactory factory);
std::unique_ptr<BoardOverlay_t> CreateBoardOverlay();

// Runs script text for a window: plain, or with the window as the parent of
// the windows the text creates.
void RunBoardScript(TWindow* window, const TSharedString& script, bool scriptGlobal);
