#pragma once
// A picture over a whole rectangle that fades in to darken a window and out
// again, optionally running a script once the darkening is complete.

#include <memory>
#include <string>

#include "core/base/vec.h"

class TTexture;
class TWindow;

class ShadowOverlay_t {
 public:
  // "picture;x,y,w,h;fadeTime;alpha"; false (nothing changed) when a part is
  // missing. file is where the descriptor stands, named with a bounded number.
  bool Load(const std::string& descriptor, const char* file = nullptr);
  void StartHiding();
  void StartHidingThen(const std::string& script, bool scriptGlobal);
  void StartLighting();
  void HideAtOnce();
  // True when a fade has just ended.
  bool Update(float dt);
  void Draw();

  void SetScriptWindow(TWindow* window) { scriptWindow_ = window; }
  void SetFadeTime(float seconds) { fadeTime_ = seconds; }
  float GetAlpha() const { return alpha_; }
  float GetFullAlpha() const { return fullAlpha_; }
  bool IsShown() const { return shown_; }
  bool IsRunning() const { return running_; }
  // Darkening towards a script that has not run yet.
  bool IsAboutToRunScript() const { return running_ && fadingIn_ && !script_.empty(); }

 private:
  void Start(bool in);

  float fadeTime_ = 0;
  float baseFadeTime_ = 0;
  float elapsed_ = 0;
  float alpha_ = 0;
  float fullAlpha_ = 0;
  std::shared_ptr<TTexture> texture_;
  bool fadingIn_ = false;
  bool fadingOut_ = false;
  bool shown_ = false;
  TWindow* scriptWindow_ = nullptr;
  std::string script_;
  bool scriptGlobal_ = false;
  bool running_ = false;
  TVec2 corners_[4];
  TVec2 texCorners_[2];
};
