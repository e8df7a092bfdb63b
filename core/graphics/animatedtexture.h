#pragma once
// A sprite sheet: a texture whose picture holds the frames of an animation
// and which draws only the current frame, at the frame's registration point.

#include <memory>

#include "core/graphics/animationdata.h"
#include "core/graphics/texture.h"

extern const TClassDescriptor kAnimatedTextureClass;

class TAnimatedTexture : public TTexture {
 public:
  // The animation file's name, possibly without its extension.
  explicit TAnimatedTexture(const TSharedString& fileName);
  ~TAnimatedTexture() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TAnimatedTexture"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  // Draws the current frame: its registration point lands on the position
  // unless the parameters give an origin; nothing when there is no frame.
  void Draw(const TDrawParams& params) override;
  // The current frame's size; 0 without one.
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;

  // The cached texture for the animation with the image and mask names
  // replacing the file's when they are not empty; null when it cannot load.
  static std::shared_ptr<TAnimatedTexture> GetWithMask(const TSharedString& name, const TSharedString& imageName,
                                                       const TSharedString& maskName);
  static std::shared_ptr<TAnimatedTexture> Cast(const std::shared_ptr<TTexture>& texture) {
    if (!texture || !texture->IsKindOf(ClassId())) return nullptr;
    return std::static_pointer_cast<TAnimatedTexture>(texture);
  }
  static std::shared_ptr<TAnimatedTexture> CastFromAsset(const std::shared_ptr<TAsset>& asset) {
    return CastAsset<TAnimatedTexture>(asset);
  }

  // Reads the animation file (the name, else with ".xml", else with ".anm").
  bool Load(const TSharedString& imageName, const TSharedString& maskName);
  // Loads the picture and mask, first from the animation's folder.
  bool LoadImage();

  int32_t GetFrameCount() const { return animation_->GetFrameCount(); }
  int32_t GetFrame() const { return animation_->currentFrame; }
  // -1 selects no frame; other indices outside the frames are ignored.
  void SetFrame(int32_t index);
  // The frame's rectangle in the picture; all zero for no such frame.
  TPixelRect GetFrameRect(int32_t index) const;
  // (0, 0) for no such frame.
  TPixelPoint GetFrameRegistration(int32_t index) const;
  const TSharedString& GetScript() const { return animation_->script; }
  const TSharedString& GetFolder() const { return animation_->folder; }
  const TAnimationData& GetAnimation() const { return *animation_; }

 private:
  std::unique_ptr<TAnimationData> animation_;
};

// name + ":" + image name + ":" + mask name.
TSharedString MakeAnimationKey(const TSharedString& name, const TSharedString& imageName,
                               const TSharedString& maskName);
