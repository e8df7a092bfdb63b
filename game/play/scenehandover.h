#pragma once
// The screen changes a location asks for when it is left, performed by the
// screen hand-over of the story screens; tests record them.

#include <memory>

#include "core/base/sharedstring.h"

class TWindow;

class SceneHandOver_t {
 public:
  virtual ~SceneHandOver_t() = default;
  // Pops the named window's screen and opens the script's, through the shadow transition.
  virtual void SwitchScreen(TWindow* window, const TSharedString& script, const TSharedString& popName);
  // Prepares the shadow transition to a script (by file, or as Lua text when
  // runAsText); RunTransitionLines then starts it.
  virtual void ChangeWithShadow(TWindow* window, const TSharedString& script, bool runAsText,
                                const TSharedString& caption);
  // The shadow transition through a splash (a comics) to a script.
  virtual void StartShadowTransition(TWindow* window, const TSharedString& script, const TSharedString& splash);
  // The next location of the current chapter, or whatever follows it; false when nothing.
  virtual bool StartLocationGame(TWindow* window);
  virtual void SetDiaryOpenParams(const TSharedString& sheet, const TSharedString& location,
                                  const TSharedString& caller);
  // The sound fade and the shadow window for the leaving window.
  virtual void RunTransitionLines(TWindow* window);
};

SceneHandOver_t& GetSceneHandOver();
// Tests install a recorder; null restores the program's.
void SetSceneHandOver(std::unique_ptr<SceneHandOver_t> handOver);
