// What drawing needs of a texture: its device surface, size and flags, read
// from the texture's data. The renderer and the display handler only ever see
// textures through this.
#pragma once

#include <cstdint>

#include "backend/gfxdevice.h"

class TTexture;

constexpr uint32_t kTextureFlagSimple = 0x10;  // a plain lockable surface, never drawn or targeted

struct TTextureSurfaceInfo {
  GfxSurfacePtr surface;  // null when the texture has no surface (not loaded, released)
  int32_t width = 0;      // the picture's size; the surface may be larger
  int32_t height = 0;
  uint32_t flags = 0;     // texture-data flags
  bool hasAlpha = false;  // the texture keeps an alpha channel
};

using TTextureSurfaceResolver = TTextureSurfaceInfo (*)(const TTexture& texture);

// Replaces how textures are read (null: from their texture data again).
void SetTextureSurfaceResolver(TTextureSurfaceResolver resolver);
// Empty for a null texture or one without data.
TTextureSurfaceInfo GetTextureSurfaceInfo(const TTexture* texture);
