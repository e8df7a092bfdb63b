/*
 * Implements the sprite tree declared in the header. Construction and destruction keep a count of
 * live sprites, publish it as a platform setting, and free the shared hit-test target when the
 * last sprite goes. AddChild, RemoveChild and DetachChildren keep each child's raw parent pointer
 * in step with the parent's owning list, and SortChildren and SetLayer keep that list in ascending
 * layer order. Draw, GetBounds and HitTest walk the tree, combining each sprite's params with its
 * parent's. HitTest draws into a 4 x 4 target, shifted so that the tested point lands on pixel (1,
 * 1), and then reads that pixel's alpha.
 */
#include "core/graphics/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "core/runtime/settings.h"

constinit const TClassDescriptor kSpriteClass{"TSprite", nullptr, nullptr};

TClassId TSprite::ClassId() { return &kSpriteClass; }

namespace {

int32_t gLiveCount = 0;
// The 4 x 4 target a pixel hit test draws into; made on first need and
// released with the last sprite.
std::shared_ptr<TTexture> gHitTarget;

// Called after every change to the count, so the setting always holds the current count as a
// decimal string.
void PublishLiveCount() { TPlatform::SetSetting("current_sprite_count", TSharedString::Printf("%d", gLiveCount)); }

// Converts toward zero and saturates instead of overflowing. For example, 3e9f gives INT32_MAX and
// -5.7f gives -5.
int32_t Truncate(float v) {
  if (!(v > -2147483520.0f)) return INT32_MIN;  // NaN and below the range
  if (v >= 2147483520.0f) return INT32_MAX;
  return int32_t(v);
}

// Bounds start inverted (left and top large, right and bottom small), so the min/max union with a
// child's rectangle takes the child's values unchanged.
constexpr int32_t kEmptyBound = 10000000;

}  // namespace

TSprite::TSprite(int32_t layer) : layer_(layer) {
  ++gLiveCount;
  PublishLiveCount();
}

TSprite::~TSprite() {
  DetachChildren();
  // The target is shared by all sprites, so it lives only while at least one sprite exists.
  if (--gLiveCount == 0) gHitTarget.reset();
  PublishLiveCount();
}

int32_t TSprite::GetLiveCount() { return gLiveCount; }
bool TSprite::HasHitTarget() { return gHitTarget != nullptr; }

std::shared_ptr<TSprite> TSprite::Create(int32_t layer, const std::shared_ptr<TTexture>& texture) {
  auto sprite = std::make_shared<TSprite>(layer);
  if (texture) sprite->SetTexture(texture);
  return sprite;
}

void TSprite::AddChild(const std::shared_ptr<TSprite>& child) {
  // Null, self and an existing child are ignored. Re-adding an existing child would otherwise list
  // it twice.
  if (!child || child->parent_ == this || child.get() == this) return;
  // Keeps the child alive while it leaves its old parent.
  const std::shared_ptr<TSprite> keep = child;
  // The caller's pointer may be the old parent's only other owner, hence the copy in keep.
  if (child->parent_) child->parent_->RemoveChild(child);
  children_.push_back(child);
  SortChildren();
  // The parent is set last. Layer changes on the child will then re-sort this list.
  child->parent_ = this;
}

bool TSprite::RemoveChild(const std::shared_ptr<TSprite>& child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return false;
  const std::shared_ptr<TSprite> keep = *it;
  keep->parent_ = nullptr;
  children_.erase(it);
  return true;
}

void TSprite::DetachChildren() {
  std::vector<std::shared_ptr<TSprite>> children;
  // The list is emptied before the loop. Children released at the end of this scope then see this
  // parent with no children.
  children.swap(children_);
  for (const auto& child : children) child->parent_ = nullptr;
}

void TSprite::SetLayer(int32_t layer) {
  if (layer == layer_) return;
  layer_ = layer;
  if (parent_) parent_->SortChildren();
}

void TSprite::SortChildren() {
  std::stable_sort(children_.begin(), children_.end(),
                   [](const std::shared_ptr<TSprite>& a, const std::shared_ptr<TSprite>& b) {
                     return a->layer_ < b->layer_;
                   });
}

void TSprite::SetTexture(const std::shared_ptr<TTexture>& texture) { texture_ = texture; }

void TSprite::Draw(const TDrawParams& parent, int32_t depth) {
  if (!visible_) return;
  const TDrawParams combined = TDrawParams::Combine(params, parent);
  // Children are taken by index and held while they draw: a draw may change
  // the list without invalidating the walk.
  size_t i = 0;
  if (depth != 0) {
    // The list is sorted by layer, so negative layers form a prefix. The index i carries on into
    // the second loop and picks up the rest.
    for (; i < children_.size() && children_[i]->layer_ < 0; ++i) {
      const std::shared_ptr<TSprite> child = children_[i];
      child->Draw(combined, ChildDepth(depth));
    }
  }
  if (texture_) texture_->Draw(combined);
  if (depth != 0) {
    for (; i < children_.size(); ++i) {
      const std::shared_ptr<TSprite> child = children_[i];
      child->Draw(combined, ChildDepth(depth));
    }
  }
}

TPixelRect& TSprite::GetBounds(TPixelRect& out, const TDrawParams& parent, int32_t depth) {
  const TDrawParams combined = TDrawParams::Combine(params, parent);
  out = TPixelRect(kEmptyBound, kEmptyBound, -kEmptyBound, -kEmptyBound);
  if (texture_) {
    float w, h;
    if (combined.flags & TDrawParams::kUseSource) {
      w = float(combined.source.right - combined.source.left);
      h = float(combined.source.bottom - combined.source.top);
    } else {
      w = float(texture_->GetWidth());
      h = float(texture_->GetHeight());
    }
    // The origin comes from the sprite's own params, not the combined ones. Without one, the
    // texture is centred: a 64 x 32 texture gets corners (-32, -16) to (32, 16) before the
    // transform.
    const TVec2 o = (params.flags & TDrawParams::kUseOrigin) ? TVec2(-params.origin.x, -params.origin.y)
                                                             : TVec2(-w * 0.5f, -h * 0.5f);
    const TVec2 corners[4] = {o, TVec2(o.x + w, o.y), TVec2(o.x, o.y + h), TVec2(o.x + w, o.y + h)};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int k = 0; k < 4; ++k) {
      const TVec2 p = corners[k] * combined.transform;
      // The first corner seeds the extremes, and later corners widen them.
      minX = k ? std::min(minX, p.x) : p.x, maxX = k ? std::max(maxX, p.x) : p.x;
      minY = k ? std::min(minY, p.y) : p.y, maxY = k ? std::max(maxY, p.y) : p.y;
    }
    out = TPixelRect(Truncate(minX), Truncate(minY), Truncate(maxX), Truncate(maxY));
  }
  if (depth != 0) {
    for (size_t i = 0; i < children_.size(); ++i) {
      const std::shared_ptr<TSprite> child = children_[i];
      TPixelRect r;
      child->GetBounds(r, combined, ChildDepth(depth));
      out = TPixelRect(std::min(out.left, r.left), std::min(out.top, r.top), std::max(out.right, r.right),
                       std::max(out.bottom, r.bottom));
    }
  }
  return out;
}

bool TSprite::HitTest(const TPixelPoint& point, const TDrawParams& parent, int32_t threshold, int32_t depth) {
  // A sprite without a texture is tested only when the hittestchildren setting is on.
  if (!texture_ && !GetSettingFlag("hittestchildren")) return false;
  if (!visible_) return false;
  TPixelRect bounds;
  GetBounds(bounds, parent, depth);
  // Right and bottom are exclusive.
  if (point.x < bounds.left || point.x >= bounds.right || point.y < bounds.top || point.y >= bounds.bottom) {
    return false;
  }
  if (threshold < 0) return true;

  TRenderer* renderer = PeekRenderer();
  if (!renderer) return false;
  // The target is created on first use, on the first hit test that needs pixels.
  if (!gHitTarget) gHitTarget = TTexture::CreateRenderTarget(4, 4, true);
  if (!gHitTarget) return false;
  // Held here: a draw below may destroy the last other sprite.
  const std::shared_ptr<TTexture> target = gHitTarget;
  // Kind 4 keeps the drawn alpha, which is what is tested.
  if (!renderer->BeginRenderTarget(target, 4)) return false;
  // Only pixel (1, 1) is cleared, because it is the only pixel read back.
  renderer->FillRectangle(TPixelRect(1, 1, 2, 2), TRgbaColor(0, 0, 0, 0));
  if (renderer->Begin2d()) {
    TDrawParams shifted = parent;
    // This moves the point onto pixel (1, 1). For example, point (100, 50) shifts the translation
    // by (-99, -49).
    shifted.transform.row[2].x -= float(point.x - 1);
    shifted.transform.row[2].y -= float(point.y - 1);
    Draw(shifted, depth);
    renderer->End2d();
  }
  renderer->EndRenderTarget();

  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!target->Lock(pixels, pitch) || !pixels) return false;
  // In 16-bit mode a threshold above 240 is rounded down to a multiple of 16, so 250 becomes 240.
  if (std::atoi(renderer->GetOption("16bitmode").c_str()) != 0 && threshold > 240) threshold &= ~0xF;
  // This reads row 1, column 1, with pitch counted in 32-bit pixels. Alpha is the top byte.
  const uint32_t alpha = pixels[pitch + 1] >> 24;
  target->Unlock();
  return int32_t(alpha) >= threshold;
}
