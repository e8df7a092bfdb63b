// Script-driven particle systems: effect scripts loaded as text or files,
// run with fixed update steps and a seeded generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/mersennetwister.h"
#include "core/particles/luaparticlesystem.h"
#include "core/particles/particlenodes.h"
#include "core/particles/particlerenderer.h"
#include "core/runtime/services.h"
#include "core/script/script.h"
#include "lua/lua.h"
#include "tests/core/particles/particletesting.h"
#include "tests/core/runtime/scopedsetting.h"

namespace {

using namespace qxlua;

// Declares the same attributes as the 2-D renderer and records what the
// system asks of it.
class RecordingRenderer : public TParticleRenderer {
 public:
  // Records one Render request. live is only the number of particle pointers, not their contents.
  struct Call {
    TVec3 position;
    float alpha;
    size_t live;
    int32_t capacity;
  };
  // Stores each request instead of drawing, so tests can check the position, alpha and capacity
  // the system passes on.
  void Render(const TVec3& position, float alpha, const TParticleList& live, int32_t capacity) override {
    renders.push_back({position, alpha, live.size(), capacity});
  }
  // Counts calls so a test can show that a texture that was not found never reaches the renderer.
  void SetTexture(const std::shared_ptr<TTexture>& texture) override { ++textures; }
  void SetOption(const char* name, const float values[4]) override {
    // std::to_string prints six decimals, which is why the expected strings read like "blendmode
    // 2.000000 0.000000 0.000000 0.000000".
    options.push_back(std::string(name) + " " + std::to_string(values[0]) + " " + std::to_string(values[1]) + " " +
                      std::to_string(values[2]) + " " + std::to_string(values[3]));
  }
  const float* GetAttributeDefaults() const override { return defaults; }
  int32_t GetAttributeCount() const override { return 10; }
  const char* GetAttributeScript() const override {
    return "pPosition = Allocate(2);\npUp = Allocate(2);\npScale = Allocate(1);\npColor = Allocate(4);\npFrame = "
           "Allocate(1);\n";
  }
  // These match the 2-D renderer's defaults: up (0, -1), scale 1, opaque white, frame 0.
  float defaults[10] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
  std::vector<Call> renders;
  std::vector<std::string> options;
  int textures = 0;
};

class ParticleSystemTest : public ::testing::Test {
 protected:
  // A fixed seed makes the shared generator's draws repeatable. TearDown passes nullptr so later
  // systems seed themselves without a test seed.
  void SetUp() override {
    const uint32_t seed[4] = {1, 2, 3, 4};
    TLuaParticleSystem::SetGeneratorSeed(seed);
  }
  void TearDown() override { TLuaParticleSystem::SetGeneratorSeed(nullptr); }

  static lua_State* L(TLuaParticleSystem& s) { return s.GetScript()->GetState(); }
  // Returns NaN when the global is not a number, so an EXPECT_EQ on it fails, because NaN equals
  // nothing.
  static double Number(TLuaParticleSystem& s, const char* global) {
    lua_getglobal(L(s), global);
    const double v = lua_isnumber(L(s), -1) ? lua_tonumber(L(s), -1) : NAN;
    lua_pop(L(s), 1);
    return v;
  }
  // Each of these helpers pops the one value it pushes, which keeps the Lua stack balanced between
  // checks.
  static std::string String(TLuaParticleSystem& s, const char* global) {
    lua_getglobal(L(s), global);
    const std::string v = lua_isstring(L(s), -1) ? lua_tostring(L(s), -1) : "(none)";
    lua_pop(L(s), 1);
    return v;
  }
  static bool IsNil(TLuaParticleSystem& s, const char* global) {
    lua_getglobal(L(s), global);
    const bool nil = lua_isnil(L(s), -1);
    lua_pop(L(s), 1);
    return nil;
  }
  // Float i of every live particle, in list order.
  static std::vector<float> Floats(const TLuaParticleSystem& s, int i) {
    std::vector<float> v;
    for (const float* p : s.GetCollection().GetLiveList()) v.push_back(p[i]);
    return v;
  }

  // Collects the log output so tests can search it with Contains and Count.
  LogCapture log;
  RecordingRenderer renderer;
};

// The renderer's attributes take floats 0..9 (position base 0, colour base 5 size 4), so the first
// script member pVelocity starts at base 10 and widens the particle to 12 floats.
TEST_F(ParticleSystemTest, RendererMembersComeFirst) {
  TLuaParticleSystem s(&renderer);
  EXPECT_EQ(s.GetFloatsPerParticle(), 10);
  EXPECT_EQ(s.GetMemberSizes(), (std::vector<uint8_t>{2, 2, 1, 4, 1}));
  ASSERT_TRUE(s.Load("pVelocity = Allocate(2); vb, vs = GetParticleMemberParts(pVelocity)\n"
                     "cb, cs = GetParticleMemberParts(pColor)"));
  EXPECT_EQ(Number(s, "vb"), 10);
  EXPECT_EQ(Number(s, "vs"), 2);
  EXPECT_EQ(Number(s, "cb"), 5);
  EXPECT_EQ(Number(s, "cs"), 4);
  EXPECT_EQ(s.GetFloatsPerParticle(), 12);
}

TEST_F(ParticleSystemTest, SpawnBalanceCarriesFractions) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("SetNumParticles(10)"));
  // Requested counts add to a carried balance, and whole particles are taken from it. Here 2.5
  // makes 3 and leaves -0.5, which the next 0.5 pays back without spawning.
  s.CreateParticles(2.5f);
  EXPECT_EQ(s.GetCollection().GetCount(), 3);
  EXPECT_FLOAT_EQ(s.GetSpawnBalance(), -0.5f);
  s.CreateParticles(0.5f);
  EXPECT_EQ(s.GetCollection().GetCount(), 3);
  s.CreateParticles(0.5f);
  s.CreateParticles(0.5f);
  EXPECT_EQ(s.GetCollection().GetCount(), 4) << "0.5 twice makes one";
  // Six more fill the capacity of 10. After that, a request spawns nothing and leaves a positive
  // balance.
  s.CreateParticles(6);
  EXPECT_EQ(s.GetCollection().GetCount(), 10);
  s.CreateParticles(5);
  EXPECT_EQ(s.GetCollection().GetCount(), 10);
  EXPECT_FLOAT_EQ(s.GetSpawnBalance(), 4);
  s.CreateParticles(NAN);
  EXPECT_FLOAT_EQ(s.GetSpawnBalance(), 4) << "a count that is no number is ignored";

  // Without a capacity nothing is owed.
  TLuaParticleSystem empty(&renderer);
  // A system that set no capacity owes nothing, and its balance stays 0.
  empty.CreateParticles(3);
  EXPECT_EQ(empty.GetSpawnBalance(), 0);
}

TEST_F(ParticleSystemTest, NewParticlesTakeDefaultsThenTheInitProgram) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("SetNumParticles(4); pLife = Allocate(1)\n"
                     "pPosition:Init(Vec2(3, 4)); pLife:Init(7)\n"
                     "pColor:Init(fAlpha(pColor, 0.25))"));
  // Float 8 is colour alpha, set by fAlpha to 0.25. Float 10 is pLife, the first script member,
  // initialised to 7. All other floats keep the renderer's defaults.
  s.CreateParticles(1);
  ASSERT_EQ(s.GetCollection().GetCount(), 1);
  const float* p = s.GetCollection().GetLiveList().front();
  const float want[11] = {3, 4, 0, -1, 1, 1, 1, 1, 0.25f, 0, 7};
  for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(p[i], want[i]) << i;
  // Each statement is its value, the member's base and size, and the assign.
  EXPECT_EQ(s.GetInitProgram().size(), 4u + 4 + 6);
}

// RequireVelocity puts pVelocity at floats 10-11. The velocity statement runs before the position
// statement, so each step moves the particle by the new velocity. For example, at 100 ms vy = 10
// and y = 1, and after 250 ms more vy = 35 and y = 1 + 8.75 = 9.75.
TEST_F(ParticleSystemTest, GravityAddsToTheVelocityEveryUpdate) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("SetNumParticles(5); RequireVelocity()\n"
                     "pVelocity:Anim(pVelocity + fTimeScale(Vec2(0, 100)))\n"
                     "pPosition:Anim(pPosition + fTimeScale(pVelocity))\n"
                     "function Update(s) if GetParticleCount() == 0 then Spawn(1) end end"));
  const int steps[] = {100, 250, 50};
  float vy = 0, y = 0;
  for (int ms : steps) {
    s.Update(ms);
    vy += 100.0f * ms / 1000;
    y += vy * ms / 1000;
    EXPECT_FLOAT_EQ(Floats(s, 11).at(0), vy) << ms;
    EXPECT_NEAR(Floats(s, 1).at(0), y, 1e-4) << ms;
    EXPECT_EQ(Floats(s, 10).at(0), 0);
  }
}

// pLife grows by 1 a second, and the particle expires once it is above 0.25. After 200 ms the
// first particle has life 0.2 and x = 1. After 100 ms more it reaches 0.3 and expires, but the
// position step still ran, so x = 2.
TEST_F(ParticleSystemTest, ExpiredParticlesAreFreedAndReused) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("SetNumParticles(3); pLife = Allocate(1)\n"
                     "pLife:Init(0)\n"
                     "pLife:Anim(pLife + fTimeScale(1))\n"
                     "Anim(fExpire(fGreater(pLife, 0.25)))\n"
                     "pPosition:Anim(pPosition + Vec2(1, 0))"));
  s.CreateParticles(1);
  float* first = s.GetCollection().GetLiveList().front();
  s.Update(200);
  EXPECT_EQ(s.GetCollection().GetCount(), 1);
  EXPECT_EQ(first[0], 1) << "animated";
  s.CreateParticles(1);
  s.Update(100);  // the first reaches 0.3 and goes; the second is at 0.1
  EXPECT_EQ(s.GetCollection().GetCount(), 1);
  EXPECT_EQ(first[0], 2) << "the program ran to its end for the expiring particle";
  EXPECT_FLOAT_EQ(Floats(s, 10).at(0), 0.1f);
  // Spawning two reuses the freed block last. The block is reset to the defaults and then to the
  // init values, so x and life are back to 0.
  s.CreateParticles(2);
  EXPECT_EQ(s.GetCollection().GetCount(), 3);
  EXPECT_EQ(s.GetCollection().GetLiveList().back(), first) << "freed blocks go to the back of the free list";
  EXPECT_EQ(first[10], 0) << "a reused particle starts afresh";
  EXPECT_EQ(first[0], 0);
}

// At 10 a second, each 250 ms step yields 2 or 3 particles in turn. Particles spawned in an update
// are animated in that same update and come after the older ones in the live list.
TEST_F(ParticleSystemTest, ParticlesSpawnedInUpdateAnimateInTheSameUpdate) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("SetNumParticles(8); pLife = Allocate(1); pLife:Anim(pLife + fTimeScale(1))\n"
                     "local gen = NewParticleGenerator()\n"
                     "function Update(s) Spawn(gen(10, s * 1000)) end"));
  s.Update(250);
  EXPECT_EQ(Floats(s, 10), (std::vector<float>{0.25f, 0.25f}));
  s.Update(250);
  EXPECT_EQ(Floats(s, 10), (std::vector<float>{0.5f, 0.5f, 0.25f, 0.25f, 0.25f}));
}

TEST_F(ParticleSystemTest, LibraryGeneratorsAndTimeouts) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("local g = NewParticleGenerator()\n"
                     "a, b, c, d = g(10, 250), g(10, 250), g(10, 250), g(10, 250)\n"
                     "z = NewParticleGenerator()(0, 1000)\n"
                     "local t = NewTimeout(0.5)\n"
                     "t1, t2, t3, t4 = t(0.25), t(0.25), t(0.25), t(0.25)\n"
                     "r, g2, b2, a2 = GUI_ColorPick(1, 2, 3, 4); sl = GUI_Slider(9)\n"
                     "bm = kBlendMultiplicative; mode = kBlendMode"));
  // 10 a second over 250 ms is 2.5, so the fraction carried between calls gives 2, 3, 2, 3.
  EXPECT_EQ(Number(s, "a"), 2);
  EXPECT_EQ(Number(s, "b"), 3);
  EXPECT_EQ(Number(s, "c"), 2);
  EXPECT_EQ(Number(s, "d"), 3);
  EXPECT_EQ(Number(s, "z"), 0) << "no rate, no particles";
  // 0.5 -> 0.25 -> 0 -> -0.25: true only once the time is below zero.
  lua_getglobal(L(s), "t3");
  EXPECT_FALSE(lua_toboolean(L(s), -1));
  lua_getglobal(L(s), "t4");
  EXPECT_TRUE(lua_toboolean(L(s), -1));
  // The two booleans pushed above were never popped; this clears them.
  lua_settop(L(s), 0);
  // GUI_ColorPick returns its four arguments and GUI_Slider returns its one. kBlendMode is the
  // option name that SetBlendMode sends.
  EXPECT_EQ(Number(s, "a2"), 4);
  EXPECT_EQ(Number(s, "sl"), 9);
  EXPECT_EQ(Number(s, "bm"), 4);
  EXPECT_EQ(String(s, "mode"), "blendmode");
}

// CompileParam returns the width of the value it compiles. A member reports its size, pColor[2]
// picks one float, and pPosition + 1 keeps the wider operand's width of 2. A string or other
// non-value gives 0, and a table of five numbers gives nil.
TEST_F(ParticleSystemTest, CompileParamWidths) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("w1 = CompileParam(Vec3(1, 2, 3)); w2 = CompileParam(pColor); w3 = CompileParam({1, 2, 3, 4, 5})\n"
                     "w4 = CompileParam('text'); w5 = CompileParam(fAlpha(pColor, 1)); w6 = CompileParam(pPosition + 1)\n"
                     "w7 = CompileParam(fVec(1, pScale)); w8 = CompileParam(pColor[2]); w9 = CompileParam(2)\n"
                     "w10 = CompileParam(fFade(0, Vec3(1, 1, 1), 1, Vec3(0, 0, 0)))"));
  EXPECT_EQ(Number(s, "w1"), 3);
  EXPECT_EQ(Number(s, "w2"), 4);
  EXPECT_TRUE(IsNil(s, "w3")) << "five numbers are no constant";
  EXPECT_EQ(Number(s, "w4"), 0);
  EXPECT_EQ(Number(s, "w5"), 4);
  EXPECT_EQ(Number(s, "w6"), 2);
  EXPECT_EQ(Number(s, "w7"), 2);
  EXPECT_EQ(Number(s, "w8"), 1);
  EXPECT_EQ(Number(s, "w9"), 1);
  EXPECT_EQ(Number(s, "w10"), 3);
  // The fFade node's four operand widths went to the pool.
  const auto& pending = s.GetPendingInstructions();
  ASSERT_FALSE(pending.empty());
  // The last pending instruction is the fFade node, and its operand widths are stored separately
  // in a pool.
  const TParticleInstruction& fade = pending.back();
  EXPECT_STREQ(fade.node->GetClassName(), "FFade");
  ASSERT_EQ(fade.nargs, 4);
  const uint8_t* widths = s.GetOperandWidths(fade);
  ASSERT_NE(widths, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(widths, widths + 4), (std::vector<uint8_t>{1, 3, 1, 3}));
}

TEST_F(ParticleSystemTest, UnknownOperationsAndBrokenScriptsAreReported) {
  TLuaParticleSystem s(&renderer);
  // The unknown type is logged, but the rest of the script still loads. The Update error is logged
  // on each of the two calls, and the particle it spawned is still animated both times, so x = 0 +
  // 1 + 1 = 2.
  ASSERT_TRUE(s.Load("SetNumParticles(2); Init(CreateValue('fNope', {1}))\n"
                     "pScale:Init(2)\n"
                     "function Update(s) if GetParticleCount() == 0 then Spawn(1) end; error('update failed') end\n"
                     "pPosition:Anim(pPosition + Vec2(1, 1))"));
  EXPECT_TRUE(log.Contains("Lua error: Type not found: fNope")) << log.Text();
  s.Update(16);
  s.Update(16);
  EXPECT_TRUE(log.Contains("update failed")) << log.Text();
  EXPECT_EQ(log.Count("DoLuaString Lua Error:"), 2) << log.Text();
  ASSERT_EQ(s.GetCollection().GetCount(), 1);
  EXPECT_EQ(Floats(s, 0).at(0), 2) << "a failed Update still animates";
  EXPECT_EQ(Floats(s, 4).at(0), 2) << "the rest of the init program ran";

  // A script that does not parse leaves the system running and empty.
  TLuaParticleSystem broken(&renderer);
  // Loading text that does not parse still returns true. The error is only logged, and the system
  // stays empty.
  EXPECT_TRUE(broken.Load("SetNumParticles(3) pLife = = 1"));
  EXPECT_TRUE(log.Contains("when parsing")) << log.Text();
  broken.Update(16);
  broken.Draw(TVec3());
  EXPECT_EQ(broken.GetCollection().GetCount(), 0);
}

TEST_F(ParticleSystemTest, RunawayScriptsStopAtTheEngineLimits) {
  TLuaParticleSystem s(&renderer);
  // A value table that holds itself would compile forever.
  ASSERT_TRUE(s.Load("SetNumParticles(2)\n"
                     "local v = CreateValue('add', {}); v.params = {v, v}\n"
                     "Init(v)"));
  EXPECT_TRUE(log.Contains("Lua error:")) << log.Text();
  // Members beyond 255 floats are refused.
  ASSERT_TRUE(s.Load("big = Allocate(240); toobig = Allocate(10); zero = Allocate(0)"));
  EXPECT_FALSE(IsNil(s, "big"));
  EXPECT_TRUE(IsNil(s, "toobig"));
  EXPECT_TRUE(IsNil(s, "zero"));
  EXPECT_EQ(s.GetFloatsPerParticle(), 250);
  EXPECT_TRUE(log.Contains("Allocate(10): a particle holds at most 255 floats")) << log.Text();
  // Capacities are kept within what one draw can hold.
  ASSERT_TRUE(s.Load("SetNumParticles(-5)"));
  EXPECT_EQ(s.GetCollection().GetCapacity(), 0);
  ASSERT_TRUE(s.Load("SetNumParticles(100000)"));
  EXPECT_EQ(s.GetCollection().GetCapacity(), 8192);
  EXPECT_TRUE(log.Contains("SetNumParticles(100000)")) << log.Text();
}

TEST_F(ParticleSystemTest, MembersAddedAfterTheCapacityWidenTheParticles) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("SetNumParticles(4); pLife = Allocate(1); RequireVelocity()\n"
                     "pVelocity:Init(Vec2(5, 6)); pLife:Init(9)"));
  EXPECT_EQ(s.GetCollection().GetCapacity(), 4);
  // The stride is in bytes: 10 renderer floats + pLife 1 + velocity 2 = 13 floats, even though the
  // members were added after SetNumParticles.
  EXPECT_EQ(s.GetCollection().GetStride(), 13 * 4);
  s.CreateParticles(4);
  for (const float* p : s.GetCollection().GetLiveList()) {
    EXPECT_EQ(p[10], 9);
    EXPECT_EQ(p[11], 5);
    EXPECT_EQ(p[12], 6);
  }
}

// Indexing is 1-based. pA is (-1, -2), so pB = pA[2] * 10 = -20 and the position is (pB, pA[1]) =
// (-20, -1).
TEST_F(ParticleSystemTest, UnaryMinusAndIndexing) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("SetNumParticles(1); pA = Allocate(2); pB = Allocate(1)\n"
                     "pA:Init(-Vec2(1, 2))\n"
                     "pB:Init(pA[2] * 10)\n"
                     "pPosition:Init(fVec(pB, pA[1]))"));
  s.CreateParticles(1);
  const float* p = s.GetCollection().GetLiveList().front();
  EXPECT_EQ(p[10], -1);
  EXPECT_EQ(p[11], -2);
  EXPECT_EQ(p[12], -20);
  EXPECT_EQ(p[0], -20);
  EXPECT_EQ(p[1], -1);
}

TEST_F(ParticleSystemTest, CustomFunctionsBecomeMembers) {
  FTestConstant wind({3, -1});
  TLuaParticleSystem s(&renderer);
  // A custom function becomes a member with base -1, which takes no floats in the particle, and
  // the function object takes the member's name.
  EXPECT_EQ(s.AddFunction("pWind", &wind), -1);
  EXPECT_EQ(wind.GetName(), TSharedString("pWind"));
  ASSERT_TRUE(s.Load("wb, ws = GetParticleMemberParts(pWind)\n"
                     "SetNumParticles(1); pPosition:Anim(pPosition + pWind); pScale:Anim(pWind[1])"));
  EXPECT_EQ(Number(s, "wb"), -1);
  EXPECT_EQ(Number(s, "ws"), 2);
  s.CreateParticles(1);
  // The wind (3, -1) is added on each update without time scaling. Two updates give x = 6 and y =
  // -2, and pScale takes its first part, 3.
  s.Update(10);
  s.Update(10);
  EXPECT_EQ(Floats(s, 0).at(0), 6);
  EXPECT_EQ(Floats(s, 1).at(0), -2);
  EXPECT_EQ(Floats(s, 4).at(0), 3);
}

TEST_F(ParticleSystemTest, RendererOptionsTextureDrawAndDone) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("SetNumParticles(3); SetBlendMode(kBlendAdditiveAlpha); SetRendererOption4('x', 1, 2, 3, 4)\n"
                     "SetRendererOption2('y', 5, 6, 7); SetTexture('nothing/here')\n"
                     "function Update(s) Spawn(1); if GetParticleCount() == 2 then Done() end end"));
  // Options reach the renderer in script order. SetRendererOption2 passes its first two values and
  // zeros the rest, dropping the 7.
  EXPECT_EQ(renderer.options, (std::vector<std::string>{"blendmode 2.000000 0.000000 0.000000 0.000000",
                                                        "x 1.000000 2.000000 3.000000 4.000000",
                                                        "y 5.000000 6.000000 0.000000 0.000000"}));
  EXPECT_EQ(renderer.textures, 0) << "a texture that is not found leaves the renderer's";
  s.Draw(TVec3(1, 2, 3));
  // Draw calls Render only when particles are alive.
  EXPECT_TRUE(renderer.renders.empty()) << "nothing alive, nothing drawn";
  s.Update(10);
  EXPECT_FALSE(s.IsDone());
  s.Update(10);
  // Done is called in the update that brings the count to 2. Draw then passes the alpha set by
  // SetAlpha, the live count and the capacity.
  EXPECT_TRUE(s.IsDone());
  s.SetAlpha(0.5f);
  s.Draw(TVec3(1, 2, 3));
  ASSERT_EQ(renderer.renders.size(), 1u);
  EXPECT_EQ(renderer.renders[0].position, TVec3(1, 2, 3));
  EXPECT_EQ(renderer.renders[0].alpha, 0.5f);
  EXPECT_EQ(renderer.renders[0].live, 2u);
  EXPECT_EQ(renderer.renders[0].capacity, 3);
  ASSERT_TRUE(s.Load("x = 1"));
  EXPECT_FALSE(s.IsDone()) << "loading starts over";
}

TEST_F(ParticleSystemTest, TheSeededGeneratorIsShared) {
  // The two systems share one generator. After reseeding, their draws come from one stream in call
  // order, so the mirror is consumed in the same order: a's range, a's float, then b's range.
  TLuaParticleSystem a(&renderer), b(&renderer);
  ASSERT_NE(TLuaParticleSystem::GetGenerator(), nullptr);
  EXPECT_EQ(TLuaParticleSystem::GetLiveSystemCount(), 2);
  TMersenneTwister mirror;
  const uint32_t seed[4] = {1, 2, 3, 4};
  mirror.SeedArray(seed, 4);
  const uint32_t again[4] = {1, 2, 3, 4};
  TLuaParticleSystem::SetGeneratorSeed(again);
  ASSERT_TRUE(a.Load("r1 = RandomRange(1, 6); f1 = RandomFloat()"));
  ASSERT_TRUE(b.Load("r2 = RandomRange(-3, 3)"));
  EXPECT_EQ(Number(a, "r1"), mirror.NextInRange(1, 6));
  // RandomFloat scales one raw Next() value by the constant written here.
  EXPECT_FLOAT_EQ(float(Number(a, "f1")), float(double(mirror.Next()) * 2.3283063671497593e-10));
  EXPECT_EQ(Number(b, "r2"), mirror.NextInRange(-3, 3));
}

TEST_F(ParticleSystemTest, WithoutATestSeedTheGeneratorTakesAUniqueId) {
  TLuaParticleSystem::SetGeneratorSeed(nullptr);
  auto& services = GetPlatformServices();
  const auto saved = services.createGuid;
  // Without a test seed, the generator is seeded from createGuid's 16 bytes, read as four 32-bit
  // words in native byte order. The original service is put back afterwards.
  services.createGuid = [](uint8_t guid[16]) {
    for (int i = 0; i < 16; ++i) guid[i] = uint8_t(i * 17 + 3);
    return true;
  };
  {
    TLuaParticleSystem s(&renderer);
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = uint8_t(i * 17 + 3);
    uint32_t words[4];
    std::memcpy(words, bytes, sizeof words);
    TMersenneTwister mirror;
    mirror.SeedArray(words, 4);
    EXPECT_EQ(TLuaParticleSystem::GetGenerator()->Next(), mirror.Next());
  }
  services.createGuid = saved;
}

TEST_F(ParticleSystemTest, OddScriptValuesCompileToNothing) {
  TLuaParticleSystem s(&renderer);
  ASSERT_TRUE(s.Load("SetNumParticles(2)\n"
                     "w1 = CompileParam(print); w2 = CompileParam(true); w3 = CompileParam({})\n"
                     "w5 = CompileParam(CreateValue(42, {1, 2}))\n"
                     "pScale:Init(fVec(1, 2, 3, 4, 5))\n"
                     "CreateParticles(2)"));
  EXPECT_EQ(Number(s, "w1"), 0);
  EXPECT_EQ(Number(s, "w2"), 0);
  EXPECT_TRUE(IsNil(s, "w3")) << "an empty table is no constant";
  EXPECT_TRUE(IsNil(s, "w5"));
  EXPECT_TRUE(log.Contains("Lua error: Type not found: 42")) << log.Text();
  // The five-part fVec is refused, so pScale's init does nothing and the two particles created by
  // the script keep scale 1.
  s.Update(10);
  // The five-part vector refused: the particles keep their default scale.
  ASSERT_EQ(s.GetCollection().GetCount(), 2);
  EXPECT_EQ(Floats(s, 4), (std::vector<float>{1, 1}));
  // A command without operands is a script error, reported, and the
  // system goes on.
  EXPECT_TRUE(s.Load("w4 = CompileParam({cmd = 'add'})"));
  EXPECT_TRUE(IsNil(s, "w4"));
  EXPECT_TRUE(log.Contains("DoLuaString Lua Error:")) << log.Text();
  s.Update(10);
  EXPECT_EQ(s.GetCollection().GetCount(), 2);
}

TEST_F(ParticleSystemTest, GeneratorLivesWithTheSystems) {
  {
    // The generator is created with the first live system and destroyed with the last one.
    TLuaParticleSystem a(&renderer);
    EXPECT_NE(TLuaParticleSystem::GetGenerator(), nullptr);
  }
  EXPECT_EQ(TLuaParticleSystem::GetGenerator(), nullptr);
  EXPECT_EQ(TLuaParticleSystem::GetLiveSystemCount(), 0);
}

TEST_F(ParticleSystemTest, EffectFilesKeepTheirFolder) {
  TempFolder files;
  files.Write("fx/smoke.lua", "SetNumParticles(2); loaded = 1\n");
  files.Write("fx/bad.lua", "SetNumParticles(2) x = = 1\n");
  TLuaParticleSystem s(&renderer);
  const std::string folder = "::" + files.path() + "/fx/";
  // Loading a file records its folder and puts that folder first on LUA_PATH, ahead of the asset
  // folders.
  ASSERT_TRUE(s.Load((folder + "smoke.lua").c_str()));
  EXPECT_EQ(Number(s, "loaded"), 1);
  EXPECT_EQ(std::string(s.GetFolder().CStr()), folder);
  EXPECT_EQ(String(s, "LUA_PATH"), folder + "?;assets/?;assets/fx/?");
  EXPECT_EQ(s.GetCollection().GetCapacity(), 2);

  TLuaParticleSystem missing(&renderer);
  // Unlike loading text, loading a file returns false when the file is missing or does not parse.
  EXPECT_FALSE(missing.Load((folder + "none.lua").c_str()));
  EXPECT_FALSE(missing.Load((folder + "bad.lua").c_str()));
  EXPECT_TRUE(log.Contains("Lua error:")) << log.Text();
}

TEST_F(ParticleSystemTest, SharedStateModeNumbersTheSystems) {
  // With lpsonescript set, the systems share one script and get consecutive numbers. Each system's
  // Update is kept as the global Update followed by that number.
  ScopedSetting oneScript("lpsonescript", "1");
  auto* a = new TLuaParticleSystem(&renderer);
  auto* b = new TLuaParticleSystem(&renderer);
  EXPECT_TRUE(a->IsSharedState());
  EXPECT_EQ(a->GetScript(), b->GetScript());
  EXPECT_EQ(b->GetSystemNumber(), a->GetSystemNumber() + 1);
  const std::string na = "Update" + std::to_string(a->GetSystemNumber());
  const std::string nb = "Update" + std::to_string(b->GetSystemNumber());
  ASSERT_TRUE(a->Load("SetNumParticles(4); function Update(s) Spawn(1); if GetParticleCount() == 4 then Done() end end"));
  ASSERT_TRUE(b->Load("SetNumParticles(4); function Update(s) Spawn(2) end"));
  EXPECT_FALSE(IsNil(*a, na.c_str()));
  EXPECT_FALSE(IsNil(*a, nb.c_str()));
  // The counts trace as a = 1, b = 2, a = 2, b = 4, a = 3, then a = 4 calls Done. b is already at
  // its capacity of 4 and stays there.
  a->Update(10);
  b->Update(10);
  a->Update(10);
  EXPECT_EQ(a->GetCollection().GetCount(), 2) << "each system runs its own Update and spawns into itself";
  EXPECT_EQ(b->GetCollection().GetCount(), 2);
  b->Update(10);
  a->Update(10);
  EXPECT_EQ(b->GetCollection().GetCount(), 4);
  EXPECT_EQ(a->GetCollection().GetCount(), 3);
  EXPECT_FALSE(a->IsDone()) << "a's script counts a's particles, not b's";
  a->Update(10);
  EXPECT_TRUE(a->IsDone());
  EXPECT_FALSE(b->IsDone());
  // Deleting a removes its numbered Update global, and b keeps running.
  delete a;
  EXPECT_TRUE(IsNil(*b, na.c_str()));
  b->Update(10);
  EXPECT_EQ(b->GetCollection().GetCount(), 4);
  delete b;
}

// The demo fountain: a fixed seed and fixed steps give the same particles
// every run.
const std::string kFountain = std::string("::") + QX_SOURCE_DIR + "/tests/core/particles/fixtures/fountain.lua";

TEST_F(ParticleSystemTest, FountainRunsToItsEnd) {
  std::vector<float> firstRun;
  for (int run = 0; run < 2; ++run) {
    const uint32_t seed[4] = {9, 8, 7, 6};
    TLuaParticleSystem::SetGeneratorSeed(seed);
    TLuaParticleSystem s(&renderer);
    ASSERT_TRUE(s.Load(kFountain.c_str()));
    std::vector<int> counts;
    int updates = 0;
    while (!s.IsDone() && updates < 1000) {
      s.Update(50);
      ++updates;
      if (updates % 10 == 0) counts.push_back(s.GetCollection().GetCount());
      // The heights of the live particles at update 20 are kept from the first run and compared in
      // the second, which uses the same seed.
      if (updates == 20 && run == 0) firstRun = Floats(s, 1);
      if (updates == 20 && run == 1) {
        EXPECT_EQ(Floats(s, 1), firstRun) << "the same seed gives the same particles";
      }
      // No particle lives past 1.5 s, and alpha never goes below 0.
      for (float life : Floats(s, 10)) ASSERT_LE(life, 1.5f + 1e-4f);
      for (float alpha : Floats(s, 8)) ASSERT_GE(alpha, 0.0f);
    }
    // 80 a second: 40 in the first half second; the oldest live 1.5 s, so
    // from then on about 120 stay alive until spawning stops after 3 s.
    ASSERT_GE(counts.size(), 8u);
    EXPECT_EQ(counts[0], 40);
    EXPECT_EQ(counts[2], 120);
    EXPECT_EQ(counts[4], 120);
    EXPECT_TRUE(s.IsDone());
    EXPECT_EQ(s.GetCollection().GetCount(), 0);
    // Spawning ends after update 61 (3 s); the last particles expire when
    // their life passes 1.5 s, at update 91, and the next update sees none.
    EXPECT_EQ(updates, 92);
  }
}

}  // namespace
