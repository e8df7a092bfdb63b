/*
 * A sprite that draws a text block: the setters pass their values to the block, and the flags also
 * set an anchor point in the sprite's box. Each draw derives the scale and rotation from the first
 * row of the combined transform. It draws leading negative-layer children, the texture, the text,
 * then the remaining children. Bounds and hit tests use the base sprite's bounds.
 */
#include "core/text/textsprite.h"

#include <cmath>
#include <numbers>

#include "core/graphics/texture.h"
#include "core/text/textblock.h"

constinit const TClassDescriptor kTextSpriteClass{"TTextSprite", &kSpriteClass, nullptr};

TClassId TTextSprite::ClassId() { return &kTextSpriteClass; }

// The block starts laid out with the default font, size 10 and black; Create then applies the
// caller's values, and each setter lays it out again.
TTextSprite::TTextSprite(int32_t width, int32_t height, int32_t layer)
    : TSprite(layer),
      width_(width),
      height_(height),
      block_(CreateTextBlock(TSharedString(), width, height, 0, TSharedString("__DEFAULT"), 10,
                             TRgbaColor(0, 0, 0, 1))) {
  // The block is drawn with the sprite's scale, which sprite mode accounts for.
  block_->SetSpriteMode(true);
}

TTextSprite::~TTextSprite() = default;

std::shared_ptr<TTextSprite> TTextSprite::Create(int32_t width, int32_t height, int32_t flags,
                                                 const TSharedString& font, int32_t size, const TRgbaColor& colour,
                                                 int32_t layer) {
  auto sprite = std::make_shared<TTextSprite>(width, height, layer);
  sprite->SetColor(colour);
  // Zero flags and an empty font keep the constructor's values and save a layout.
  if (flags != 0) sprite->SetFlags(flags);
  if (!font.IsEmpty()) sprite->SetFont(font);
  sprite->SetSize(size);
  return sprite;
}

void TTextSprite::SetText(const TSharedString& text) { block_->SetText(text); }
void TTextSprite::SetFont(const TSharedString& font) { block_->SetFont(font); }
void TTextSprite::SetSize(int32_t size) { block_->SetSize(size); }
void TTextSprite::SetColor(const TRgbaColor& colour) { block_->SetColor(colour); }

void TTextSprite::SetFlags(int32_t flags) {
  flags_ = flags;
  block_->SetFlags(flags);
  // kCentre wins over kRight and kVerticalCentre over kBottom; e.g. width 200 with kCentre|kRight
  // anchors x at 100.
  const int32_t ax = (flags & TTextBlock::kCentre) ? width_ / 2 : (flags & TTextBlock::kRight) ? width_ : 0;
  const int32_t ay = (flags & TTextBlock::kVerticalCentre) ? height_ / 2 : (flags & TTextBlock::kBottom) ? height_ : 0;
  anchor_ = TVec2(static_cast<float>(ax), static_cast<float>(ay));
}

void TTextSprite::Draw(const TDrawParams& parent, int32_t depth) {
  if (!IsVisible()) return;
  const TDrawParams combined = TDrawParams::Combine(params, parent);
  const auto& children = GetChildren();
  // Children are taken by index and held while they draw, as in the base.
  size_t i = 0;
  // At depth 0 no children are drawn. Otherwise the leading children with a negative layer draw
  // first, stopping at the first other one, and i carries over to the loop after the text.
  if (depth != 0) {
    for (; i < children.size() && children[i]->GetLayer() < 0; ++i) {
      const std::shared_ptr<TSprite> child = children[i];
      child->Draw(combined, ChildDepth(depth));
    }
  }
  if (const std::shared_ptr<TTexture> texture = GetTexture()) texture->Draw(combined);

  const TVec3& axis = combined.transform.row[0];
  // The first row's length is the scale and its angle the rotation, e.g. row (0, 2) gives scale 2
  // and 90 degrees.
  const float scale = std::sqrt(axis.x * axis.x + axis.y * axis.y);
  const float degrees = static_cast<float>(std::atan2(axis.y, axis.x) / (2.0 * std::numbers::pi) * 360.0);
  block_->SetRotation(degrees, static_cast<int32_t>(anchor_.x), static_cast<int32_t>(anchor_.y));
  TTextDrawRequest request;
  // Subtracting the anchor from the translation row puts the anchor point at the sprite's
  // position.
  request.x = combined.transform.row[2].x - anchor_.x;
  request.y = combined.transform.row[2].y - anchor_.y;
  request.maximumBottom = static_cast<float>(height_);
  request.scale = scale;
  request.lineGap = lineGap_;
  request.alpha = combined.alpha;
  request.noViewport = false;
  block_->Draw(request);

  if (depth != 0) {
    for (; i < children.size(); ++i) {
      const std::shared_ptr<TSprite> child = children[i];
      child->Draw(combined, ChildDepth(depth));
    }
  }
}

TPixelRect& TTextSprite::GetBounds(TPixelRect& out, const TDrawParams& parent, int32_t depth) {
  // The base already leaves the sprite's own part empty without a texture.
  return TSprite::GetBounds(out, parent, depth);
}

bool TTextSprite::HitTest(const TPixelPoint& point, const TDrawParams& parent, int32_t /*threshold*/,
                          int32_t depth) {
  TPixelRect bounds;
  GetBounds(bounds, parent, depth);
  // The right and bottom edges are exclusive, and the threshold is not used.
  return point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top && point.y < bounds.bottom;
}
