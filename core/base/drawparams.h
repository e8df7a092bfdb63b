#pragma once

#include <cstdint>

#include "core/base/colour.h"
#include "core/base/rect.h"
#include "core/base/vec.h"
#include "core/base/xform.h"

// How one texture or sprite is drawn, and how a child's drawing combines
// with its parent's.
struct TDrawParams {
  enum : int32_t { kMirrorX = 1, kMirrorY = 2, kUseSource = 4, kUseOrigin = 8 };
  // Blend mode value that takes the parent's mode in a combination.
  static constexpr int32_t kInheritBlend = -1;

  TXform3x3 transform;  // third row holds the position
  TVec2 origin;
  TRgbaColor colour{1, 1, 1, 1};
  float alpha = 1;
  TPixelRect source;
  int32_t flags = 0;
  int32_t blendMode = kInheritBlend;

  TDrawParams() = default;
  TDrawParams(const TVec2& position, float alpha_, float scale, int32_t flags_);

  // The child's transform applies first; the parent's mirroring toggles
  // the child's.
  static TDrawParams Combine(const TDrawParams& child, const TDrawParams& parent);
};
