// A caller-owned vertex array with its format, and the sprite quad builder.
#pragma once

#include <cstdint>

#include "core/base/colour.h"
#include "core/base/vec.h"
#include "core/base/xform.h"

// The three 32-byte layouts of the drawing device (format codes 1 and 2 share one).
struct TVertex {  // code 0: lit by the device
  float x, y, z, nx, ny, nz, u, v;
};
struct TLVertex {  // codes 1 and 2: coloured
  float x, y, z;
  float reserved;
  uint32_t diffuse, specular;  // 0xAARRGGBB
  float u, v;
};
struct TTLVertex {  // code 3: screen coordinates
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};
static_assert(sizeof(TVertex) == 32 && sizeof(TLVertex) == 32 && sizeof(TTLVertex) == 32);

class TVertexSet {
 public:
  TVertexSet() = default;

  // Each names the array (not owned) and replaces the previous record.
  void InitFormat0(float* vertices, uint32_t count) { Init(0, vertices, count); }
  void InitFormat1(float* vertices, uint32_t count) { Init(1, vertices, count); }
  void InitFormat2(float* vertices, uint32_t count) { Init(2, vertices, count); }
  void InitFormat3(float* vertices, uint32_t count) { Init(3, vertices, count); }
  void SetCount(uint32_t count) { count_ = count; }
  // Forgets the array; never frees it.
  void Free() { Init(0, nullptr, 0); }

  int32_t GetFormat() const { return format_; }
  const void* GetVertices() const { return vertices_; }
  uint32_t GetCount() const { return count_; }

 private:
  void Init(int32_t format, float* vertices, uint32_t count) {
    format_ = format;
    vertices_ = vertices;
    count_ = count;
  }

  int32_t format_ = 0;
  float* vertices_ = nullptr;
  uint32_t count_ = 0;
};

// Fills four format-2 vertices of a quad drawn as a triangle fan. The corners
// are transformed in place; uv is (uMin, vMin, uMax, vMax).
void BuildSpriteQuad(TVec2 offset, TLVertex out[4], TVec2 corners[4], const float uv[4],
                     const TXform3x3& transform, float alpha, const TRgbaColor& colour);
