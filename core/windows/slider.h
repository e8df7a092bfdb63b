#pragma once
// A horizontal or vertical slider with a value from 0 to 1: a rail of three
// images (two caps and a stretched middle) and a thumb image child. It tells
// its parent about changes with messages.

#include <memory>

#include "core/windows/window.h"

class TImage;
class TTexture;

class TSlider : public TWindow {
 public:
  TSlider();
  ~TSlider() override;

  static TWindow* Create();
  static TClassId ClassId();
  static TSlider* Cast(TWindow* window);
  const char* GetClassName() const override { return "TSlider"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void Draw() override;
  bool OnMouseDown(const TPixelPoint& point) override;
  bool OnMouseUp(const TPixelPoint& point) override;
  bool OnMouseMove(const TPixelPoint& point) override;
  bool OnCaptureLost() override;

  float GetValue() const { return mValue; }
  void SetValue(float value, bool silent);
  void SetRailImages(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> middle,
                     std::shared_ptr<TTexture> bottom);
  void SetThumbImages(std::shared_ptr<TTexture> normal, std::shared_ptr<TTexture> rollOver);
  void SetHorizontal(bool horizontal) { mHorizontal = horizontal; }
  bool IsHorizontal() const { return mHorizontal; }
  bool IsDragging() const { return mDragging; }
  TImage* GetThumb() const { return mThumb; }

 private:
  void PositionThumb();
  void ComputeSize();
  void ShowThumbImage(bool rollOver);
  void SendToParent(int32_t type);
  bool OnThumb(const TPixelPoint& point) const;

  bool mDragging = false;
  bool mInitialised = false;
  TImage* mThumb;  // owned until it joins the children
  std::shared_ptr<TTexture> mThumbNormal, mThumbRollOver;
  std::shared_ptr<TTexture> mRailTop, mRailMiddle, mRailBottom;
  float mValue = 0;
  float mScale = 1.0f;
  float mAlpha = 1.0f;
  int32_t mThumbOffset = 0;
  int32_t mThickness = 0;
  bool mHorizontal = false;
};
