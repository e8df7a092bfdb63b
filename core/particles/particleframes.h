#pragma once
// What the 2-D particle renderer needs of an animated texture: its frames'
// rectangles in the picture and their registration points.

#include <cstdint>

#include "core/base/rect.h"

class TTexture;

struct TParticleFrames {
  const TTexture* texture = nullptr;  // null: not an animated texture

  int32_t Count() const;
  // The all-zero rectangle for a frame out of range.
  TPixelRect Rect(int32_t frame) const;
  // (0, 0) for a frame out of range.
  TPixelPoint Registration(int32_t frame) const;
};

// The frames of the texture when it is an animated texture.
TParticleFrames GetParticleFrames(const TTexture* texture);
