#pragma once
// The panel that shows a tutorial step: a background with the step's text,
// close, next and skip buttons, and a shadow that darkens the scene while it
// is up. Built from the "gamepanel" element of main.xml. It fades in over
// movingTime and disappears at once. A step whose text is "_Pause_" shows
// nothing but holds the panel as shown. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/rect.h"
#include "core/base/vec.h"
#include "game/ui/shadowoverlay.h"

class AnimButton_t;
class TText;
class TTexture;
class TWindow;
class TiXmlElement;

class TutorWindow_t {
 public:
  enum class Button { kNone, kNext, kClose, kSkip };

  // panel may be null: a panel without background, text area or buttons.
  TutorWindow_t(const TiXmlElement* panel, TWindow* buttonsOwner);
  ~TutorWindow_t();
  TutorWindow_t(const TutorWindow_t&) = delete;
  TutorWindow_t& operator=(const TutorWindow_t&) = delete;

  // Hands a step to the panel. True when the panel was hidden (and now shows
  // the step); false when it was visible: it then starts hiding instead.
  bool Show(const std::string& text, int32_t stepIndex, bool hasNext);
  // Wanted hidden, pause off; the shadow lightens unless it is kept.
  void Hide(bool keepShadow);
  void Update(float dt);
  void Draw();

  bool OnMouseDown(const TPixelPoint& point);
  bool OnMouseMove(const TPixelPoint& point);
  // Which button completed a click; kNone when none.
  Button OnMouseUp(const TPixelPoint& point);
  // Which button Enter or Escape presses on the shown panel (PanelKeyButton):
  // next or close lead on, skip leads back; kNone when none.
  Button KeyButton(uint8_t key) const;
  void SetButtonsTarget(TWindow* window);
  void ShowButtons(bool hasNext);

  bool IsHidden() const { return alpha_ == 0 && !pause_; }
  // Hidden and not about to fade in.
  bool IsGone() const { return alpha_ == 0 && !wantedShown_ && !pause_; }
  bool IsFullyShown() const { return alpha_ >= 1.0f; }
  bool IsWantedShown() const { return wantedShown_; }
  bool IsPaused() const { return pause_; }
  bool HasText() const { return !text_.empty(); }
  const std::string& GetText() const { return text_; }
  float GetAlpha() const { return alpha_; }
  int32_t GetStepIndex() const { return stepIndex_; }
  const TPixelPoint& GetPosition() const { return start_; }
  const ShadowOverlay_t* GetShadow() const { return shadow_.get(); }
  AnimButton_t* GetButton(Button which) const;

 private:
  void StartShadow();
  void LightShadow();

  int32_t stepIndex_ = -1;
  std::unique_ptr<ShadowOverlay_t> shadow_;
  std::unique_ptr<TText> textWidget_;
  TPixelRect textRect_;
  std::shared_ptr<TTexture> background_;
  TPixelPoint start_, end_;
  TVec2 velocity_;
  bool wantedShown_ = false;
  AnimButton_t* closeButton_ = nullptr;
  AnimButton_t* skipButton_ = nullptr;
  AnimButton_t* nextButton_ = nullptr;
  float alpha_ = 0;
  float fadeSpeed_ = 1.0f;  // alpha per second
  bool pause_ = false;
  std::string text_;
};
