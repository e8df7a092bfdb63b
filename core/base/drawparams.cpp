/*
 * Builds draw parameters from a position, alpha, scale and flags, and combines a child's
 * parameters with its parent's.
 */
#include "core/base/drawparams.h"

TDrawParams::TDrawParams(const TVec2& position, float alpha_, float scale, int32_t flags_)
    : alpha(alpha_), flags(flags_) {
  if (scale != 1.0f) transform.Scale(scale);
  transform.row[2] = {position.x, position.y, 1};
}

TDrawParams TDrawParams::Combine(const TDrawParams& child, const TDrawParams& parent) {
  TDrawParams r = child;
  r.transform = child.transform * parent.transform;
  r.alpha = child.alpha * parent.alpha;
  // Mirroring toggles, so a mirrored child under a mirrored parent ends up unmirrored; the
  // parent's other flags are ignored.
  r.flags = child.flags ^ (parent.flags & (kMirrorX | kMirrorY));
  if (child.blendMode == kInheritBlend) r.blendMode = parent.blendMode;
  return r;
}
