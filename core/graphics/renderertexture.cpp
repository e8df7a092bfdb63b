#include "core/graphics/renderertexture.h"

namespace {
TTextureSurfaceResolver gResolver = nullptr;
}

void SetTextureSurfaceResolver(TTextureSurfaceResolver resolver) { gResolver = resolver; }

TTextureSurfaceInfo GetTextureSurfaceInfo(const TTexture* texture) {
  if (!texture || !gResolver) return {};
  return gResolver(*texture);
}
