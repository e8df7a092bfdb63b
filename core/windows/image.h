#pragma once
// A window showing one texture at a uniform scale, optionally mirrored and
// turned by a quarter turn. It is opaque (covering) unless made with alpha.

#include <memory>

#include "core/windows/window.h"

class TTexture;

extern const TClassDescriptor kImageClass;

class TImage : public TWindow {
 public:
  explicit TImage(bool overlay);
  ~TImage() override;

  static TWindow* Create();
  static TClassId ClassId();
  static TImage* Cast(TWindow* window);
  const char* GetClassName() const override { return "TImage"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Init(const TWindowStyle& style) override;
  void Draw() override;

  void SetImage(std::shared_ptr<TTexture> texture, float scale);
  void SetFlip(int32_t bits);
  void SetRotate(bool rotate);
  void SetAlpha(float alpha) { mAlpha = alpha; }

  const std::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
  float GetScale() const { return mScale; }
  int32_t GetFlip() const { return mFlip; }
  bool GetRotate() const { return mRotate; }

 private:
  void FitToTexture();

  std::shared_ptr<TTexture> mTexture;
  float mScale = 1.0f;
  float mAlpha = 1.0f;
  int32_t mFlip = 0;
  bool mRotate = false;
};
