#pragma once
// The one growable batch of particle quads the whole process shares: quads
// are gathered here and drawn in one indexed call per particle type.

#include <cstdint>
#include <vector>

#include "core/graphics/vertexset.h"

class FernworkBuffer {
 public:
  FernworkBuffer();

  // The four vertices of the next quad (zeroed when new); grows by a
  // quarter when full.
  TLVertex* NextQuad();
  int32_t GetQuadCount() const { return count_; }
  int32_t GetCapacity() const { return capacity_; }
  TLVertex* GetVertices() { return vertices_.data(); }
  const uint16_t* GetIndices() const { return indices_.data(); }
  void Clear() { count_ = 0; }

 private:
  void Grow(int32_t capacity);

  int32_t count_ = 0;
  int32_t capacity_ = 0;
  std::vector<TLVertex> vertices_;
  std::vector<uint16_t> indices_;
};

FernworkBuffer& GetFernworkBuffer();
