/*
 * Evaluates each node of a compiled particle program. A node reads its c.nargs operands from the
 * TParticleContext, where Arg(k) is a float array of ArgWidth(k) floats, and pushes one result
 * with PushParticleValue. It returns false when an operand has the wrong shape or an index is out
 * of range. ResultWidth tells the compiler, from the operand widths, how many floats Evaluate will
 * push. Nodes read and write the particle's floats through TParticleView and can end the particle
 * through its alive flag. kParticleOps maps script op names to the class descriptors made below,
 * with fLess and fLessEqual sharing the lt and le classes.
 */
#include "core/particles/particlenodes.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base/mersennetwister.h"
#include "core/base/numeric.h"
#include "core/files/log.h"

// For each name, makes a constant-initialised descriptor k<Name>Class whose parent is
// kParticleFunctionClass and which has a factory. ClassId returns the address of that descriptor,
// and Create returns a new heap instance.
#define QX_PARTICLE_CLASS(Name)                                                                     \
  constinit const TClassDescriptor k##Name##Class{#Name, &kParticleFunctionClass,                   \
                                                  &MakeInstance<TParticleFunction, Name>};          \
  TClassId Name::ClassId() { return &k##Name##Class; }                                              \
  TParticleFunction* Name::Create() { return new Name; }

// Each line here defines the k<Name>Class descriptor that an entry of kParticleOps below points
// to.
QX_PARTICLE_CLASS(FAssign)
QX_PARTICLE_CLASS(FLt)
QX_PARTICLE_CLASS(FLe)
QX_PARTICLE_CLASS(FAdd)
QX_PARTICLE_CLASS(FSub)
QX_PARTICLE_CLASS(FMul)
QX_PARTICLE_CLASS(FDiv)
QX_PARTICLE_CLASS(FUnm)
QX_PARTICLE_CLASS(FVIndex)
QX_PARTICLE_CLASS(FIndex)
QX_PARTICLE_CLASS(FNewIndex)
QX_PARTICLE_CLASS(FTimeScale)
QX_PARTICLE_CLASS(FExpire)
QX_PARTICLE_CLASS(FAge)
QX_PARTICLE_CLASS(FVec)
QX_PARTICLE_CLASS(FDistance)
QX_PARTICLE_CLASS(FRange)
QX_PARTICLE_CLASS(FPick)
QX_PARTICLE_CLASS(FFade)
QX_PARTICLE_CLASS(FOpenCycle)
QX_PARTICLE_CLASS(FClosedCycle)
QX_PARTICLE_CLASS(FAlpha)
QX_PARTICLE_CLASS(F2dRadius)
QX_PARTICLE_CLASS(F2dRotation)
QX_PARTICLE_CLASS(FDebug)

#undef QX_PARTICLE_CLASS

const TParticleOpName kParticleOps[] = {
    {"assign", &kFAssignClass},
    {"lt", &kFLtClass},
    {"le", &kFLeClass},
    {"add", &kFAddClass},
    {"unm", &kFUnmClass},
    {"mul", &kFMulClass},
    {"div", &kFDivClass},
    {"sub", &kFSubClass},
    {"index", &kFIndexClass},
    {"vindex", &kFVIndexClass},
    {"newindex", &kFNewIndexClass},
    {"fTimeScale", &kFTimeScaleClass},
    {"fAge", &kFAgeClass},
    {"fPick", &kFPickClass},
    {"fFade", &kFFadeClass},
    {"fOpenCycle", &kFOpenCycleClass},
    {"fClosedCycle", &kFClosedCycleClass},
    {"fAlpha", &kFAlphaClass},
    {"fDebug", &kFDebugClass},
    {"fDistance", &kFDistanceClass},
    {"f2dRadius", &kF2dRadiusClass},
    {"f2dRotation", &kF2dRotationClass},
    {"fVec", &kFVecClass},
    {"fRange", &kFRangeClass},
    {"fExpire", &kFExpireClass},
    {"fLess", &kFLtClass},
    {"fLessEqual", &kFLeClass},
};
// Worked out from the array itself, so it stays right when entries are added or removed.
const int kParticleOpCount = int(sizeof(kParticleOps) / sizeof(kParticleOps[0]));

namespace {

// Values never exceed an entry's width (a byte).
constexpr int kMaxWidth = 255;

// Takes operand k's width from the compiler's width array, or 0 when k is past nargs or there is
// no array. Because of this, add of a Vec3 and a number reports width 3.
int W(const uint8_t* widths, int nargs, int k) { return k < nargs && widths ? widths[k] : 0; }

// Component i of operand k; components past the operand's width read as 0,
// so a narrower second operand never reaches into other entries.
float Comp(const TParticleContext& c, int k, int i) { return i < c.ArgWidth(k) ? c.Arg(k)[i] : 0.0f; }

// Gives 0 for an operand of width 0, since Comp pads missing components.
float Scalar(const TParticleContext& c, int k) { return Comp(c, k, 0); }

// Pushes a result of width 1 and returns whether the push succeeded.
bool PushScalar(TParticleContext& c, float v) { return PushParticleValue(c, &v, 1); }

// The next 32-bit value scaled to [0, 1): a double just below 2^-32.
float UnitFloat(TMersenneTwister* random) {
  // Without a generator, random nodes get a fixed draw of 0: FRange returns a, and F2dRadius uses
  // angle 0.
  if (!random) return 0.0f;
  return float(double(random->Next()) * 2.3283063671497593e-10);
}

// Evaluates custom function `index` in place of the current operands; true
// when it pushed a result, which then sits at entry `first`.
bool EvaluateFunction(TParticleFunction* function, TParticleView& particle, TParticleContext& c) {
  // Sets top and nargs back to first so the function's result lands where the current operands
  // began. One push moves first on by exactly one, and that is the success test. first is then
  // restored, and FIndex reads the result back as operand 0.
  const uint8_t first = c.first;
  c.top = first;
  c.nargs = 0;
  const bool ok = function->Evaluate(particle, c);
  const bool pushed = ok && c.first == first + 1;
  c.first = first;
  return pushed;
}

}  // namespace

// --- structure --------------------------------------------------------------

int FAssign::ResultWidth(int, const uint8_t*) const { return 0; }

// The operands are value, base and size, but only base is read. The value's own width decides how
// many floats are written, so a Vec2 assigned at base 4 fills data[4] and data[5]. It returns true
// without pushing anything, which matches its width of 0.
bool FAssign::Evaluate(TParticleView& particle, TParticleContext& c) {
  if (c.nargs != 3) return false;
  const int base = NumberToInt32(Scalar(c, 1));
  const int width = c.ArgWidth(0);
  // A negative base, or a write that would run past FloatCount, fails the whole assignment;
  // nothing is clamped or partly written.
  if (base < 0 || base + width > particle.FloatCount()) return false;
  const float* value = c.Arg(0);
  for (int i = 0; i < width; ++i) particle.data[base + i] = value[i];
  return true;
}

int FVIndex::ResultWidth(int, const uint8_t*) const { return 1; }

bool FVIndex::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs != 2) return false;
  // Script indices start at 1, so v[1] is component 0. An index of 0, or one past the width,
  // fails.
  const int k = NumberToInt32(Scalar(c, 1)) - 1;
  if (k < 0 || k >= c.ArgWidth(0)) return false;
  return PushScalar(c, c.Arg(0)[k]);
}

int FIndex::ResultWidth(int, const uint8_t*) const { return 1; }

// Operand 0 is a packed member base and operand 1 is a component numbered from 1. A base of 0 or
// more reads the particle's floats directly. A negative base names custom function -1 - base, so
// base -3 is function 2, which is run and component k of its result returned.
bool FIndex::Evaluate(TParticleView& particle, TParticleContext& c) {
  if (c.nargs != 2 || c.ArgWidth(0) != 1 || c.ArgWidth(1) != 1) return false;
  const int base = NumberToInt32(c.Arg(0)[0]);
  const int k = NumberToInt32(c.Arg(1)[0]);
  char text[160];
  if (base >= 0) {
    // Only the low byte of base counts, and k - 1 is added in 64 bits so a large k cannot
    // overflow. For example, base 4 with k 2 reads data[5].
    const int64_t index = int64_t(base % 256) + k - 1;
    if (index < 0 || index >= particle.FloatCount()) {
      std::snprintf(text, sizeof text, "Out of range parameter index [%d]", k);
      GetFailure().ReportAt(text, __LINE__, kParticleSourceFile);
      return false;
    }
    return PushScalar(c, particle.data[index]);
  }
  TParticleFunction* function = c.Function(-1 - base);
  if (!function) return false;
  // k is checked against the width the function reports before the function runs. A bad k is
  // reported against the particle source file.
  if (k < 1 || k > function->ResultWidth(0, nullptr)) {
    std::snprintf(text, sizeof text, "Out of range parameter index [%d] when indexing %s", k,
                  function->GetName().CStr());
    GetFailure().ReportAt(text, __LINE__, kParticleSourceFile);
    return false;
  }
  float v = 0.0f;
  // If the function fails, or its result has fewer than k floats, the result is 0 rather than an
  // error.
  if (EvaluateFunction(function, particle, c) && k - 1 < c.ArgWidth(0)) v = c.Arg(0)[k - 1];
  return PushScalar(c, v);
}

int FNewIndex::ResultWidth(int, const uint8_t*) const { return 1; }

// The operands are a member base, a component numbered from 1, and a scalar value. Negative bases,
// which name custom functions, cannot be written. The stored value is pushed as the result.
bool FNewIndex::Evaluate(TParticleView& particle, TParticleContext& c) {
  if (c.nargs != 3 || c.ArgWidth(0) != 1 || c.ArgWidth(1) != 1 || c.ArgWidth(2) != 1) return false;
  const int base = NumberToInt32(c.Arg(0)[0]);
  if (base < 0) return false;
  // The component number is cut to a byte before it is added, so 257 acts as 1.
  const int64_t index = int64_t(base) + uint8_t(NumberToInt32(c.Arg(1)[0])) - 1;
  if (index < 0 || index >= particle.FloatCount()) return false;
  const float value = c.Arg(2)[0];
  particle.data[index] = value;
  return PushScalar(c, value);
}

// --- comparison -------------------------------------------------------------

int FLt::ResultWidth(int, const uint8_t*) const { return 1; }

// Both sides must be scalars, so comparing vectors fails evaluation. The result is 1.0 or 0.0.
bool FLt::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs != 2 || c.ArgWidth(0) != 1 || c.ArgWidth(1) != 1) return false;
  return PushScalar(c, c.Arg(0)[0] < c.Arg(1)[0] ? 1.0f : 0.0f);
}

int FLe::ResultWidth(int, const uint8_t*) const { return 1; }

bool FLe::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs != 2 || c.ArgWidth(0) != 1 || c.ArgWidth(1) != 1) return false;
  return PushScalar(c, c.Arg(0)[0] <= c.Arg(1)[0] ? 1.0f : 0.0f);
}

// --- arithmetic -------------------------------------------------------------

int FAdd::ResultWidth(int nargs, const uint8_t* widths) const { return W(widths, nargs, 0); }

// The result has operand 0's width. A narrower operand 1 is padded with zeros, and a wider one's
// extra components are ignored: Vec3 + Vec2 adds (x, y, 0), and Vec2 + Vec3 drops z.
bool FAdd::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs != 2) return false;
  float r[kMaxWidth];
  const int n = c.ArgWidth(0);
  for (int i = 0; i < n; ++i) r[i] = c.Arg(0)[i] + Comp(c, 1, i);
  return PushParticleValue(c, r, n);
}

int FSub::ResultWidth(int nargs, const uint8_t* widths) const { return W(widths, nargs, 0); }

// Same width rule as FAdd, so Vec2(3,4) - 1 gives (2,4): the scalar only reaches x.
bool FSub::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs != 2) return false;
  float r[kMaxWidth];
  const int n = c.ArgWidth(0);
  for (int i = 0; i < n; ++i) r[i] = c.Arg(0)[i] - Comp(c, 1, i);
  return PushParticleValue(c, r, n);
}

int FMul::ResultWidth(int nargs, const uint8_t* widths) const { return W(widths, nargs, 0); }

// The second operand must be a scalar. Operand order is kept from the script, so 2 * Vec2 puts the
// vector second and fails.
bool FMul::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs != 2 || c.ArgWidth(1) != 1) return false;
  float r[kMaxWidth];
  const int n = c.ArgWidth(0);
  const float s = c.Arg(1)[0];
  for (int i = 0; i < n; ++i) r[i] = c.Arg(0)[i] * s;
  return PushParticleValue(c, r, n);
}

int FDiv::ResultWidth(int nargs, const uint8_t* widths) const { return W(widths, nargs, 0); }

// Has the same shape rule as FMul: only a vector divided by a scalar works.
bool FDiv::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs != 2 || c.ArgWidth(1) != 1) return false;
  float r[kMaxWidth];
  const int n = c.ArgWidth(0);
  const float s = c.Arg(1)[0];
  for (int i = 0; i < n; ++i) r[i] = c.Arg(0)[i] / s;
  return PushParticleValue(c, r, n);
}

int FUnm::ResultWidth(int nargs, const uint8_t* widths) const { return W(widths, nargs, 0); }

bool FUnm::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs != 1) return false;
  float r[kMaxWidth];
  const int n = c.ArgWidth(0);
  for (int i = 0; i < n; ++i) r[i] = -c.Arg(0)[i];
  return PushParticleValue(c, r, n);
}

int FTimeScale::ResultWidth(int nargs, const uint8_t* widths) const { return W(widths, nargs, 0); }

// Treats the operand as a rate per second and particle.dt as milliseconds. With dt 16, Vec2(0,
// 9.8) becomes (0, 0.1568); SetUpGravity relies on this.
bool FTimeScale::Evaluate(TParticleView& particle, TParticleContext& c) {
  if (c.nargs != 1) return false;
  float r[kMaxWidth];
  const int n = c.ArgWidth(0);
  const float dt = float(particle.dt);
  for (int i = 0; i < n; ++i) r[i] = c.Arg(0)[i] * dt / 1000.0f;
  return PushParticleValue(c, r, n);
}

int FDistance::ResultWidth(int, const uint8_t*) const { return 1; }

// Gives the Euclidean length of a - b over a's width. Distance(Vec2(3,4), 0) pads the scalar to
// (0,0) and gives 5.
bool FDistance::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs != 2) return false;
  float sum = 0;
  const int n = c.ArgWidth(0);
  for (int i = 0; i < n; ++i) {
    const float d = c.Arg(0)[i] - Comp(c, 1, i);
    sum += d * d;
  }
  return PushScalar(c, std::sqrt(sum));
}

// --- lifetime ---------------------------------------------------------------

int FExpire::ResultWidth(int, const uint8_t*) const { return 1; }

// Any non-zero operand kills the particle. The push reports whether it did: 1 if it killed the
// particle, 0 if not.
bool FExpire::Evaluate(TParticleView& particle, TParticleContext& c) {
  if (c.nargs != 1 || c.ArgWidth(0) != 1) return false;
  if (c.Arg(0)[0] != 0.0f) {
    particle.alive = false;
    return PushScalar(c, 1.0f);
  }
  return PushScalar(c, 0.0f);
}

int FAge::ResultWidth(int, const uint8_t*) const { return 1; }

// Takes no operands and pushes this step's dt in milliseconds, read from the view.
bool FAge::Evaluate(TParticleView& particle, TParticleContext& c) {
  if (c.nargs != 0) return false;
  return PushScalar(c, float(particle.dt));
}

// --- construction -----------------------------------------------------------

// The run-time value has one float per operand, and so does the width the
// compiler reports.
int FVec::ResultWidth(int nargs, const uint8_t*) const { return nargs >= 1 && nargs <= 4 ? nargs : 1; }

// Takes component 0 of each of one to four operands, so fVec(Vec2(1,2), 3) gives (1,3).
bool FVec::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs == 0 || c.nargs > 4) return false;
  float r[4];
  for (int i = 0; i < c.nargs; ++i) r[i] = Scalar(c, i);
  return PushParticleValue(c, r, c.nargs);
}

int FAlpha::ResultWidth(int, const uint8_t*) const { return 4; }

// Operand 0 needs at least three components, and operand 1's first float becomes alpha. A Color's
// own alpha is replaced, a Vec3 gains one, and any extra operands are ignored.
bool FAlpha::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs < 2 || c.ArgWidth(0) < 3) return false;
  const float r[4] = {c.Arg(0)[0], c.Arg(0)[1], c.Arg(0)[2], Scalar(c, 1)};
  return PushParticleValue(c, r, 4);
}

int F2dRadius::ResultWidth(int, const uint8_t*) const { return 2; }

// theta comes from one random draw spread over a full turn. The optional centre must be a Vec2 and
// is added after. Radius 2 with a draw of 0.25 gives theta π/2 and roughly (0, 2).
bool F2dRadius::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs < 1 || c.ArgWidth(0) != 1) return false;
  if (c.nargs >= 2 && c.ArgWidth(1) != 2) return false;
  const float theta = 2.0f * 3.1415927f * UnitFloat(c.random);
  const float radius = c.Arg(0)[0];
  float r[2] = {radius * std::cos(theta), radius * std::sin(theta)};
  if (c.nargs >= 2) {
    r[0] += c.Arg(1)[0];
    r[1] += c.Arg(1)[1];
  }
  return PushParticleValue(c, r, 2);
}

int F2dRotation::ResultWidth(int, const uint8_t*) const { return 2; }

// The angle is in radians; extra operands are ignored.
bool F2dRotation::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs < 1 || c.ArgWidth(0) != 1) return false;
  const float angle = c.Arg(0)[0];
  const float r[2] = {std::cos(angle), std::sin(angle)};
  return PushParticleValue(c, r, 2);
}

// --- random and interpolation -----------------------------------------------

int FRange::ResultWidth(int nargs, const uint8_t* widths) const { return W(widths, nargs, 0); }

// Both ends must have the same width, and each component gets its own draw. Two Vec2 ends
// therefore give a point in the rectangle between them, not on the line joining them. It also
// works with b less than a.
bool FRange::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs != 2 || c.ArgWidth(0) != c.ArgWidth(1)) return false;
  float r[kMaxWidth];
  const int n = c.ArgWidth(0);
  for (int i = 0; i < n; ++i) {
    const float a = c.Arg(0)[i], b = c.Arg(1)[i];
    r[i] = a + (b - a) * UnitFloat(c.random);
  }
  return PushParticleValue(c, r, n);
}

int FPick::ResultWidth(int nargs, const uint8_t* widths) const { return W(widths, nargs, 0); }

bool FPick::Evaluate(TParticleView&, TParticleContext& c) {
  if (c.nargs == 0) return false;
  // A draw u in [0,1), times nargs, picks an operand with equal odds. The clamp guards against
  // rounding up to nargs. Without a generator, operand 0 is always picked.
  const double u = c.random ? c.random->NextDouble() : 0.0;
  int k = int(u * c.nargs);
  if (k >= c.nargs) k = c.nargs - 1;
  float r[kMaxWidth];
  const int n = c.ArgWidth(k);
  for (int i = 0; i < n; ++i) r[i] = c.Arg(k)[i];
  return PushParticleValue(c, r, n);
}

int FFade::ResultWidth(int nargs, const uint8_t* widths) const { return W(widths, nargs, 1); }

// Operand 0 is the time. The rest alternate values and durations: a0, d0, a1, d1 and so on. Each
// duration the time has passed is subtracted, and the two values around the duration it falls
// inside are blended. For fFade(3, 0, 2, 10, 4, 20): 3 is not below 2, so b becomes 1, and 10 +
// 0.25 * (20 - 10) gives 12.5. The width comes from a0, and a negative time counts as 0.
bool FFade::Evaluate(TParticleView&, TParticleContext& c) {
  // Without a first value there is nothing to fade.
  if (c.nargs < 2) return false;
  const int n = c.ArgWidth(1);
  float b = Scalar(c, 0);
  if (b < 0) b = 0;
  float r[kMaxWidth];
  int value = 1;  // operand of the value a_j
  if (c.nargs >= 3) {
    for (;;) {
      const int duration = value + 1;
      if (duration >= c.nargs) break;  // ran past the last duration
      const float d = Scalar(c, duration);
      if (b < d) {
        const int next = duration + 1;
        if (next >= c.nargs) break;  // no value after it: hold a_j
        const float t = b / d;
        for (int i = 0; i < n; ++i) r[i] = Comp(c, value, i) + t * (Comp(c, next, i) - Comp(c, value, i));
        return PushParticleValue(c, r, n);
      }
      b -= d;
      value += 2;
      if (value >= c.nargs) {
        // When the list ends on a duration, value steps back to the last value operand, which is
        // then held.
        value -= 2;
        break;
      }
    }
  }
  for (int i = 0; i < n; ++i) r[i] = Comp(c, value, i);
  return PushParticleValue(c, r, n);
}

namespace {

// a + f * (b - a), first component only; n steps of f from the counter.
bool Cycle(TParticleContext& c, int32_t& counter, bool closed) {
  // Open spans divide by steps, so with 4 steps f goes 0, 0.25, 0.5, 0.75 and never reaches b.
  // Closed spans divide by steps - 1, giving 0, 1/3, 2/3, 1. The counter belongs to the node, so
  // particles evaluated one after another take values one after another.
  if (c.nargs != 3 || c.ArgWidth(0) != c.ArgWidth(1)) return false;
  const float steps = Scalar(c, 2);
  const float span = closed ? steps - 1.0f : steps;
  // A count of one step or none stays at a (never divides by zero).
  const float f = span > 0 ? float(counter) / span : 0.0f;
  const float a = Scalar(c, 0), b = Scalar(c, 1);
  // The counter goes back to 0 once counter + 1 reaches steps, compared as floats, so 3.5 steps
  // wrap after four values. It also wraps at INT32_MAX, so the increment cannot overflow.
  counter = float(counter) + 1.0f >= steps || counter == INT32_MAX ? 0 : counter + 1;
  return PushScalar(c, a + f * (b - a));
}

}  // namespace

int FOpenCycle::ResultWidth(int, const uint8_t*) const { return 1; }
bool FOpenCycle::Evaluate(TParticleView&, TParticleContext& c) { return Cycle(c, counter, false); }

int FClosedCycle::ResultWidth(int, const uint8_t*) const { return 1; }
bool FClosedCycle::Evaluate(TParticleView&, TParticleContext& c) { return Cycle(c, counter, true); }

// --- debug ------------------------------------------------------------------

int FDebug::ResultWidth(int, const uint8_t*) const { return 0; }

// Writes each operand as (x,y,...) using printf's %f and sends the text through the failure
// channel. It returns true without pushing, which matches its width of 0.
bool FDebug::Evaluate(TParticleView&, TParticleContext& c) {
  std::string text;
  char number[64];
  for (int k = 0; k < c.nargs; ++k) {
    text += "(";
    for (int i = 0; i < c.ArgWidth(k); ++i) {
      if (i) text += ",";
      std::snprintf(number, sizeof number, "%f", double(c.Arg(k)[i]));
      text += number;
    }
    text += ") ";
  }
  GetFailure().Report(("Particle Values: " + text).c_str());
  return true;
}

// --- members ----------------------------------------------------------------

bool FGetParticleParam::Evaluate(TParticleView& particle, TParticleContext& c) {
  // A base of 0 or more pushes Size floats straight from the particle's data. Otherwise the custom
  // function is run, and it pushes its own result.
  const int base = Base();
  if (base >= 0) {
    const int size = Size();
    if (base + size > particle.FloatCount()) return false;
    return PushParticleValue(c, particle.data + base, size);
  }
  TParticleFunction* function = c.Function(-1 - base);
  return function && function->Evaluate(particle, c);
}
