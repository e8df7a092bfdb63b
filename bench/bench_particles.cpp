// Script-driven particles: 10,000 live particles (two systems of 5,000, a
// fountain with velocity, gravity, a life counter, an alpha fade and
// expiry), updated at 60 steps a second and drawn by the 2-D particle
// renderer. Figures: the update alone, the update with the renderer's
// vertex work over the recording device, and whole frames on the OpenGL
// device headless (offscreen video driver).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "bench/support/renderhosts.h"
#include "core/graphics/renderer.h"
#include "core/particles/luaparticlesystem.h"

namespace {

constexpr int kSystems = 2;
constexpr int kPerSystem = 5000;
constexpr int kStepMs = 16;

constexpr const char* kEffect =
    "SetNumParticles(5000); SetBlendMode(kBlendAdditiveAlpha)\n"
    "pLife = Allocate(1); RequireVelocity()\n"
    "pVelocity:Init(fRange(Vec2(-40, -120), Vec2(40, -60)))\n"
    "pPosition:Init(fRange(Vec2(0, 300), Vec2(800, 300)))\n"
    "pLife:Init(fRange(0, 1.5))\n"
    "pLife:Anim(pLife + fTimeScale(1))\n"
    "pPosition:Anim(pPosition + fTimeScale(pVelocity))\n"
    "SetUpGravity(200)\n"
    "pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 2, 0)))\n"
    "Anim(fExpire(fGreater(pLife, 2)))\n"
    "function Update(s) CreateParticles(5000) end\n";

struct Effects {
  Effects() {
    const uint32_t seed[4] = {1, 2, 3, 4};
    TLuaParticleSystem::SetGeneratorSeed(seed);
    for (int i = 0; i < kSystems; ++i) {
      systems.push_back(std::make_unique<TLuaParticleSystem>());
      systems.back()->Load(kEffect);
    }
    // Let lives spread out so that particles expire and respawn every step.
    for (int i = 0; i < 120; ++i) Update();
  }
  void Update() {
    for (auto& s : systems) s->Update(kStepMs);
  }
  void Draw() {
    for (auto& s : systems) s->Draw(TVec3(0, 0, 0));
  }
  int Live() const {
    int n = 0;
    for (const auto& s : systems) n += s->GetCollection().GetCount();
    return n;
  }
  std::vector<std::unique_ptr<TLuaParticleSystem>> systems;
};

void update(benchmark::State& state) {
  Effects effects;
  for (auto _ : state) effects.Update();
  state.counters["live[particles]"] = effects.Live();
  state.counters["particles[per_s]"] = benchmark::Counter(double(effects.Live()) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(update);

void update_and_vertices(benchmark::State& state) {
  WithFakeRenderer([&state](TRenderer* renderer, const std::function<void()>& frameDone) {
    Effects effects;
    for (auto _ : state) {
      effects.Update();
      renderer->BeginDraw();
      renderer->Begin2d();
      effects.Draw();
      renderer->End2d();
      renderer->EndDraw(false);
      frameDone();
    }
    state.counters["live[particles]"] = effects.Live();
  });
}
BENCHMARK(update_and_vertices);

// Whole frames on the real device: update, draw, present.
void gl_frame(benchmark::State& state) {
  WithGlRenderer(state, "particles", [&state](TRenderer* renderer) {
    Effects effects;
    for (auto _ : state) {
      effects.Update();
      renderer->BeginDraw();
      renderer->FillRectangle(TPixelRect(0, 0, 800, 600), TRgbaColor(0, 0, 0, 1));
      renderer->Begin2d();
      effects.Draw();
      renderer->End2d();
      renderer->EndDraw(true);
    }
    state.counters["live[particles]"] = effects.Live();
    state.counters["fps[fps]"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  });
}
BENCHMARK(gl_frame)->MinTime(2.0)->UseRealTime();

}  // namespace
