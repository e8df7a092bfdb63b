/*
 * Holds the base-class descriptor, the stack's width and offset bookkeeping, and the interpreter
 * for compiled postfix programs. Run starts each particle on an empty value stack. For each
 * instruction it selects that many top entries as operands and lets the node evaluate; a node
 * normally writes one result in their place through PushParticleValue.
 */
#include "core/particles/particlefunction.h"


constinit const TClassDescriptor kParticleFunctionClass{"TParticleFunction", nullptr, nullptr};

TClassId TParticleFunction::ClassId() { return &kParticleFunctionClass; }

void TParticleStack::SetWidths(int first, const uint8_t* bytes, int n) {
  // Rejects ranges ending past entry 255; offsets are cumulative, so widths 3 and 1 from entry 0
  // give offsets 0, 3, 4.
  if (first < 0 || n < 0 || first + n > 255) return;
  for (int i = 0; i < n; ++i) {
    widths[first + i] = bytes[i];
    offsets[first + i + 1] = offsets[first + i] + bytes[i];
  }
  count = first + n;
}

TParticleRunner::TParticleRunner(TMersenneTwister* random, TParticleFunction* const* functions,
                                 int32_t functionCount)
    : widths_{} {
  stack_.data = data_;
  stack_.widths = widths_;
  context_.stack = &stack_;
  context_.random = random;
  context_.functions = functions;
  context_.functionCount = functionCount;
}

bool TParticleRunner::Run(const TParticleInstruction* program, size_t count, TParticleView& particle) {
  TParticleContext& c = context_;
  // Resetting per run keeps values from carrying over between particles.
  c.first = c.top = c.nargs = 0;
  stack_.count = 0;
  for (size_t i = 0; i < count; ++i) {
    const TParticleInstruction& in = program[i];
    // Compiled programs always have their operands; anything else would
    // read entries that were never written.
    if (c.top < in.nargs) return false;
    c.SelectArguments(in.nargs);
    if (!in.node->Evaluate(particle, c)) return false;
    // A node that pushed has moved first past its result, so the result is kept; a node that
    // pushed nothing drops its operands.
    c.top = c.first;
  }
  return true;
}
