/*
 * Lets tests build a particle program from constant operand nodes plus one node under test, run it
 * on a runner, and read back the top stack entry. ParticleFixture supplies the view: n floats of
 * particle data with a guard float after them, whose widths point into the fixture's own size
 * table. RunNode and RunShared make a fresh runner, while RunWith reuses the caller's runner. All
 * of them go through RunProgram, which sets dt before running.
 */
#pragma once
// Small helpers for running particle nodes and programs in tests.

#include <memory>
#include <string>
#include <vector>

#include "core/particles/particlefunction.h"
#include "tests/core/files/logcapture.h"

// A test node that pushes any vector, standing for a computed operand.
class FTestConstant : public TParticleFunction {
 public:
  // The node owns its values, so the pushed data lives as long as the node does.
  explicit FTestConstant(std::vector<float> v) : v_(std::move(v)) {}
  // The width reported is the vector length, so an empty vector declares a zero-width result; both
  // parameters are ignored.
  int ResultWidth(int, const uint8_t*) const override { return int(v_.size()); }
  bool Evaluate(TParticleView&, TParticleContext& c) override {
    // Succeeds or fails exactly as PushParticleValue does, and reads no particle data.
    return PushParticleValue(c, v_.data(), int(v_.size()));
  }

 private:
  std::vector<float> v_;
};

// A particle of n floats (one member unless laid out otherwise) followed by
// a guard float that nothing may touch.
struct ParticleFixture {
  // floats has n+1 entries and guard binds to the last one; guard is declared after floats, so the
  // reference is bound to an already built vector, and it stays valid only while floats is not
  // resized.
  explicit ParticleFixture(int n) : floats(size_t(n) + 1, 0.0f), guard(floats.back()) {
    guard = 12345.0f;
    view.data = floats.data();
    view.widths = sizes;
    // One member spans all n floats, so n must fit in a uint8_t.
    const uint8_t one[] = {uint8_t(n)};
    view.SetWidths(0, one, 1);
  }
  // Copies the sizes into the fixture's table, which view.widths points at, before passing them to
  // SetWidths; count must be at most 255, the table's length.
  void Layout(const uint8_t* memberSizes, int count) {
    for (int i = 0; i < count; ++i) sizes[i] = memberSizes[i];
    view.SetWidths(0, memberSizes, count);
  }
  std::vector<float> floats;
  float& guard;
  uint8_t sizes[255] = {};
  TParticleView view;
};

// ok is the runner's verdict; top is the stack depth after the run even on failure, and value is
// filled only on success with a non-empty stack.
struct NodeResult {
  bool ok = false;
  int top = 0;
  std::vector<float> value;  // the entry on top after the run
};

inline void Append(std::vector<TParticleInstruction>& program, TParticleFunction* node, int nargs) {
  TParticleInstruction in;
  // The instruction takes ownership through reset, so callers pass a freshly allocated node and
  // must not delete it.
  in.node.reset(node);
  in.nargs = uint8_t(nargs);
  program.push_back(std::move(in));
}

inline NodeResult RunProgram(TParticleRunner& runner, const std::vector<TParticleInstruction>& program,
                             TParticleView& view, uint32_t dt) {
  view.dt = dt;
  NodeResult r;
  r.ok = runner.Run(program.data(), program.size(), view);
  const TParticleContext& c = runner.Context();
  r.top = c.top;
  if (r.ok && c.top > 0) {
    const TParticleStack& s = *c.stack;
    const float* v = s.Entry(c.top - 1);
    // The top entry's width comes from the stack, so value holds exactly that many floats.
    r.value.assign(v, v + s.Width(c.top - 1));
  }
  return r;
}

// Runs the node over constant operands.
inline NodeResult RunWith(TParticleRunner& runner, std::shared_ptr<TParticleFunction> node,
                          const std::vector<std::vector<float>>& operands, TParticleView& view, uint32_t dt) {
  std::vector<TParticleInstruction> program;
  // Each operand becomes a zero-argument constant pushed in order, so operands[0] ends up deepest
  // and the node under test then takes all of them as its arguments.
  for (const auto& v : operands) Append(program, new FTestConstant(v), 0);
  TParticleInstruction in;
  in.node = std::move(node);
  in.nargs = uint8_t(operands.size());
  program.push_back(std::move(in));
  return RunProgram(runner, program, view, dt);
}

inline NodeResult RunWith(TParticleRunner& runner, TParticleFunction* node,
                          const std::vector<std::vector<float>>& operands, TParticleView& view, uint32_t dt) {
  // The raw pointer is adopted by a shared_ptr, so the node is deleted along with the program.
  return RunWith(runner, std::shared_ptr<TParticleFunction>(node), operands, view, dt);
}

inline NodeResult RunShared(std::shared_ptr<TParticleFunction> node, const std::vector<std::vector<float>>& operands,
                            TParticleView& view, uint32_t dt, TMersenneTwister* random) {
  // A fresh runner for each call carries no stack state over from an earlier run.
  TParticleRunner runner(random, nullptr, 0);
  return RunWith(runner, std::move(node), operands, view, dt);
}

inline NodeResult RunNode(TParticleFunction* node, const std::vector<std::vector<float>>& operands,
                          TParticleView& view, uint32_t dt, TMersenneTwister* random) {
  return RunShared(std::shared_ptr<TParticleFunction>(node), operands, view, dt, random);
}
