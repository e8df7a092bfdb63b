/*
 * Fills four coloured vertices of a sprite quad. Corners are transformed in place, then offset,
 * and one diffuse value packs the alpha and colour bytes. Corner order selects uv: 0 takes (uMin,
 * vMin), 1 (uMax, vMin), 2 (uMax, vMax) and 3 (uMin, vMax).
 */
#include "core/graphics/vertexset.h"

#include <cstring>

#include "core/base/colour.h"

void BuildSpriteQuad(TVec2 offset, TLVertex out[4], TVec2 corners[4], const float uv[4],
                     const TXform3x3& transform, float alpha, const TRgbaColor& colour) {
  std::memset(out, 0, sizeof(TLVertex) * 4);
  const uint32_t a = ChannelByte(alpha);
  const uint32_t diffuse = a << 24 | ChannelByte(colour.r) << 16 | ChannelByte(colour.g) << 8 |
                           ChannelByte(colour.b);
  static const int kCornerU[4] = {0, 1, 1, 0};
  static const int kCornerV[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    corners[i] = corners[i] * transform;
    out[i].x = corners[i].x + offset.x;
    out[i].y = corners[i].y + offset.y;
    out[i].z = 0.1f;
    out[i].reserved = 0.5f;
    out[i].diffuse = diffuse;
    out[i].specular = 0xFF000000u;
    out[i].u = kCornerU[i] ? uv[2] : uv[0];
    out[i].v = kCornerV[i] ? uv[3] : uv[1];
  }
}
