#pragma once
// The native side of script-driven particles: scripts build expression trees,
// the system compiles them into postfix programs of particle functions, and
// the programs run here for every particle without any script code or heap
// allocation.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/base/classid.h"
#include "core/base/sharedstring.h"

class TMersenneTwister;
class TParticleFunction;

extern const TClassDescriptor kParticleFunctionClass;

// Entries of floats with their widths; the value stack of a program run, or
// the view of one particle whose entries are the system's members.
struct TParticleStack {
  static constexpr int kMaxEntries = 255;
  static constexpr int kMaxFloats = 1020;

  float* data = nullptr;
  uint8_t* widths = nullptr;
  int32_t offsets[256] = {};
  int32_t count = 0;

  // Copies n widths to the entries from `first` on and recomputes their
  // offsets; count becomes first + n.
  void SetWidths(int first, const uint8_t* bytes, int n);
  float* Entry(int i) const { return data + offsets[i]; }
  int Width(int i) const { return widths[i]; }
};

// One particle as the nodes see it. The number of floats it holds is
// offsets[count]; nodes never read or write past it.
struct TParticleView : TParticleStack {
  uint32_t dt = 0;  // milliseconds of this step, 0 while the particle is made
  bool alive = true;

  int32_t FloatCount() const { return offsets[count]; }
};

// The state of one program run over one particle.
struct TParticleContext {
  TParticleStack* stack = nullptr;
  uint8_t first = 0;  // the current node's first operand, where its result goes
  uint8_t top = 0;    // entries in use
  int32_t capacity = TParticleStack::kMaxEntries;
  uint8_t nargs = 0;
  // What the nodes take from the particle system: its generator and the
  // custom functions that negative member bases name.
  TMersenneTwister* random = nullptr;
  TParticleFunction* const* functions = nullptr;
  int32_t functionCount = 0;

  void SelectArguments(int n) {
    if (top >= n) {
      first = uint8_t(top - n);
      nargs = uint8_t(n);
    }
  }
  float* Arg(int k) const { return stack->Entry(first + k); }
  int ArgWidth(int k) const { return stack->Width(first + k); }
  // The custom function with that number, or null.
  TParticleFunction* Function(int index) const {
    return index >= 0 && index < functionCount ? functions[index] : nullptr;
  }
};

// Replaces the current operands by one result. False, with nothing changed,
// when the value stack has no room for it. Every node pushes through here,
// so it is inline.
inline bool PushParticleValue(TParticleContext& context, const float* values, int width) {
  TParticleStack& s = *context.stack;
  const int first = context.first;
  if (width < 0 || width > 255 || first >= context.capacity || first >= TParticleStack::kMaxEntries ||
      s.offsets[first] + width > TParticleStack::kMaxFloats)
    return false;
  s.widths[first] = uint8_t(width);
  s.offsets[first + 1] = s.offsets[first] + width;
  // The result may overlap its own operands (it is written where they start,
  // never past where the values come from): copy forwards.
  float* out = s.data + s.offsets[first];
  for (int i = 0; i < width; ++i) out[i] = values[i];
  s.count = first + 1;
  context.first = context.top = uint8_t(first + 1);
  return true;
}

class TParticleFunction {
 public:
  TParticleFunction() = default;
  TParticleFunction(const TParticleFunction&) = delete;
  TParticleFunction& operator=(const TParticleFunction&) = delete;
  virtual ~TParticleFunction() = default;

  static TClassId ClassId();
  virtual const char* GetClassName() const { return "TParticleFunction"; }
  virtual bool IsKindOf(TClassId id) const { return ClassIsKindOf(ClassId(), id); }
  virtual void Prepare() {}
  // The width of the result as known when compiling.
  virtual int ResultWidth(int nargs, const uint8_t* widths) const = 0;
  // Runs the node on its operands; false refuses and ends the program for
  // this particle.
  virtual bool Evaluate(TParticleView& particle, TParticleContext& context) = 0;

  const TSharedString& GetName() const { return name_; }
  void SetName(const TSharedString& name) { name_ = name; }

 private:
  TSharedString name_;
};

// One step of a compiled program. The operand widths known when compiling
// are kept for the first three operands; more go to the system's pool.
struct TParticleInstruction {
  static constexpr uint16_t kNotPooled = 0xFFFF;

  std::shared_ptr<TParticleFunction> node;
  uint8_t nargs = 0;
  uint8_t widths[3] = {};
  uint16_t poolAt = kNotPooled;
};

// Fresh value stack for runs over many particles; lives on the caller's
// stack frame so that running allocates nothing.
class TParticleRunner {
 public:
  TParticleRunner(TMersenneTwister* random, TParticleFunction* const* functions, int32_t functionCount);
  TParticleRunner(const TParticleRunner&) = delete;
  TParticleRunner& operator=(const TParticleRunner&) = delete;

  // Runs the program on the particle; false when a node refused (the rest of
  // the program was skipped), or when a node found fewer operands than it
  // was compiled with.
  bool Run(const TParticleInstruction* program, size_t count, TParticleView& particle);
  TParticleContext& Context() { return context_; }
  TParticleStack& Stack() { return stack_; }

 private:
  float data_[TParticleStack::kMaxFloats];
  uint8_t widths_[TParticleStack::kMaxEntries];
  TParticleStack stack_;
  TParticleContext context_;
};
