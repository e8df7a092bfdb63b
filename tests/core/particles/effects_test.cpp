// The demo effects of the fixtures folder, run with fixed steps and a seeded
// generator: smoke with a custom wind function, sparks showing frames of an
// animated texture found beside the script.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/graphics/assetmanager.h"
#include "core/particles/2dparticlerenderer.h"
#include "core/particles/luaparticlesystem.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/core/particles/particletesting.h"

namespace {

std::string Fixture(const char* name) {
  return TempFolder::ReadFile(std::string(QX_SOURCE_DIR) + "/tests/core/particles/fixtures/" + name);
}

class EffectTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SetAssetManager(&assets);
    const uint32_t seed[4] = {5, 6, 7, 8};
    TLuaParticleSystem::SetGeneratorSeed(seed);
  }
  void TearDown() override {
    TLuaParticleSystem::SetGeneratorSeed(nullptr);
    SetAssetManager(nullptr);
    DisplayTest::TearDown();
  }
  // The effect copied into a folder of its own, as the game keeps them.
  std::string Install(const char* name) {
    files.Write(std::string("fx/") + name, Fixture(name));
    return "::" + (files / "fx/") + name;
  }

  TAssetManager assets;
  TempFolder files;
};

float Fade(float life) {
  // 0 -> 0.8 over the first half second, then -> 0 over 1.5 s.
  if (life < 0.5f) return life / 0.5f * 0.8f;
  if (life < 2.0f) return 0.8f + (life - 0.5f) / 1.5f * (0.0f - 0.8f);
  return 0;
}

TEST_F(EffectTest, SmokeDriftsWithTheWindAndFades) {
  FTestConstant wind({10, 0});
  TLuaParticleSystem smoke;
  smoke.AddFunction("pWind", &wind);
  ASSERT_TRUE(smoke.Load(Install("smoke.lua").c_str()));
  for (int i = 0; i < 150; ++i) smoke.Update(20);  // three seconds
  const TParticleCollection& c = smoke.GetCollection();
  // 20 a second, each living two seconds: 40 alive.
  EXPECT_EQ(c.GetCount(), 40);
  for (const float* p : c.GetLiveList()) {
    const float life = p[10], vx = p[11], vy = p[12];
    ASSERT_LE(life, 2.0f + 1e-4f);
    EXPECT_NEAR(p[4], 0.5f + life * 0.5f, 1e-3) << "grows";
    EXPECT_NEAR(p[8], Fade(life), 1e-3) << "alpha at life " << life;
    // Starting between -5 and 5, the wind adds 10 a second.
    EXPECT_GE(vx, -5 + 10 * life - 1e-3);
    EXPECT_LE(vx, 5 + 10 * life + 1e-3);
    EXPECT_GE(vy, -30);
    EXPECT_LE(vy, -20);
  }
}

TEST_F(EffectTest, SparksShowFramesOfTheirAnimatedTexture) {
  ASSERT_TRUE(MakeImage(files / "fx/sheet.png", "64x32 --kind rgba"));
  files.Write("fx/sparks.xml",
              "<sequence><img w=\"64\" h=\"32\" name=\"sheet.png\"/><framelist>"
              "<frame x=\"0\" y=\"0\" w=\"32\" h=\"32\"/><frame x=\"32\" y=\"0\" w=\"32\" h=\"32\"/>"
              "</framelist></sequence>");
  TLuaParticleSystem sparks;
  ASSERT_TRUE(sparks.Load(Install("sparks.lua").c_str()));
  auto* renderer2d = static_cast<T2dParticleRenderer*>(sparks.GetRenderer());
  EXPECT_EQ(renderer2d->GetQuadSize(), TVec2(32, 32)) << "the texture was found beside the script";
  EXPECT_EQ(renderer2d->GetBlendMode(), 2);

  int updates = 0;
  bool drewBothFrames = false;
  while (!sparks.IsDone() && updates < 200) {
    sparks.Update(100);
    ++updates;
    device()->draws.clear();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    sparks.Draw(TVec3(400, 300, 0));
    renderer->End2d();
    renderer->EndDraw(false);
    if (sparks.GetCollection().GetCount() == 0) continue;
    ASSERT_EQ(device()->draws.size(), 1u);
    const auto& bytes = device()->draws[0].vertices;
    std::vector<TLVertex> v(bytes.size() / sizeof(TLVertex));
    std::memcpy(v.data(), bytes.data(), bytes.size());
    ASSERT_EQ(v.size(), size_t(sparks.GetCollection().GetCount()) * 4);
    bool left = false, right = false;
    for (size_t i = 0; i < v.size(); i += 4) {
      // Each spark shows one half of the sheet.
      EXPECT_TRUE(v[i].u == 0.0f || v[i].u == 0.5f) << v[i].u;
      EXPECT_FLOAT_EQ(v[i + 3].u - v[i].u, 0.5f);
      (v[i].u == 0 ? left : right) = true;
    }
    drewBothFrames = drewBothFrames || (left && right);
  }
  EXPECT_TRUE(drewBothFrames);
  EXPECT_TRUE(sparks.IsDone());
  // Eight a step for one second (until the timeout runs out), half a second each.
  EXPECT_EQ(updates, 17);
}

}  // namespace
