#include "backend/fxlib/fxemitter.h"

#include <algorithm>
#include <cmath>

#include "backend/angles.h"

namespace fxlib {

namespace {

// No single update emits more than this per type: a huge time step after a
// stall must not flood memory. Live particles are capped per type and per
// emitter, so that an effect file asking for the most of everything still
// costs a bounded amount of memory and drawing each frame.
constexpr int kMaxEmitPerUpdate = 2000;
constexpr std::size_t kMaxLivePerType = 2000;
constexpr std::size_t kMaxLivePerEmitter = 8000;
// The pixels an emitter's live particles may cover together, at their
// largest: two screens of 1024x768. Big particles drawn additively cost a
// frame by the pixel, so a file of huge, long-lived particles would
// otherwise take seconds a frame. The demo's busiest effect covers some
// 80,000 pixels.
constexpr double kMaxFillPerEmitter = 2.0 * 1024 * 768;

// The pixels one particle of the type covers at its largest.
double DrawnArea(const ParticleTypeDesc& d) {
  const double size = std::max(d.sizeStart, d.sizeEnd);
  return static_cast<double>(d.frameWidth) * size * static_cast<double>(d.frameHeight) * size;
}

uint32_t Fnv1a(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h ? h : 1;
}

uint32_t LerpColor(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    const float c = std::clamp(ca + (cb - ca) * t, 0.0f, 255.0f);
    out |= static_cast<uint32_t>(std::lround(c)) << shift;
  }
  return out;
}

}  // namespace

Emitter::Emitter(const EmitterDesc& desc) : desc_(desc), x_(desc.x), y_(desc.y) {
  seed_ = random_ = Fnv1a(desc.name);
  for (const LayerDesc& layerDesc : desc_.layers) {
    Layer layer;
    for (const ParticleTypeDesc& typeDesc : layerDesc.types) {
      ParticleType type;
      type.desc = typeDesc;
      layer.types.push_back(std::move(type));
    }
    layers_.push_back(std::move(layer));
  }
  // Texture records point at the names held by this emitter's own copy.
  for (Layer& layer : layers_)
    for (ParticleType& type : layer.types)
      for (const std::string& file : type.desc.textures) {
        MAGIC_TEXTURE t;
        t.file = file.c_str();
        t.frame_width = t.atlas_width = type.desc.frameWidth;
        t.frame_height = t.atlas_height = type.desc.frameHeight;
        type.textures.push_back(t);
      }
}

Emitter::Emitter(const Emitter& other)
    : interpolation(other.interpolation),
      loopMode(other.loopMode),
      positionMode(other.positionMode),
      interrupted(other.interrupted),
      desc_(other.desc_),
      layers_(other.layers_),
      x_(other.x_),
      y_(other.y_),
      time_(other.time_),
      running_(other.running_),
      seed_(other.seed_),
      random_(other.random_) {
  // The copied records still point at the source's names.
  for (std::size_t l = 0; l < layers_.size(); ++l)
    for (std::size_t t = 0; t < layers_[l].types.size(); ++t) {
      ParticleType& type = layers_[l].types[t];
      for (std::size_t i = 0; i < type.textures.size(); ++i) type.textures[i].file = type.desc.textures[i].c_str();
    }
}

float Emitter::Random() {
  // xorshift32: small, fast and the same on every machine.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return static_cast<float>(random_ >> 8) / 16777216.0f;
}

void Emitter::SetPosition(float x, float y) {
  if (positionMode) {
    const float dx = x - x_, dy = y - y_;
    for (Layer& layer : layers_)
      for (ParticleType& type : layer.types)
        for (LiveParticle& p : type.live) {
          p.record.x += dx;
          p.record.y += dy;
        }
  }
  x_ = x;
  y_ = y;
}

void Emitter::Rewind() {
  time_ = 0;
  running_ = true;
  interrupted = false;
  random_ = seed_;
  for (Layer& layer : layers_)
    for (ParticleType& type : layer.types) {
      type.live.clear();
      type.pending = 0;
    }
}

void Emitter::Stop() {
  running_ = false;
  for (Layer& layer : layers_)
    for (ParticleType& type : layer.types) {
      type.live.clear();
      type.pending = 0;
    }
}

void Emitter::Emit(ParticleType& type, float seconds, std::size_t& emitterLive, double& emitterFill) {
  const ParticleTypeDesc& d = type.desc;
  type.pending += d.rate * seconds;
  const float owed = std::floor(type.pending);
  type.pending -= owed;
  const int count = owed < kMaxEmitPerUpdate ? static_cast<int>(owed) : kMaxEmitPerUpdate;
  const double area = DrawnArea(d);
  for (int i = 0; i < count && type.live.size() < kMaxLivePerType && emitterLive < kMaxLivePerEmitter &&
                  emitterFill + area <= kMaxFillPerEmitter;
       ++i, ++emitterLive, emitterFill += area) {
    LiveParticle p;
    const float angle = (d.direction + (Random() - 0.5f) * d.spread) * kPi / 180.0f;
    const float speed = d.speed + (Random() * 2 - 1) * d.speedVar;
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;
    p.life = d.lifeMin + (d.lifeMax - d.lifeMin) * Random();
    p.record.x = x_;
    p.record.y = y_;
    p.record.size = d.sizeStart;
    p.record.color = d.colorStart;
    type.live.push_back(p);
  }
}

bool Emitter::Update(double ms) {
  if (!running_) return false;
  const float dt = static_cast<float>(std::clamp(ms, 0.0, 10000.0) / 1000.0);
  const bool loops = loopMode != 0 && desc_.loop;
  const bool emitting = !interrupted && (loops || time_ < desc_.duration);
  bool anyLive = false;
  std::size_t live = 0;
  double fill = 0;
  for (const Layer& layer : layers_)
    for (const ParticleType& type : layer.types) {
      live += type.live.size();
      fill += static_cast<double>(type.live.size()) * DrawnArea(type.desc);
    }
  for (Layer& layer : layers_)
    for (ParticleType& type : layer.types) {
      const ParticleTypeDesc& d = type.desc;
      for (LiveParticle& p : type.live) {
        p.age += dt;
        p.vy += d.gravity * dt;
        p.record.x += p.vx * dt;
        p.record.y += p.vy * dt;
        p.record.angle += d.spin * dt;
        const float t = std::min(1.0f, p.age / p.life);
        p.record.size = d.sizeStart + (d.sizeEnd - d.sizeStart) * t;
        p.record.color = LerpColor(d.colorStart, d.colorEnd, t);
        const int frames = static_cast<int>(type.textures.size());
        p.record.frame = frames > 1 ? std::min(frames - 1, static_cast<int>(t * static_cast<float>(frames))) : 0;
      }
      const std::size_t before = type.live.size();
      type.live.erase(std::remove_if(type.live.begin(), type.live.end(),
                                     [](const LiveParticle& p) { return p.age >= p.life; }),
                      type.live.end());
      live -= before - type.live.size();
      fill -= static_cast<double>(before - type.live.size()) * DrawnArea(d);
      if (emitting) Emit(type, loops ? dt : std::min(dt, desc_.duration - time_), live, fill);
      anyLive = anyLive || !type.live.empty();
    }
  time_ += dt;
  if (loops && time_ >= desc_.duration) time_ = std::fmod(time_, desc_.duration);
  const bool cycleOver = interrupted || (!loops && time_ >= desc_.duration);
  if (cycleOver && !anyLive) {
    running_ = false;
    return false;
  }
  return true;
}

}  // namespace fxlib
