/*
 * Answers hit tests for one watched scene picture. Init builds two things for it: a list of the
 * pictures that may lie over it, and a one-byte-per-pixel alpha mask of its image. PictAt tries
 * those covering pictures first and then the mask. Both are built only in Init, so later changes
 * to the set or the image are not seen until Init runs again.
 */
#include "game/play/picturedetectors.h"

#include <algorithm>

#include "game/pictures/pictsmall.h"

namespace {

bool Touches(const TPixelRect& q, const TPixelRect& t) {
  // The comparisons are inclusive, so rectangles that only share an edge count as touching.
  return q.right >= t.left && q.bottom >= t.top && t.right >= q.left && t.bottom >= q.top;
}

}  // namespace

void SpecPictDetector_t::Init(PictSmall_t* target, const std::vector<PictSmall_t*>& picts) {
  covering_.clear();
  mask_.clear();
  maskWidth_ = maskHeight_ = 0;
  target_ = nullptr;
  if (!target) return;
  // Walking backwards visits the pictures later in the list than the target and stops at the
  // target itself.
  auto it = picts.rbegin();
  for (; it != picts.rend() && *it != target; ++it) {
    PictSmall_t* q = *it;
    if (!q || q->screen != target->screen || !Touches(q->screenRect, target->screenRect)) continue;
    // A coverer must be selectable and either visible or not of the watched kind, so hidden
    // pictures of the same kind are left out.
    if (q->canSelect && (q->visible || !Matches(*q))) covering_.push_back(q);
  }
  // Reaching the end means the target was not in the list. The collected pictures are dropped and
  // target_ stays null.
  if (it == picts.rend()) {
    covering_.clear();
    return;
  }
  target_ = target;
  const AtlasImage_t& image = target->image;
  if (!image.IsValid()) return;
  const int32_t w = image.GetWidth(), h = image.GetHeight();
  if (w <= 0 || h <= 0) return;
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!image.LockPixels(pixels, pitch)) return;
  if (pixels && pitch >= w) {
    mask_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        mask_[static_cast<size_t>(y) * w + x] = (pixels[static_cast<size_t>(y) * pitch + x] >> 24) != 0 ? 1 : 0;
    maskWidth_ = w;
    maskHeight_ = h;
  }
  image.UnlockPixels();
}

PictSmall_t* SpecPictDetector_t::PictAt(int32_t x, int32_t y, int32_t screen) const {
  if (!target_) return nullptr;
  // A hidden quest picture cannot be hit.
  if (!target_->visible && target_->questPict) return nullptr;
  if (target_->screen != screen || !target_->screenRect.Contains({x, y})) return nullptr;
  for (PictSmall_t* q : covering_)
    if (q->visible && q->screen == screen && q->HitTest(x, y)) return q;
  if (mask_.empty()) return nullptr;
  // The mask has the image's own size; on a scaled set the screen offset is
  // mapped back into it, and a point outside it hits nothing.
  const TPixelRect& r = target_->screenRect;
  const int32_t sw = r.right - r.left, sh = r.bottom - r.top;
  int64_t mx = x - r.left, my = y - r.top;
  // For example, a mask 200 wide drawn 100 wide maps offset 30 to 60. The 64-bit values keep the
  // product from overflowing.
  if (sw > 0 && sw != maskWidth_) mx = mx * maskWidth_ / sw;
  if (sh > 0 && sh != maskHeight_) my = my * maskHeight_ / sh;
  if (mx < 0 || my < 0 || mx >= maskWidth_ || my >= maskHeight_) return nullptr;
  return mask_[static_cast<size_t>(my) * maskWidth_ + static_cast<size_t>(mx)] == 1 ? target_ : nullptr;
}

bool PortalDetector_t::Matches(const PictSmall_t& pict) const { return pict.portalPict; }

bool QuestDetector_t::Matches(const PictSmall_t& pict) const { return pict.questPict; }

void QuestDetector_t::Release() {
  if (PictSmall_t* target = GetTarget()) target->questPict = false;
}
