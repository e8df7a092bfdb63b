/*
 * Builds and draws a single textured quad for the 2-D renderer. BuildTexturedQuad fills four
 * vertices, and DrawTexturedQuad binds the texture and sends them as one triangle strip.
 */
#include "game/pictures/texturequad.h"

#include <algorithm>
#include <cstring>

#include "backend/gfxdevice.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/graphics/vertexset.h"

namespace {

uint32_t WhiteWithAlpha(float alpha) {
  const float a = std::clamp(alpha, 0.0f, 1.0f);
  // Alpha is clamped to 0..1 and rounded into the top byte. Example: 0.5 gives 128, so the colour
  // is 0x80FFFFFF.
  return static_cast<uint32_t>(a * 255.0f + 0.5f) << 24 | 0x00FFFFFFu;
}

}  // namespace

std::shared_ptr<TTexture> GetTextureByName(const TSharedString& name) { return TTexture::Get(name, 0); }

void BuildTexturedQuad(TLVertex out[4], const TTexture& texture, const TVec3 positions[4], const TVec2 texCoords[4],
                       const TXform3x3& world, float alpha) {
  std::memset(out, 0, sizeof(TLVertex) * 4);
  // Coordinates of the picture, scaled to the surface that holds it.
  const TTextureData* data = texture.GetData();
  float su = 1, sv = 1;
  // Example: an image 100 wide in a surface 128 wide turns u 1 into 0.78125. Without texture data,
  // or with a zero surface size, the coordinates pass through unchanged.
  if (data && data->surfaceWidth > 0 && data->surfaceHeight > 0) {
    su = static_cast<float>(data->imageWidth) / static_cast<float>(data->surfaceWidth);
    sv = static_cast<float>(data->imageHeight) / static_cast<float>(data->surfaceHeight);
  }
  const uint32_t diffuse = WhiteWithAlpha(alpha);
  for (int i = 0; i < 4; ++i) {
    // Only x and y go through the world transform; z is copied as is.
    const TVec2 p = TVec2(positions[i].x, positions[i].y) * world;
    out[i].x = p.x;
    out[i].y = p.y;
    out[i].z = positions[i].z;
    out[i].reserved = 0.5f;
    out[i].diffuse = diffuse;
    out[i].specular = 0xFF000000u;
    out[i].u = texCoords[i].x * su;
    out[i].v = texCoords[i].y * sv;
  }
}

void DrawTexturedQuad(const std::shared_ptr<TTexture>& texture, const TVec3 positions[4], const TVec2 texCoords[4],
                      const TXform3x3& world, float alpha, int32_t /*flag*/) {
  TRenderer* renderer = PeekRenderer();
  // Outside 2-D drawing nothing is drawn, and flag is ignored.
  if (!texture || !renderer || !renderer->IsIn2d()) return;
  TLVertex vertices[4];
  BuildTexturedQuad(vertices, *texture, positions, texCoords, world, alpha);
  renderer->SetRenderTexture(texture);
  TVertexSet set;
  set.InitFormat2(reinterpret_cast<float*>(vertices), 4);
  renderer->DrawVertices(GfxPrim::TriangleStrip, set);
}
