/*
 * Turns a texture into the surface, size and flags drawing needs through one replaceable resolver;
 * the default reads the texture's data and leaves the info empty when it has none.
 */
#include "core/graphics/renderertexture.h"

#include "core/graphics/texture.h"

namespace {

TTextureSurfaceInfo FromTextureData(const TTexture& texture) {
  TTextureSurfaceInfo info;
  const TTextureData* data = texture.GetData();
  if (!data) return info;
  info.surface = data->GetSurface();
  info.width = texture.GetWidth();
  info.height = texture.GetHeight();
  info.flags = data->flags;
  info.hasAlpha = (data->flags & kTextureAlpha) != 0;
  return info;
}

TTextureSurfaceResolver gResolver = &FromTextureData;

}  // namespace

void SetTextureSurfaceResolver(TTextureSurfaceResolver resolver) {
  // A null resolver restores the default, so gResolver is never null.
  gResolver = resolver ? resolver : &FromTextureData;
}

TTextureSurfaceInfo GetTextureSurfaceInfo(const TTexture* texture) {
  if (!texture) return {};
  return gResolver(*texture);
}
