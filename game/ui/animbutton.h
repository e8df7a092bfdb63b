#pragma once
// A game button with a cross-fade between its normal and hover pictures,
// hover and pressed pictures centred on the normal one, and a caption looked
// up in the string table under the button's name.

#include <memory>
#include <string>

#include "core/base/colour.h"
#include "game/ui/button.h"
#include "game/ui/buttoncaption.h"

class AnimButton_t : public Button_t {
 public:
  AnimButton_t(const TSharedString& name, TWindow* owner);
  ~AnimButton_t() override;

  void Render() override;
  void DrawCaption() override;
  void SetDisabled(bool disabled) override;
  void OnHoverEnter() override;
  void OnHoverLeave() override;
  // Drops the hover picture at once: the owner that fades it stands still
  // while a window lies over it.
  void LetGoOfPointer() override;
  void Offset(int32_t dx, int32_t dy) override;
  virtual void DrawTextureAt(const std::shared_ptr<TTexture>& picture, const TPixelPoint& point, float alpha);
  // Once per frame, by the owner.
  virtual void Update();

  const TPixelRect& GetHoverRect() const { return hoverRect_; }
  const TPixelRect& GetPressedRect() const { return pressedRect_; }
  float GetFade() const { return fade_; }
  void SetFade(float fade) { fade_ = fade; }
  void SetFadeSteps(float in, float out) {
    fadeInStep_ = in;
    fadeOutStep_ = out;
  }
  float GetFadeInStep() const { return fadeInStep_; }
  float GetFadeOutStep() const { return fadeOutStep_; }

  const TSharedString& GetCaptionText() const { return captionText_; }
  const TRgbaColor& GetCaptionColour() const { return captionColour_; }
  int32_t GetCaptionAlign() const { return captionAlign_; }
  int32_t GetCaptionOffsetX() const { return captionOffsetX_; }
  int32_t GetCaptionOffsetY() const { return captionOffsetY_; }
  const TSharedString& GetCaptionFont() const { return captionFont_; }
  int32_t GetCaptionSize() const { return captionSize_; }
  ButtonCaption_t* GetCaption() const { return caption_.get(); }

 private:
  friend AnimButton_t* CreateAnimButton(const std::string& descriptor, TWindow* owner, int32_t alignFlags);
  void SetCaptionColour(const TRgbaColor& colour);

  TPixelRect hoverRect_;
  TPixelRect pressedRect_;
  float fade_ = 0;
  float fadeOutStep_ = 0.15f;
  float fadeInStep_ = 0.15f;
  std::unique_ptr<ButtonCaption_t> caption_;
  TRgbaColor textColor_{0, 0, 0, 0};
  TRgbaColor hoverTextColor_{0, 0, 0, 0};
  TRgbaColor disabledTextColor_{165 / 255.0f, 165 / 255.0f, 165 / 255.0f, 1};
  int32_t captionOffsetX_ = 0;
  int32_t captionOffsetY_ = 0;
  TSharedString captionText_;
  TRgbaColor captionColour_{0, 0, 0, 0};
  int32_t captionAlign_ = 0;
  TSharedString captionFont_;
  int32_t captionSize_ = 0;
};

// "name;x,y,w,h;font;r,g,b,a;r,g,b,a;size[;normal;pressed;hover[;disabled
// [;starts disabled]]]". alignFlags serve a caption-only button; with
// pictures the caption is centred (5), or set right of a narrow picture (4).
AnimButton_t* CreateAnimButton(const std::string& descriptor, TWindow* owner, int32_t alignFlags);
