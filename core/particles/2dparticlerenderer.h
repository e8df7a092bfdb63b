#pragma once
// Draws every live particle as a textured, coloured quad, scaled and turned
// by its attributes, optionally showing one frame of an animated texture.
// All 2-D particle renderers share one vertex array and one index pattern
// that only grow, so a system costs one draw call per frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/graphics/vertexset.h"
#include "core/particles/particlerenderer.h"

class T2dParticleRenderer : public TParticleRenderer {
 public:
  // Particles one draw can hold: the 16-bit index pattern reaches 65536
  // vertices, covering twice this many quads of four.
  static constexpr int32_t kMaxParticles = 8192;
  static constexpr int32_t kAttributeCount = 10;

  T2dParticleRenderer();
  ~T2dParticleRenderer() override;

  void Render(const TVec3& position, float alpha, const TParticleList& live, int32_t capacity) override;
  void SetTexture(const std::shared_ptr<TTexture>& texture) override;
  void SetOption(const char* name, const float values[4]) override;
  const float* GetAttributeDefaults() const override { return defaults_; }
  int32_t GetAttributeCount() const override { return kAttributeCount; }
  const char* GetAttributeScript() const override;

  int32_t GetBlendMode() const { return blendMode_; }
  TVec2 GetQuadSize() const { return quadSize_; }
  bool HasBrokenIndexedVertices() const { return brokenIndexedVertices_; }

  // The arrays shared by all 2-D particle renderers, for tests.
  static const std::vector<TLVertex>& SharedVertices();
  static const std::vector<uint16_t>& SharedIndices();

 private:
  void EnsureCapacity(int32_t capacity);

  int32_t blendMode_ = 0;
  TVec2 quadSize_{1, 1};
  float defaults_[kAttributeCount] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
  std::shared_ptr<TTexture> texture_;
  bool brokenIndexedVertices_ = false;
};
