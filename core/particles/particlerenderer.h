#pragma once
// How a particle system draws its particles. A renderer also declares the
// per-particle attributes it reads: their defaults, copied into every new
// particle, and the script that allocates them as the first members.

#include <cstdint>
#include <memory>

#include "core/base/vec.h"
#include "core/particles/particlecollection.h"

class TTexture;

class TParticleRenderer {
 public:
  TParticleRenderer() = default;
  TParticleRenderer(const TParticleRenderer&) = delete;
  TParticleRenderer& operator=(const TParticleRenderer&) = delete;
  virtual ~TParticleRenderer() = default;

  virtual void Render(const TVec3& position, float alpha, const TParticleList& live, int32_t capacity) = 0;
  virtual void SetTexture(const std::shared_ptr<TTexture>& texture) = 0;
  // Options the renderer does not know are ignored.
  virtual void SetOption(const char* name, const float values[4]) = 0;
  virtual const float* GetAttributeDefaults() const = 0;
  virtual int32_t GetAttributeCount() const = 0;
  virtual const char* GetAttributeScript() const = 0;
};
