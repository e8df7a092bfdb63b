#pragma once
// A sprite showing a marked-up text box, on top of its texture when it has
// one. The text follows the sprite's combined position, rotation, uniform
// scale (the length of the x axis) and alpha; the alignment flags choose the
// point of the box that sits at the sprite's position.

#include <cstdint>
#include <memory>

#include "core/base/colour.h"
#include "core/base/sharedstring.h"
#include "core/base/vec.h"
#include "core/graphics/sprite.h"

class TTextBlock;

extern const TClassDescriptor kTextSpriteClass;

class TTextSprite : public TSprite {
 public:
  TTextSprite(int32_t width, int32_t height, int32_t layer);
  ~TTextSprite() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TTextSprite"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }

  void Draw(const TDrawParams& parent, int32_t depth = -1) override;
  // The text does not count: without a texture the sprite's own part is empty.
  TPixelRect& GetBounds(TPixelRect& out, const TDrawParams& parent, int32_t depth = -1) override;
  // The bounds only; the threshold is not used.
  bool HitTest(const TPixelPoint& point, const TDrawParams& parent, int32_t threshold, int32_t depth = -1) override;

  // Flags other than 0 and a non-empty font name replace the block's defaults.
  static std::shared_ptr<TTextSprite> Create(int32_t width, int32_t height, int32_t flags, const TSharedString& font,
                                             int32_t size, const TRgbaColor& colour, int32_t layer);
  static std::shared_ptr<TTextSprite> Cast(const std::shared_ptr<TSprite>& sprite) {
    if (!sprite || !sprite->IsKindOf(ClassId())) return nullptr;
    return std::static_pointer_cast<TTextSprite>(sprite);
  }

  void SetText(const TSharedString& text);
  void SetFont(const TSharedString& font);
  void SetSize(int32_t size);
  void SetColor(const TRgbaColor& colour);
  // Block flags (1 centre, 2 right, 4 vertical centre, 8 bottom); they also
  // move the anchor to the matching point of the box.
  void SetFlags(int32_t flags);
  void SetLineGap(int32_t gap) { lineGap_ = gap; }

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetFlags() const { return flags_; }
  const TVec2& GetAnchor() const { return anchor_; }
  TTextBlock* GetTextBlock() const { return block_.get(); }

 private:
  int32_t width_;
  int32_t height_;
  int32_t flags_ = 0;
  int32_t lineGap_ = 0;
  TVec2 anchor_{0, 0};
  std::unique_ptr<TTextBlock> block_;
};
