#pragma once
// The window that carries every screen change. A first shadow window fades a
// picture in over the old screen; at full shadow (after an optional caption
// hold) it pops itself and the old screen, opens the next screen and a second
// shadow window that fades the picture out over it. That one posts message
// 1003 at its end, which the hidden-object screen takes as the end of the
// transition. The transition's data is process-wide: the hand-over fills it
// before it opens "scripts/shadow.lua". Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "core/base/vec.h"
#include "core/windows/window.h"

class TTexture;
class TTextBlock;

extern const TClassDescriptor kShadowClass;

// The caption of a location change: text, hold time in seconds, picture name.
struct ChangeLocInfo_t {
  TSharedString text;
  float time = 0;
  TSharedString textureName;
};

class TShadow : public TWindow {
 public:
  enum : int32_t { kTransitionEndMessage = 1003 };

  TShadow();
  ~TShadow() override;

  static TWindow* Create();
  static TClassId ClassId();
  const char* GetClassName() const override { return "TShadow"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || id == TWindow::ClassId(); }

  void Init(const TWindowStyle& style) override;
  void PostInit(const TWindowStyle& style) override;
  void Draw() override;
  // One tick of the fade; always true.
  bool Update() override;
  // It closes by itself at the fade's end.
  bool ShowsWayOut(const TPixelRect&) const override { return true; }

  // A ready-made picture (a snapshot of a screen) for the next transition:
  // no fade-in, a slow fade-out. Null clears it.
  static void SetTexture(const std::shared_ptr<TTexture>& picture);
  // The side of that square picture; the screen fills its top rows.
  static constexpr int32_t kSnapshotSize = 1024;
  static void SetChangeLocInfo(const ChangeLocInfo_t& info);

  // The next transition, filled by the hand-over.
  static std::string PopName;
  static bool RunScriptAsText;
  static std::string NextScript;
  static TSharedString DefaultBackground;
  static std::shared_ptr<TTexture> SharedPicture;
  static ChangeLocInfo_t ChangeLocInfo;
  static TSharedString Background;
  static bool FadingIn;
  // Counts the transitions that were filled in.
  static uint32_t TransitionSerial;
  // Shadow windows alive: a transition runs while there is one.
  static int32_t LiveCount() { return liveCount_; }

  float GetAlpha() const { return alpha_; }
  float GetElapsed() const { return elapsed_; }
  float GetShadowTime() const { return shadowTime_; }
  bool IsFadeIn() const { return fadeIn_; }
  const std::shared_ptr<TTexture>& GetBackground() const { return background_; }
  TTextBlock* GetCaption() const { return caption_.get(); }

 private:
  static int32_t liveCount_;
  void RunForThis(const std::string& code);
  void SwapScreens();

  float shadowTime_ = 1.0f;
  float elapsed_ = 0;
  float alpha_ = 0;
  std::shared_ptr<TTexture> background_;
  TVec2 corners_[4];
  TVec2 uvMin_, uvMax_{1, 1};
  float step_ = 0.016f;
  std::unique_ptr<TTextBlock> caption_;
  TPixelRect captionRect_;
  float holdElapsed_ = 0;
  int32_t texturePosX_ = 0, texturePosY_ = 0;
  std::shared_ptr<TTexture> picture_;
  // The direction this window was made for; the static flips at the swap.
  bool fadeIn_ = true;
  bool sharedAtStart_ = false;
  bool done_ = false;
};
