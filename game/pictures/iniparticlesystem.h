#pragma once
// A small self-contained particle emitter configured from one section of an
// ini file: particles simulated in a fixed array and drawn one lit textured
// quad at a time. Times are in hundredths of a second unless named otherwise.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/colour.h"
#include "core/base/vec.h"

class IniFile_t;
class TTexture;

// The fixed random table shared by every ini particle system: 65536 values in
// 0..32767, the same in every run, read through a wrapping 16-bit cursor.
int32_t TableRandomDraw();
// a + (b - a) / 32767 x draw.
float TableRandomFloat(float a, float b);
int32_t TableRandomValue(uint16_t index);
uint16_t GetTableRandomCursor();
void SetTableRandomCursor(uint16_t cursor);
// The counter that picks texture rectangles in turn, shared by all systems.
void SetIniParticleRectCounter(int32_t value);

struct IniParticleRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const IniParticleRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct IniParticleInfo {
  std::shared_ptr<TTexture> texture;
  int32_t emission = 50;  // particles per second
  int32_t lifetime = -1;  // -1: endless
  int32_t particleLifeMin = 100, particleLifeMax = 300;
  float direction = 3.1415927f, spread = 3.1415927f;
  bool relative = false;  // read, but has no effect
  float speedMin = 1, speedMax = 1;
  float gravityMin = 0, gravityMax = 0;
  float radialAccelMin = 0, radialAccelMax = 0;
  float tangentialAccelMin = 0, tangentialAccelMax = 0;
  float sizeStart = 1, sizeEnd = 1, sizeVar = 0.5f;
  float spinStart = 0, spinEnd = 0, spinVar = 0;
  TRgbaColor colorStart{0, 0, 0, 0};
  TRgbaColor colorEnd{0, 0, 0, 0};
  float colorVar = 0.5f, alphaVar = 0.5f;
  int32_t blendMode = 0;  // 2 additive, else 0
  std::vector<IniParticleRect> textureRects;
  bool randomRect = true;  // else in turn
};

struct IniParticle {
  TVec2 location;
  TVec2 velocity;  // pixels per hundredth of a second
  float gravity = 0, radialAccel = 0, tangentialAccel = 0;
  float spin = 0, spinDelta = 0;
  float size = 0, sizeDelta = 0;
  TRgbaColor color;
  TRgbaColor colorDelta;  // per second
  float age = 0;
  int32_t terminalAge = 0;
  IniParticleRect rect;
};

class IniParticleSystem_t {
 public:
  static constexpr int32_t kMaxParticles = 500;

  IniParticleSystem_t(const IniFile_t& ini, const char* section, const std::shared_ptr<TTexture>& texture);
  ~IniParticleSystem_t();
  IniParticleSystem_t(const IniParticleSystem_t&) = delete;
  IniParticleSystem_t& operator=(const IniParticleSystem_t&) = delete;

  // False when the ini file has no such section; the texture is then not kept.
  bool Load(const IniFile_t& ini, const char* section, const std::shared_ptr<TTexture>& texture);
  void FireAt(float x, float y);
  void Update(int32_t ms);
  void Emit(int32_t ms);
  void MoveParticles(int32_t ms);
  // Only inside a 2-D drawing block.
  void Render(TVec2 offset);

  const std::string& GetName() const { return name_; }
  const IniParticleInfo& Info() const { return info_; }
  bool IsStopped() const { return stopped_; }
  float GetAge() const { return age_; }
  float GetEmissionResidue() const { return residue_; }
  int32_t GetSourceAreaType() const { return sourceAreaType_; }
  TVec2 GetSourceAreaSize() const { return sourceAreaSize_; }
  TVec2 GetLocation() const { return location_; }
  int32_t GetParticleCount() const { return count_; }
  const IniParticle& GetParticle(int32_t index) const { return particles_[index]; }
  // For tests and callers that move a live particle.
  IniParticle& Particle(int32_t index) { return particles_[index]; }

 private:
  void EmitOne();

  std::string name_;
  IniParticleInfo info_;
  bool stopped_ = true;
  int32_t sourceAreaType_ = 0;  // 0 jitter, 1 rectangle, 2 ellipse
  TVec2 sourceAreaSize_;
  float age_ = -1;
  float residue_ = 0;
  TVec2 previousLocation_, location_;
  int32_t count_ = 0;
  IniParticle particles_[kMaxParticles];
};
