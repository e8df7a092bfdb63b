#pragma once
// A loaded emitter: its description, its live particles per layer and type,
// and the play state the library's calls change.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "backend/fxlib/fxeffect.h"
#include "backend/fxlib/magicapi.h"

namespace fxlib {

struct LiveParticle {
  MAGIC_PARTICLE record;
  float vx = 0, vy = 0;
  float age = 0, life = 1;
};

struct ParticleType {
  ParticleTypeDesc desc;
  std::vector<MAGIC_TEXTURE> textures;  // file names point into desc.textures
  int32_t textureId = 0;
  float pending = 0;                    // fractional particles owed to the emission
  std::vector<LiveParticle> live;
  std::vector<MAGIC_PARTICLE> records;  // handed out while the type is locked
};

struct Layer {
  std::vector<ParticleType> types;
};

class Emitter {
 public:
  explicit Emitter(const EmitterDesc& desc);
  // The copy keeps the name, the state and the texture ids.
  Emitter(const Emitter& other);

  const std::string& Name() const { return desc_.name; }
  const EmitterDesc& Desc() const { return desc_; }
  std::vector<Layer>& Layers() { return layers_; }

  bool interpolation = true;
  int32_t loopMode = 1;
  bool positionMode = false;
  bool interrupted = false;

  float X() const { return x_; }
  float Y() const { return y_; }
  void SetPosition(float x, float y);
  // Advances by ms; false once the emitter has ended.
  bool Update(double ms);
  void Rewind();
  void Stop();
  bool InInterval() const { return running_; }
  bool IsInterval1() const { return desc_.interval1; }

 private:
  // Emits what the time owes, counting up the emitter's live particles and
  // the pixels they cover at their largest.
  void Emit(ParticleType& type, float seconds, std::size_t& emitterLive, double& emitterFill);
  float Random();

  EmitterDesc desc_;
  std::vector<Layer> layers_;
  float x_ = 0, y_ = 0;
  float time_ = 0;
  bool running_ = false;
  uint32_t seed_ = 0, random_ = 0;
};

}  // namespace fxlib
