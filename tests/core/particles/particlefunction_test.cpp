// Particle program nodes run one at a time over constant operands, and small
// programs showing the stack discipline and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/mersennetwister.h"
#include "core/particles/particlenodes.h"
#include "tests/core/particles/particletesting.h"

namespace {

// One table row for a single node: a label for failure traces, a factory for a fresh node, the
// operands pushed before it runs, the time step, whether it should succeed, and the values it
// should push.
struct NodeCase {
  const char* label;
  std::function<TParticleFunction*()> make;
  // Each inner vector is one operand pushed in order, and its size is that operand's width. For
  // example, {{1, 2}, {3}} pushes a 2-wide value and then a 1-wide one.
  std::vector<std::vector<float>> operands;
  // Only the time-based nodes read this. The cases show FTimeScale with 500 halving {10, 20} to
  // {5, 10}, and FAge pushing the value as given.
  uint32_t dt;
  bool ok;
  std::vector<float> result;  // empty: the node pushes nothing
};

// Each node runs alone against fresh state. The fade rows take a time followed by value, duration,
// value, and so on. In "fade of vectors", t=3 falls one unit into the second 2-long segment, so
// the result is halfway between {10, 20} and {20, 0}, which is {15, 10}. FVIndex counts from 1 and
// truncates k, so 1.9 picks the first component.
TEST(ParticleFunction, NodesOverConstantOperands) {
  const NodeCase cases[] = {
      {"add vectors", FAdd::Create, {{1, 2}, {3, 4}}, 0, true, {4, 6}},
      {"add: missing components of b read 0", FAdd::Create, {{1, 2}, {3}}, 0, true, {4, 2}},
      {"add needs two operands", FAdd::Create, {{1}}, 0, false, {}},
      {"sub vectors", FSub::Create, {{5, 7}, {1, 2}}, 0, true, {4, 5}},
      {"mul by scalar", FMul::Create, {{1, 2}, {3}}, 0, true, {3, 6}},
      {"mul by a vector refuses", FMul::Create, {{3}, {1, 2}}, 0, false, {}},
      {"div by scalar", FDiv::Create, {{3, 6}, {3}}, 0, true, {1, 2}},
      {"div by a vector refuses", FDiv::Create, {{3, 6}, {3, 1}}, 0, false, {}},
      {"unm", FUnm::Create, {{1, -2, 3}}, 0, true, {-1, 2, -3}},
      {"unm of two operands refuses", FUnm::Create, {{1}, {}}, 0, false, {}},
      {"vindex in range", FVIndex::Create, {{5, 6, 7}, {3}}, 0, true, {7}},
      {"vindex truncates k", FVIndex::Create, {{5, 6, 7}, {1.9f}}, 0, true, {5}},
      {"vindex past the end refuses", FVIndex::Create, {{5, 6, 7}, {4}}, 0, false, {}},
      {"vindex 0 refuses", FVIndex::Create, {{5, 6, 7}, {0}}, 0, false, {}},
      {"timescale", FTimeScale::Create, {{10, 20}}, 500, true, {5, 10}},
      {"timescale with dt 0", FTimeScale::Create, {{10, 20}}, 0, true, {0, 0}},
      {"lt equal", FLt::Create, {{2}, {2}}, 0, true, {0}},
      {"lt less", FLt::Create, {{1}, {2}}, 0, true, {1}},
      {"le equal", FLe::Create, {{2}, {2}}, 0, true, {1}},
      {"le greater", FLe::Create, {{3}, {2}}, 0, true, {0}},
      {"lt of vectors refuses", FLt::Create, {{1, 2}, {2}}, 0, false, {}},
      {"age", FAge::Create, {}, 40, true, {40}},
      {"age with an operand refuses", FAge::Create, {{1}}, 40, false, {}},
      {"vec joins first floats", FVec::Create, {{1, 9}, {2}, {3}}, 0, true, {1, 2, 3}},
      {"vec of five refuses", FVec::Create, {{1}, {2}, {3}, {4}, {5}}, 0, false, {}},
      {"vec of none refuses", FVec::Create, {}, 0, false, {}},
      {"distance", FDistance::Create, {{0, 0}, {3, 4}}, 0, true, {5}},
      {"alpha", FAlpha::Create, {{0.1f, 0.2f, 0.3f, 0.4f}, {0.9f}}, 0, true, {0.1f, 0.2f, 0.3f, 0.9f}},
      {"alpha of a 2-vector refuses", FAlpha::Create, {{1, 2}, {1}}, 0, false, {}},
      {"alpha without alpha refuses", FAlpha::Create, {{1, 2, 3}}, 0, false, {}},
      {"rotation", F2dRotation::Create, {{0}}, 0, true, {1, 0}},
      {"rotation of a vector refuses", F2dRotation::Create, {{0, 1}}, 0, false, {}},
      {"range of unequal widths refuses", FRange::Create, {{0, 0}, {1}}, 0, false, {}},
      {"range of equal ends", FRange::Create, {{3, 4}, {3, 4}}, 0, true, {3, 4}},
      {"pick of nothing refuses", FPick::Create, {}, 0, false, {}},
      {"pick of one", FPick::Create, {{7, 8}}, 0, true, {7, 8}},
      {"radius of a vector refuses", F2dRadius::Create, {{5, 5}}, 0, false, {}},
      {"radius around a scalar refuses", F2dRadius::Create, {{5}, {1}}, 0, false, {}},
      {"fade before the start", FFade::Create, {{-1}, {0}, {2}, {10}}, 0, true, {0}},
      {"fade halfway", FFade::Create, {{1}, {0}, {2}, {10}}, 0, true, {5}},
      {"fade at the boundary", FFade::Create, {{2}, {0}, {2}, {10}}, 0, true, {10}},
      {"fade past the end", FFade::Create, {{3}, {0}, {2}, {10}}, 0, true, {10}},
      {"fade of vectors", FFade::Create, {{3}, {0, 10}, {2}, {10, 20}, {2}, {20, 0}}, 0, true, {15, 10}},
      {"fade of one value", FFade::Create, {{3}, {4, 5}}, 0, true, {4, 5}},
      {"fade ending on a duration holds", FFade::Create, {{1}, {4}, {2}}, 0, true, {4}},
      {"fade with zero durations", FFade::Create, {{0}, {1}, {0}, {2}, {0}, {3}}, 0, true, {3}},
      {"fade without a value refuses", FFade::Create, {{1}}, 0, false, {}},
      {"expire 0", FExpire::Create, {{0}}, 0, true, {0}},
      {"expire 1", FExpire::Create, {{1}}, 0, true, {1}},
      {"expire of a vector refuses", FExpire::Create, {{1, 1}}, 0, false, {}},
      {"debug pushes nothing", FDebug::Create, {{1, 2}, {3}}, 0, true, {}},
  };
  // Refusal rows check only the ok flag. What a failed node leaves on the stack is not compared.
  for (const NodeCase& c : cases) {
    // Tags every failure inside this iteration with the row's label, so a failing row can be found
    // in the table.
    SCOPED_TRACE(c.label);
    // A new generator for each row keeps the random-drawing nodes from depending on which rows ran
    // before them.
    TMersenneTwister random;
    ParticleFixture p(8);
    // Pushes the operands, runs the node once, and reports success, the stack height afterwards
    // and the top value.
    const NodeResult r = RunNode(c.make(), c.operands, p.view, c.dt, &random);
    EXPECT_EQ(r.ok, c.ok);
    if (!c.ok) continue;
    // An empty expected result marks a node that pushes nothing, so the stack must end empty.
    if (c.result.empty()) {
      EXPECT_EQ(r.top, 0);
    } else {
      // A successful node replaces its operands with exactly one value, so the stack height must
      // be one.
      ASSERT_EQ(r.top, 1);
      ASSERT_EQ(r.value.size(), c.result.size());
      // The float comparison allows rounding, and streaming i names the failing component.
      for (size_t i = 0; i < c.result.size(); ++i) EXPECT_FLOAT_EQ(r.value[i], c.result[i]) << i;
    }
  }
}

// ResultWidth predicts the pushed width from the argument count and widths alone, without
// evaluating. Fade with widths {1, 4, 1, 4} reports 4, the width of its first value after the
// time. Mul of {3, 1} reports 3, and alpha reports 4 whatever it gets. Constants and members
// report their own width with zero arguments.
TEST(ParticleFunction, CompileTimeWidths) {
  const uint8_t w2[] = {2, 1}, w31[] = {3, 1}, wf[] = {1, 4, 1, 4};
  struct {
    const char* label;
    std::unique_ptr<TParticleFunction> node;
    int nargs;
    const uint8_t* widths;
    int width;
  } cases[] = {
      {"assign", std::unique_ptr<TParticleFunction>(FAssign::Create()), 2, w2, 0},
      {"add", std::unique_ptr<TParticleFunction>(FAdd::Create()), 2, w2, 2},
      {"mul", std::unique_ptr<TParticleFunction>(FMul::Create()), 2, w31, 3},
      {"lt", std::unique_ptr<TParticleFunction>(FLt::Create()), 2, w2, 1},
      {"fade takes the first value's", std::unique_ptr<TParticleFunction>(FFade::Create()), 4, wf, 4},
      {"alpha", std::unique_ptr<TParticleFunction>(FAlpha::Create()), 2, w31, 4},
      {"radius", std::unique_ptr<TParticleFunction>(F2dRadius::Create()), 1, w2, 2},
      {"vec of three", std::unique_ptr<TParticleFunction>(FVec::Create()), 3, wf, 3},
      {"add without operands", std::unique_ptr<TParticleFunction>(FAdd::Create()), 0, nullptr, 0},
      {"push Vec3", std::make_unique<FPush<TVec3>>(TVec3(1, 2, 3)), 0, nullptr, 3},
      {"member", std::make_unique<FGetParticleParam>(PackParticleMember(10, 2)), 0, nullptr, 2},
  };
  // The label is streamed so a mismatch names its row.
  for (const auto& c : cases) EXPECT_EQ(c.node->ResultWidth(c.nargs, c.widths), c.width) << c.label;
}

// FTimeScale reports its own class name and is a kind of both itself and the base class. It is not
// a kind of FAge.
TEST(ParticleFunction, ClassNamesAndIdentity) {
  std::unique_ptr<TParticleFunction> scale(FTimeScale::Create());
  EXPECT_STREQ(scale->GetClassName(), "FTimeScale");
  EXPECT_TRUE(scale->IsKindOf(FTimeScale::ClassId()));
  EXPECT_TRUE(scale->IsKindOf(TParticleFunction::ClassId()));
  EXPECT_FALSE(scale->IsKindOf(FAge::ClassId()));
  // Constant pushes and member reads give the base class name, yet they still count as kinds of
  // TParticleFunction.
  FPush<float> constant(1);
  FGetParticleParam member(0);
  EXPECT_STREQ(constant.GetClassName(), "TParticleFunction");
  EXPECT_STREQ(member.GetClassName(), "TParticleFunction");
  EXPECT_TRUE(member.IsKindOf(TParticleFunction::ClassId()));
  EXPECT_FALSE(member.IsKindOf(FTimeScale::ClassId()));
  // The op table's names share creators where the script has two names.
  int less = 0;
  // Every op table entry must build through its class id into a node of that same kind.
  for (int i = 0; i < kParticleOpCount; ++i) {
    // Two script names map to the FLt id, so this count must come out at 2.
    if (kParticleOps[i].id == FLt::ClassId()) ++less;
    std::unique_ptr<TParticleFunction> made(CreateFromClassId<TParticleFunction>(kParticleOps[i].id));
    ASSERT_NE(made, nullptr) << kParticleOps[i].name;
    EXPECT_TRUE(made->IsKindOf(kParticleOps[i].id)) << kParticleOps[i].name;
  }
  EXPECT_EQ(less, 2);
  EXPECT_EQ(kParticleOpCount, 27);
}

// Operands are start 0, end 10 and step count 3. Closed cycles hit both ends: the step is
// 10/(3-1)=5, giving 0, 5, 10 and then wrapping to 0. Open cycles stop short of the end: the step
// is 10/3, giving 0, 3.33, 6.67 and then wrapping.
TEST(ParticleFunction, CyclesStepAcrossEvaluations) {
  struct {
    bool closed;
    std::vector<float> expected;
  } cases[] = {
      {true, {0, 5, 10, 0, 5}},
      {false, {0, 3.3333333f, 6.6666667f, 0, 3.3333333f}},
  };
  for (const auto& c : cases) {
    // The node keeps its position between evaluations, so one shared instance is reused across the
    // inner loop.
    std::shared_ptr<TParticleFunction> node(c.closed ? FClosedCycle::Create() : FOpenCycle::Create());
    ParticleFixture p(4);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const NodeResult r = RunShared(node, {{0}, {10}, {3}}, p.view, 0, nullptr);
      ASSERT_TRUE(r.ok);
      EXPECT_FLOAT_EQ(r.value.at(0), c.expected[i]) << (c.closed ? "closed " : "open ") << i;
    }
  }
  // One step or none never divides by zero.
  for (float steps : {0.0f, 1.0f}) {
    std::shared_ptr<TParticleFunction> node(FClosedCycle::Create());
    ParticleFixture p(4);
    for (int i = 0; i < 3; ++i) {
      const NodeResult r = RunShared(node, {{2}, {10}, {steps}}, p.view, 0, nullptr);
      EXPECT_FLOAT_EQ(r.value.at(0), 2) << steps;
    }
  }
}

// A second generator with the same seed replays the draws, so each random node's output can be
// predicted exactly.
TEST(ParticleFunction, RandomNodesFollowTheSeededGenerator) {
  TMersenneTwister random, mirror;
  random.Seed(77);
  mirror.Seed(77);
  ParticleFixture p(4);
  for (int i = 0; i < 50; ++i) {
    const NodeResult r = RunNode(FRange::Create(), {{0, 100}, {10, 200}}, p.view, 0, &random);
    ASSERT_TRUE(r.ok);
    // FRange takes one draw per component in order. Component 0 comes first, then component 1.
    const float t0 = float(double(mirror.Next()) * 2.3283063671497593e-10);
    const float t1 = float(double(mirror.Next()) * 2.3283063671497593e-10);
    // Each component is lo + (hi - lo) * t. Component 0 is 0 + (10 - 0) * t0, and component 1 is
    // 100 + (200 - 100) * t1.
    EXPECT_FLOAT_EQ(r.value[0], 10 * t0);
    EXPECT_FLOAT_EQ(r.value[1], 100 + 100 * t1);
    EXPECT_GE(r.value[0], 0);
    EXPECT_LT(r.value[0], 10);
  }
  for (int i = 0; i < 50; ++i) {
    // Operand k holds k+1 copies of k+1. The size and first value of the result therefore show
    // which operand int(NextDouble() * 3) picked.
    const NodeResult r = RunNode(FPick::Create(), {{1}, {2, 2}, {3, 3, 3}}, p.view, 0, &random);
    const int expected = int(mirror.NextDouble() * 3);
    ASSERT_EQ(r.value.size(), size_t(expected + 1));
    EXPECT_EQ(r.value[0], float(expected + 1));
  }
  for (int i = 0; i < 50; ++i) {
    // With only a radius, the point lies 5 from the origin. With a centre of {100, 50}, it lies 5
    // from that centre, checked with a looser tolerance because the coordinates are larger.
    const NodeResult a = RunNode(F2dRadius::Create(), {{5}}, p.view, 0, &random);
    ASSERT_EQ(a.value.size(), 2u);
    EXPECT_NEAR(std::hypot(a.value[0], a.value[1]), 5.0, 1e-5);
    const NodeResult b = RunNode(F2dRadius::Create(), {{5}, {100, 50}}, p.view, 0, &random);
    ASSERT_EQ(b.value.size(), 2u);
    EXPECT_NEAR(std::hypot(b.value[0] - 100, b.value[1] - 50), 5.0, 1e-4);
  }
}

TEST(ParticleFunction, MembersAreReadAndWrittenInsideTheParticle) {
  ParticleFixture p(6);  // six floats: members of 2, 3 and 1
  const uint8_t sizes[] = {2, 3, 1};
  // Members of widths 2, 3 and 1 start at floats 0, 2 and 5.
  p.Layout(sizes, 3);
  for (int i = 0; i < 6; ++i) p.floats[i] = float(10 + i);

  // Base 2 with size 3 reads floats 2 to 4, which hold 12, 13 and 14.
  NodeResult r = RunNode(new FGetParticleParam(PackParticleMember(2, 3)), {}, p.view, 0, nullptr);
  EXPECT_EQ(r.value, (std::vector<float>{12, 13, 14}));
  // Base 5 with size 3 would need floats 5 to 7 of a six-float particle.
  r = RunNode(new FGetParticleParam(PackParticleMember(5, 3)), {}, p.view, 0, nullptr);
  EXPECT_FALSE(r.ok) << "reads past the particle";

  // index: base, k (from 1).
  r = RunNode(FIndex::Create(), {{2}, {3}}, p.view, 0, nullptr);
  EXPECT_EQ(r.value, (std::vector<float>{14}));
  {
    LogCapture log;
    // The failure is also logged, tagged with the source path and the bad index.
    r = RunNode(FIndex::Create(), {{2}, {5}}, p.view, 0, nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.Contains("core/luaparticlesystem(")) << log.Text();
    EXPECT_TRUE(log.Contains("Out of range parameter index [5]")) << log.Text();
  }

  // newindex stores and passes the value on.
  r = RunNode(FNewIndex::Create(), {{2}, {2}, {99}}, p.view, 0, nullptr);
  EXPECT_EQ(r.value, (std::vector<float>{99}));
  EXPECT_EQ(p.floats[3], 99);
  EXPECT_FALSE(RunNode(FNewIndex::Create(), {{5}, {2}, {1}}, p.view, 0, nullptr).ok) << "past the particle";
  // A negative base with no functions given to the runner refuses.
  EXPECT_FALSE(RunNode(FNewIndex::Create(), {{-1}, {1}, {1}}, p.view, 0, nullptr).ok);
  // The guard sentinel is unchanged, so none of the refused writes landed past the particle.
  EXPECT_EQ(p.guard, 12345.0f);

  // assign: value, base, size.
  r = RunNode(FAssign::Create(), {{7, 8}, {0}, {2}}, p.view, 0, nullptr);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(p.floats[0], 7);
  EXPECT_EQ(p.floats[1], 8);
  EXPECT_FALSE(RunNode(FAssign::Create(), {{1, 2}, {5}, {2}}, p.view, 0, nullptr).ok) << "past the particle";
  EXPECT_FALSE(RunNode(FAssign::Create(), {{1}, {-1}, {1}}, p.view, 0, nullptr).ok);
  // Without the size operand, assign refuses.
  EXPECT_FALSE(RunNode(FAssign::Create(), {{1}, {0}}, p.view, 0, nullptr).ok);
  EXPECT_EQ(p.guard, 12345.0f);
}

// A custom function that answers its own constant, for negative bases.
class FConstantFunction : public TParticleFunction {
 public:
  // Holds a fixed answer, and a flag that makes every evaluation fail.
  explicit FConstantFunction(std::vector<float> v, bool refuse = false) : v_(std::move(v)), refuse_(refuse) {}
  // The reported width is the length of the fixed answer, whatever the arguments are.
  int ResultWidth(int, const uint8_t*) const override { return int(v_.size()); }
  // Each call bumps the counter. The call pushes the fixed values unless refusal is set or the
  // push fails.
  bool Evaluate(TParticleView&, TParticleContext& c) override {
    ++calls;
    return !refuse_ && PushParticleValue(c, v_.data(), int(v_.size()));
  }
  int calls = 0;

 private:
  std::vector<float> v_;
  bool refuse_;
};

// A negative base picks from the runner's function table. Base -1 is functions[0] and base -2 is
// functions[1].
TEST(ParticleFunction, NegativeBasesRunCustomFunctions) {
  FConstantFunction wind({3, 4}), broken({1, 1}, true);
  // This name appears in the out-of-range log message below.
  wind.SetName("wind");
  TParticleFunction* functions[] = {&wind, &broken};
  ParticleFixture p(4);
  TMersenneTwister random;
  TParticleRunner runner(&random, functions, 2);

  // A member read at base -1 evaluates wind and takes its two values.
  NodeResult r = RunWith(runner, new FGetParticleParam(PackParticleMember(-1, 2)), {}, p.view, 0);
  EXPECT_EQ(r.value, (std::vector<float>{3, 4}));
  // k=2 takes wind's second value, 4.
  r = RunWith(runner, FIndex::Create(), {{-1}, {2}}, p.view, 0);
  EXPECT_EQ(r.value, (std::vector<float>{4}));
  // A refusing function reads as 0.
  r = RunWith(runner, FIndex::Create(), {{-2}, {1}}, p.view, 0);
  EXPECT_EQ(r.value, (std::vector<float>{0}));
  {
    LogCapture log;
    // Wind has only two values, so k=3 fails and the log names the function.
    r = RunWith(runner, FIndex::Create(), {{-1}, {3}}, p.view, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.Contains("Out of range parameter index [3] when indexing wind")) << log.Text();
  }
  // A function number that does not exist refuses.
  EXPECT_FALSE(RunWith(runner, new FGetParticleParam(PackParticleMember(-3, 1)), {}, p.view, 0).ok);
  EXPECT_FALSE(RunWith(runner, FIndex::Create(), {{-3}, {1}}, p.view, 0).ok);
}

TEST(ParticleFunction, ProgramsKeepTheStackAndStopAtARefusal) {
  ParticleFixture p(4);
  const uint8_t sizes[] = {2, 2};
  p.Layout(sizes, 2);
  p.floats[0] = 1;
  p.floats[1] = 2;
  p.floats[2] = 10;
  p.floats[3] = 20;
  // member0 = member0 + member1 * 0.5, then member1 = (0, 0) behind a refusal.
  std::vector<TParticleInstruction> program;
  // The second argument to Append is how many stack operands the instruction consumes. The program
  // is postfix: (1, 2) + (10, 20) * 0.5 = (6, 12) is written back to base 0 with size 2.
  Append(program, new FGetParticleParam(PackParticleMember(0, 2)), 0);
  Append(program, new FGetParticleParam(PackParticleMember(2, 2)), 0);
  Append(program, new FPush<float>(0.5f), 0);
  Append(program, FMul::Create(), 2);
  Append(program, FAdd::Create(), 2);
  Append(program, new FPush<float>(0), 0);
  Append(program, new FPush<float>(2), 0);
  Append(program, FAssign::Create(), 3);
  TParticleRunner runner(nullptr, nullptr, 0);
  ASSERT_TRUE(runner.Run(program.data(), program.size(), p.view));
  // Assign consumed the last value, so nothing is left on the stack.
  EXPECT_EQ(runner.Context().top, 0);
  EXPECT_FLOAT_EQ(p.floats[0], 6);
  EXPECT_FLOAT_EQ(p.floats[1], 12);

  // The whole program runs again. Member 0 becomes (6, 12) + (10, 20) * 0.5 = (11, 22) before the
  // refusing multiply.
  Append(program, new FPush<float>(3), 0);
  Append(program, new FPush<TVec2>(TVec2(1, 2)), 0);
  Append(program, FMul::Create(), 2);  // vector right operand: refuses
  Append(program, new FPush<TVec2>(TVec2(0, 0)), 0);
  Append(program, new FPush<float>(2), 0);
  Append(program, new FPush<float>(2), 0);
  Append(program, FAssign::Create(), 3);
  // The run stops at the first refusal and reports failure.
  EXPECT_FALSE(runner.Run(program.data(), program.size(), p.view));
  EXPECT_FLOAT_EQ(p.floats[0], 11) << "what ran before the refusal stays";
  EXPECT_EQ(p.floats[2], 10) << "the rest was skipped";

  // An instruction without its operands on the stack ends the run.
  std::vector<TParticleInstruction> starved;
  // Add asks for two operands but only one was pushed.
  Append(starved, new FPush<float>(1), 0);
  Append(starved, FAdd::Create(), 2);
  EXPECT_FALSE(runner.Run(starved.data(), starved.size(), p.view));
}

// FExpire with 1 clears the particle's alive flag without failing the run.
TEST(ParticleFunction, ExpireKillsButTheProgramGoesOn) {
  ParticleFixture p(2);
  const uint8_t sizes[] = {2};
  p.Layout(sizes, 1);
  std::vector<TParticleInstruction> program;
  Append(program, new FPush<float>(1), 0);
  Append(program, FExpire::Create(), 1);
  Append(program, new FPush<TVec2>(TVec2(4, 5)), 0);
  Append(program, new FPush<float>(0), 0);
  Append(program, new FPush<float>(2), 0);
  Append(program, FAssign::Create(), 3);
  TParticleRunner runner(nullptr, nullptr, 0);
  p.view.alive = true;
  // The run still succeeds, and the later assign writes (4, 5) into member 0.
  EXPECT_TRUE(runner.Run(program.data(), program.size(), p.view));
  EXPECT_FALSE(p.view.alive);
  EXPECT_EQ(p.floats[0], 4);
}

TEST(ParticleFunction, TheValueStackRefusesWhatDoesNotFit) {
  // 300 constants would need more than 255 entries.
  ParticleFixture p(2);
  std::vector<TParticleInstruction> program;
  for (int i = 0; i < 300; ++i) Append(program, new FPush<float>(float(i)), 0);
  TParticleRunner runner(nullptr, nullptr, 0);
  // Running out of stack room makes the run fail rather than overwrite anything.
  EXPECT_FALSE(runner.Run(program.data(), program.size(), p.view));
  // 260 four-float constants would need more than 1020 floats.
  program.clear();
  for (int i = 0; i < 260; ++i) Append(program, new FPush<TVec4>(TVec4(1, 2, 3, 4)), 0);
  EXPECT_FALSE(runner.Run(program.data(), program.size(), p.view));
}

TEST(ParticleFunction, DebugReportsEveryOperand) {
  LogCapture log;
  ParticleFixture p(2);
  RunNode(FDebug::Create(), {{1, 2}, {3}}, p.view, 0, nullptr);
  // Each operand is printed in parentheses with six decimals, followed by a space.
  EXPECT_TRUE(log.Contains("Particle Values: (1.000000,2.000000) (3.000000) ")) << log.Text();
}

// SetWidths records widths from a start slot and sets the offsets to running sums. For widths {2,
// 2, 1, 4} the offsets are 0, 2, 4, 5 and 9, with offsets[count] marking the end.
TEST(ParticleStack, SetWidthsLaysOutOffsets) {
  float data[16] = {};
  uint8_t widths[8] = {};
  TParticleStack s;
  s.data = data;
  s.widths = widths;
  const uint8_t w[] = {2, 2, 1, 4};
  s.SetWidths(0, w, 4);
  EXPECT_EQ(s.count, 4);
  EXPECT_EQ(s.offsets[1], 2);
  EXPECT_EQ(s.offsets[3], 5);
  EXPECT_EQ(s.offsets[4], 9);
  const uint8_t more[] = {3};
  // Starting at slot 2 keeps the first two entries, whose end is at 4. The new width 3 then ends
  // at 7, and the count drops to 3.
  s.SetWidths(2, more, 1);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.offsets[3], 7);
}

}  // namespace
