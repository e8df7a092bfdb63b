#pragma once
// The node classes of particle programs. A class's id is the descriptor
// whose factory is its creator, the entry that the particle system's op
// table holds under the node's script name.

#include <cstdint>

#include "core/base/vec.h"
#include "core/particles/particlefunction.h"

#define QX_PARTICLE_NODE(Name)                                                               \
 public:                                                                                     \
  static TClassId ClassId();                                                                 \
  static TParticleFunction* Create();                                                        \
  const char* GetClassName() const override { return #Name; }                                \
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }         \
  int ResultWidth(int nargs, const uint8_t* widths) const override;                          \
  bool Evaluate(TParticleView& particle, TParticleContext& context) override;

// value, base, size: writes the value into the particle from float `base` on.
class FAssign : public TParticleFunction { QX_PARTICLE_NODE(FAssign) };
// a < b and a <= b as 1 or 0.
class FLt : public TParticleFunction { QX_PARTICLE_NODE(FLt) };
class FLe : public TParticleFunction { QX_PARTICLE_NODE(FLe) };
// Componentwise over the first operand's width.
class FAdd : public TParticleFunction { QX_PARTICLE_NODE(FAdd) };
class FSub : public TParticleFunction { QX_PARTICLE_NODE(FSub) };
// Vector by scalar.
class FMul : public TParticleFunction { QX_PARTICLE_NODE(FMul) };
class FDiv : public TParticleFunction { QX_PARTICLE_NODE(FDiv) };
class FUnm : public TParticleFunction { QX_PARTICLE_NODE(FUnm) };
// Component k (from 1) of a value.
class FVIndex : public TParticleFunction { QX_PARTICLE_NODE(FVIndex) };
// Component k (from 1) of a member, or of a custom function's result.
class FIndex : public TParticleFunction { QX_PARTICLE_NODE(FIndex) };
// Stores one float of a member and passes the value on.
class FNewIndex : public TParticleFunction { QX_PARTICLE_NODE(FNewIndex) };
// A rate per second scaled to the step.
class FTimeScale : public TParticleFunction { QX_PARTICLE_NODE(FTimeScale) };
// Kills the particle when its operand is not 0.
class FExpire : public TParticleFunction { QX_PARTICLE_NODE(FExpire) };
// The step in milliseconds.
class FAge : public TParticleFunction { QX_PARTICLE_NODE(FAge) };
// The operands' first floats joined into one vector.
class FVec : public TParticleFunction { QX_PARTICLE_NODE(FVec) };
class FDistance : public TParticleFunction { QX_PARTICLE_NODE(FDistance) };
// A random point between two values, drawn per component.
class FRange : public TParticleFunction { QX_PARTICLE_NODE(FRange) };
// One of the operands at random.
class FPick : public TParticleFunction { QX_PARTICLE_NODE(FPick) };
// Piecewise linear keyframes: t, a0, d0, a1, d1, ..., ak.
class FFade : public TParticleFunction { QX_PARTICLE_NODE(FFade) };
// Steps from a towards b over n evaluations, whichever particle is run.
class FOpenCycle : public TParticleFunction {
  QX_PARTICLE_NODE(FOpenCycle)
 public:
  int32_t counter = 0;
};
class FClosedCycle : public TParticleFunction {
  QX_PARTICLE_NODE(FClosedCycle)
 public:
  int32_t counter = 0;
};
// A colour's red, green and blue with a new alpha.
class FAlpha : public TParticleFunction { QX_PARTICLE_NODE(FAlpha) };
// A random point on a circle of radius r, around an optional centre.
class F2dRadius : public TParticleFunction { QX_PARTICLE_NODE(F2dRadius) };
// (cos angle, sin angle).
class F2dRotation : public TParticleFunction { QX_PARTICLE_NODE(F2dRotation) };
// Reports its operands' values.
class FDebug : public TParticleFunction { QX_PARTICLE_NODE(FDebug) };

#undef QX_PARTICLE_NODE

// A constant of one to four floats (number, Vec2, Vec3, Color).
template <class T>
class FPush : public TParticleFunction {
 public:
  explicit FPush(const T& value) : value_(value) {}
  int ResultWidth(int, const uint8_t*) const override { return int(sizeof(T) / sizeof(float)); }
  bool Evaluate(TParticleView&, TParticleContext& context) override {
    return PushParticleValue(context, reinterpret_cast<const float*>(&value_), int(sizeof(T) / sizeof(float)));
  }
  const T& Value() const { return value_; }

 private:
  T value_;
};

// A particle member, as packed for scripts: bits 0 to 15 a signed base,
// bits 16 to 23 the size. A negative base names custom function -1 - base.
class FGetParticleParam : public TParticleFunction {
 public:
  explicit FGetParticleParam(uint32_t packed) : packed_(packed) {}
  int ResultWidth(int nargs, const uint8_t* widths) const override { return Size(); }
  bool Evaluate(TParticleView& particle, TParticleContext& context) override;
  int Base() const { return int16_t(packed_ & 0xFFFF); }
  int Size() const { return int((packed_ >> 16) & 0xFF); }

 private:
  uint32_t packed_;
};

inline uint32_t PackParticleMember(int base, int size) {
  return (uint32_t(uint16_t(int16_t(base)))) | (uint32_t(uint8_t(size)) << 16);
}

// The op table's names with their classes, in registration order.
struct TParticleOpName {
  const char* name;
  TClassId id;
};
extern const TParticleOpName kParticleOps[];
extern const int kParticleOpCount;

// The source file that out-of-range member reads are reported against.
constexpr const char* kParticleSourceFile = "core/luaparticlesystem";
