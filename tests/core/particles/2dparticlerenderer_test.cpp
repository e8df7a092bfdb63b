// The 2-D particle renderer over the recording fake device: the quads it
// writes, the shared vertex and index arrays, and the states it leaves.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/graphics/animatedtexture.h"
#include "core/graphics/assetmanager.h"
#include "core/graphics/texture.h"
#include "core/particles/2dparticlerenderer.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/core/runtime/scopedsetting.h"

namespace {

using Particle = std::array<float, 10>;

// Copies the renderer's ten defaults, so a test only overwrites the floats it needs. The attribute
// script lays them out as position 0-1, up 2-3, scale 4, colour 5-8 and frame 9.
Particle Defaults(const T2dParticleRenderer& r) {
  Particle p;
  std::memcpy(p.data(), r.GetAttributeDefaults(), sizeof(float) * 10);
  return p;
}

class ParticleRenderTest : public DisplayTest {
 protected:
  // The asset manager is installed before TTexture::Get, and TearDown undoes SetUp in reverse
  // order: the texture goes first, while the manager and display are still there.
  void SetUp() override {
    DisplayTest::SetUp();
    SetAssetManager(&assets);
    // A 32 x 16 opaque white texture gives the half sizes 16 and 8 that the corner expectations
    // below are built from, and it leaves vertex colours as the particle sets them.
    ASSERT_TRUE(MakeImage(files / "spark.png", "32x16 --kind rgba --pattern solid:FFFFFFFF"));
    texture = TTexture::Get(("::" + (files / "spark.png")).c_str());
    ASSERT_NE(texture, nullptr);
  }
  void TearDown() override {
    texture.reset();
    SetAssetManager(nullptr);
    DisplayTest::TearDown();
  }

  // Renders the particles in one 2-D block; the vertices of the draw.
  std::vector<TLVertex> Render(T2dParticleRenderer& r, std::vector<Particle>& particles, TVec3 position,
                               float alpha = 1, int32_t capacity = 16) {
    // The list holds pointers into the caller's arrays, so the particles must stay alive and
    // unmoved during the call.
    TParticleList live;
    for (Particle& p : particles) live.push_back(p.data());
    // Clearing earlier draws makes draws.back() this render's draw, so an empty result means the
    // renderer issued no draw.
    device()->draws.clear();
    EXPECT_TRUE(renderer->BeginDraw());
    EXPECT_TRUE(renderer->Begin2d());
    r.Render(position, alpha, live, capacity);
    renderer->End2d();
    renderer->EndDraw(false);
    if (device()->draws.empty()) return {};
    const auto& bytes = device()->draws.back().vertices;
    // Reads the recorded vertex bytes back as TLVertex records; the integer division drops any
    // trailing partial record.
    std::vector<TLVertex> v(bytes.size() / sizeof(TLVertex));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(TLVertex));
    return v;
  }

  TAssetManager assets;
  TempFolder files;
  std::shared_ptr<TTexture> texture;
};

struct Corner {
  float x, y;
};

// Checks four consecutive vertices from first in the order top-left, top-right, bottom-left,
// bottom-right. The ASSERT ends only this helper, not the calling test.
void ExpectCorners(const std::vector<TLVertex>& v, size_t first, std::array<Corner, 4> want, const char* label) {
  ASSERT_GE(v.size(), first + 4) << label;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[first + i].x, want[i].x) << label << " corner " << i;
    EXPECT_FLOAT_EQ(v[first + i].y, want[i].y) << label << " corner " << i;
  }
}

TEST_F(ParticleRenderTest, AttributesAndTheirScript) {
  T2dParticleRenderer r;
  EXPECT_EQ(r.GetAttributeCount(), 10);
  // The defaults are up (0, -1), scale 1, opaque white and frame 0.
  const float want[10] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.GetAttributeDefaults()[i], want[i]) << i;
  EXPECT_STREQ(r.GetAttributeScript(),
               "pPosition = Allocate(2);\npUp = Allocate(2);\npScale = Allocate(1);\npColor = Allocate(4);\n"
               "pFrame = Allocate(1);\n");
  // With no texture, the quad is a unit square.
  EXPECT_EQ(r.GetQuadSize(), TVec2(1, 1));
  r.SetTexture(texture);
  EXPECT_EQ(r.GetQuadSize(), TVec2(32, 16));
  r.SetTexture(nullptr);
  EXPECT_EQ(r.GetQuadSize(), TVec2(32, 16)) << "a null texture keeps the size";
  // The value 2.9 becomes blend mode 2, not 3, so option values are cut, not rounded.
  const float two[4] = {2.9f, 0, 0, 0};
  r.SetOption("blendmode", two);
  EXPECT_EQ(r.GetBlendMode(), 2);
  const float five[4] = {5, 0, 0, 0};
  // An option name the renderer does not know leaves the blend mode as it was.
  r.SetOption("colour", five);
  EXPECT_EQ(r.GetBlendMode(), 2);
}

TEST_F(ParticleRenderTest, QuadsFollowPositionUpAndScale) {
  T2dParticleRenderer r;
  r.SetTexture(texture);
  struct {
    const char* label;
    float up[2];
    float scale;
    std::array<Corner, 4> corners;  // relative to the particle's centre
  } cases[] = {
      {"default", {0, -1}, 1, {{{-16.5f, -8.5f}, {15.5f, -8.5f}, {-16.5f, 7.5f}, {15.5f, 7.5f}}}},
      {"scale 2", {0, -1}, 2, {{{-32.5f, -16.5f}, {31.5f, -16.5f}, {-32.5f, 15.5f}, {31.5f, 15.5f}}}},
      // Up pointing right: the quad turns a quarter, width along y.
      {"quarter turn", {1, 0}, 1, {{{7.5f, -16.5f}, {7.5f, 15.5f}, {-8.5f, -16.5f}, {-8.5f, 15.5f}}}},
  };
  // The particle offset (10, 20) plus the block position (100, 50) puts the centre at (110, 70).
  // Each corner is the centre plus or minus the half size, shifted by -0.5. For example, the
  // default left edge is 110 - 16 - 0.5 = 93.5.
  for (const auto& c : cases) {
    Particle p = Defaults(r);
    p[0] = 10;
    p[1] = 20;
    p[2] = c.up[0];
    p[3] = c.up[1];
    p[4] = c.scale;
    std::vector<Particle> ps{p};
    const auto v = Render(r, ps, TVec3(100, 50, 0.25f));
    std::array<Corner, 4> want = c.corners;
    for (Corner& k : want) {
      k.x += 110;
      k.y += 70;
    }
    ExpectCorners(v, 0, want, c.label);
    ASSERT_EQ(v.size(), 4u);
    // The block position's z goes into the vertices. The reserved and specular fields always get
    // the fixed values checked here.
    EXPECT_FLOAT_EQ(v[0].z, 0.25f);
    EXPECT_FLOAT_EQ(v[0].reserved, 0.5f);
    EXPECT_EQ(v[0].specular, 0xFFFFFFFFu);
    // The texture coordinates span the whole texture, from (0, 0) at the first corner to (1, 1) at
    // the last.
    EXPECT_EQ(v[0].u, 0);
    EXPECT_EQ(v[0].v, 0);
    EXPECT_EQ(v[3].u, 1);
    EXPECT_EQ(v[3].v, 1);
  }
}

// The colour is packed as ARGB bytes, and the factor scales only alpha. For example, colour (1, 0,
// 0.5, 1) with factor 0.5 gives alpha 0.5 * 255 = 127.5, stored as 0x7F, with red FF, green 00 and
// blue 7F. Each byte is clamped to 0..255.
TEST_F(ParticleRenderTest, ColourAndAlphaFactor) {
  T2dParticleRenderer r;
  struct {
    float colour[4];
    float factor;
    uint32_t diffuse;
  } cases[] = {
      {{1, 1, 1, 0.5f}, 1, 0x7FFFFFFFu},
      {{1, 0, 0.5f, 1}, 0.5f, 0x7FFF007Fu},
      {{2, -1, 0, 1}, 1, 0xFFFF0000u},  // channels clamp
      {{0, 0, 0, 1}, 3, 0xFF000000u},   // the factor cannot push alpha past 255
  };
  for (const auto& c : cases) {
    Particle p = Defaults(r);
    std::memcpy(&p[5], c.colour, sizeof c.colour);
    std::vector<Particle> ps{p};
    const auto v = Render(r, ps, TVec3(), c.factor);
    ASSERT_EQ(v.size(), 4u);
    for (const TLVertex& x : v) EXPECT_EQ(x.diffuse, c.diffuse) << std::hex << c.diffuse;
  }
}

TEST_F(ParticleRenderTest, OneIndexedDrawWithTheSharedPattern) {
  T2dParticleRenderer r;
  r.SetTexture(texture);
  const float additive[4] = {2, 0, 0, 0};
  r.SetOption("blendmode", additive);
  std::vector<Particle> ps(3, Defaults(r));
  for (int i = 0; i < 3; ++i) ps[i][0] = float(i * 100);
  // The destination blend is read before drawing so the test can show that the renderer restores
  // it afterwards.
  const uint32_t normalDest = device()->GetRenderState(GfxRS::DestBlend);
  const auto v = Render(r, ps, TVec3(), 1, 10);
  ASSERT_EQ(device()->draws.size(), 1u);
  const auto& draw = device()->draws.back();
  EXPECT_EQ(draw.type, 4);
  EXPECT_EQ(draw.texture, texture->GetData()->GetSurface());
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ(v[4].x, 100 - 16.5f) << "the second particle follows the first";
  // Each quad's six indices are base+0, 1, 2 and base+1, 3, 2, and base steps by 4 per particle.
  EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6, 8, 9, 10, 9, 11, 10}));
  EXPECT_NE(draw.destBlend, normalDest) << "drawn additively";
  EXPECT_EQ(device()->GetRenderState(GfxRS::DestBlend), normalDest) << "blend mode 0 afterwards";

  // The shared arrays hold twice the capacity.
  EXPECT_EQ(T2dParticleRenderer::SharedVertices().size(), 80u);
  EXPECT_EQ(T2dParticleRenderer::SharedIndices().size(), 120u);
  EXPECT_EQ(T2dParticleRenderer::SharedIndices()[114], 76);
  // A smaller capacity keeps them; a larger one grows them, for every renderer.
  T2dParticleRenderer other;
  // Capacity 5 needs only 10 quads, so the arrays stay as they are. Capacity 30 grows them to 60
  // quads, which is 240 vertices and 360 indices.
  Render(other, ps, TVec3(), 1, 5);
  EXPECT_EQ(T2dParticleRenderer::SharedVertices().size(), 80u);
  Render(other, ps, TVec3(), 1, 30);
  EXPECT_EQ(T2dParticleRenderer::SharedVertices().size(), 240u);
  EXPECT_EQ(T2dParticleRenderer::SharedIndices().size(), 360u);
}

TEST_F(ParticleRenderTest, ArraysGoWithTheLastRenderer) {
  {
    // Capacity 4 sizes the arrays for 8 quads, which is 32 vertices. Destroying b leaves the
    // arrays in place while a still exists, and destroying a, the last renderer, empties them.
    T2dParticleRenderer a;
    std::vector<Particle> ps(1, Defaults(a));
    Render(a, ps, TVec3(), 1, 4);
    {
      T2dParticleRenderer b;
    }
    EXPECT_EQ(T2dParticleRenderer::SharedVertices().size(), 32u);
  }
  EXPECT_TRUE(T2dParticleRenderer::SharedVertices().empty());
  EXPECT_TRUE(T2dParticleRenderer::SharedIndices().empty());
}

TEST_F(ParticleRenderTest, BrokenIndexedVerticesDrawPlainTriangles) {
  // With brokenindexedverts set, each quad is written as six plain vertices and no index array is
  // kept. Capacity 100 therefore gives 200 quads * 6 = 1200 vertices.
  ScopedSetting broken("brokenindexedverts", "1");
  T2dParticleRenderer r;
  EXPECT_TRUE(r.HasBrokenIndexedVertices());
  r.SetTexture(texture);
  std::vector<Particle> ps(2, Defaults(r));
  ps[1][0] = 50;
  const auto v = Render(r, ps, TVec3(), 1, 100);
  EXPECT_EQ(T2dParticleRenderer::SharedVertices().size(), 1200u);
  EXPECT_TRUE(T2dParticleRenderer::SharedIndices().empty());
  ASSERT_EQ(device()->draws.size(), 1u);
  EXPECT_TRUE(device()->draws.back().indices.empty());
  ASSERT_EQ(v.size(), 12u);
  // top-left, top-right, bottom-left, top-right, bottom-right, bottom-left
  const float xs[6] = {-16.5f, 15.5f, -16.5f, 15.5f, 15.5f, -16.5f};
  const float ys[6] = {-8.5f, -8.5f, 7.5f, -8.5f, 7.5f, 7.5f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
    EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
    EXPECT_FLOAT_EQ(v[6 + i].x, xs[i] + 50) << i;
  }
  // An indexed renderer beside it still gets its index pattern.
  ScopedSetting fixed("brokenindexedverts", "0");
  T2dParticleRenderer indexed;
  Render(indexed, ps, TVec3(), 1, 100);
  EXPECT_EQ(T2dParticleRenderer::SharedIndices().size(), 1200u);
  EXPECT_EQ(device()->draws.back().indices.size(), 12u);
}

TEST_F(ParticleRenderTest, NothingForNoCapacityAndUntexturedUnitQuads) {
  T2dParticleRenderer r;
  std::vector<Particle> ps(1, Defaults(r));
  // A capacity of 0 produces no draw at all.
  EXPECT_TRUE(Render(r, ps, TVec3(), 1, 0).empty());
  EXPECT_TRUE(device()->draws.empty());
  // An untextured quad has half size 0.5, so the centre 10 gives edges at 10 - 0.5 - 0.5 = 9 and
  // 10 + 0.5 - 0.5 = 10.
  const auto v = Render(r, ps, TVec3(10, 10, 0));
  ExpectCorners(v, 0, {{{9, 9}, {10, 9}, {9, 10}, {10, 10}}}, "unit quad");
  EXPECT_EQ(device()->draws.back().texture, nullptr);
}

TEST_F(ParticleRenderTest, AnimatedTexturesShowOneFramePerParticle) {
  ASSERT_TRUE(MakeImage(files / "sheet.png", "64x32 --kind rgba"));
  files.Write("sparks.xml",
              "<sequence><img w=\"64\" h=\"32\" name=\"sheet.png\"/><framelist>"
              "<frame x=\"0\" y=\"0\" w=\"40\" h=\"32\"/>"
              "<frame x=\"40\" y=\"0\" w=\"20\" h=\"16\" regx=\"5\" regy=\"7\"/>"
              "</framelist></sequence>");
  auto sheet = TAnimatedTexture::GetWithMask(("::" + (files / "sparks.xml")).c_str(), "", "");
  ASSERT_NE(sheet, nullptr);
  // tw and th are the sheet size, 64 x 32, which divides frame pixels into texture coordinates.
  const float tw = float(sheet->GetSize().first), th = float(sheet->GetSize().second);
  T2dParticleRenderer r;
  r.SetTexture(sheet);
  EXPECT_EQ(r.GetQuadSize(), TVec2(40, 32)) << "the current frame's size";
  struct {
    const char* label;
    bool frameSizes;
    float frame;
    float left, top;             // the first corner
    float u0, v0, u1, v1;        // the texture rectangle
  } cases[] = {
      {"frame 0", false, 0, 79.5f, 83.5f, 0, 0, 40 / tw, 32 / th},
      {"frame 1 keeps the quad size", false, 1.7f, 79.5f, 83.5f, 40 / tw, 0, 60 / tw, 16 / th},
      {"a frame out of range", false, 5, 79.5f, 83.5f, 0, 0, 0, 0},
      {"frame 0 at its own size", true, 0, 79.5f, 83.5f, 0, 0, 40 / tw, 32 / th},
      // 20 x 16 around a centre moved by (0 - 5, 0 - 7) and ((20 - 40) / 2, (16 - 32) / 2).
      {"frame 1 at its own size", true, 1, 74.5f, 76.5f, 40 / tw, 0, 60 / tw, 16 / th},
  };
  for (const auto& c : cases) {
    // The setting is scoped to each case. With it set to 1, the quad takes the frame's own size
    // and registration; with 0, it keeps the first frame's 40 x 32. The centre 100 gives 100 - 20
    // - 0.5 = 79.5 and 100 - 16 - 0.5 = 83.5. Frame 1.7 shows frame 1, and a frame past the list
    // gets an all-zero texture rectangle.
    ScopedSetting setting("animatedparticles", c.frameSizes ? "1" : "0");
    Particle p = Defaults(r);
    p[0] = p[1] = 100;
    p[9] = c.frame;
    std::vector<Particle> ps{p};
    const auto v = Render(r, ps, TVec3());
    ASSERT_EQ(v.size(), 4u) << c.label;
    EXPECT_FLOAT_EQ(v[0].x, c.left) << c.label;
    EXPECT_FLOAT_EQ(v[0].y, c.top) << c.label;
    EXPECT_FLOAT_EQ(v[0].u, c.u0) << c.label;
    EXPECT_FLOAT_EQ(v[0].v, c.v0) << c.label;
    EXPECT_FLOAT_EQ(v[3].u, c.u1) << c.label;
    EXPECT_FLOAT_EQ(v[3].v, c.v1) << c.label;
  }
  // The renderer puts back the 40 x 32 quad size after drawing frames at their own sizes.
  EXPECT_EQ(r.GetQuadSize(), TVec2(40, 32)) << "the quad size is put back";
}

// A single draw is capped at kMaxParticles quads even when more particles are live. The last index
// is base + 2 of the last quad, which is 4 * kMaxParticles - 4 + 2. The shared index array stays
// within what 16-bit indices can address: 65536 / 4 quads * 6.
TEST_F(ParticleRenderTest, OneDrawNeverPassesTheIndexRange) {
  T2dParticleRenderer r;
  std::vector<Particle> ps(T2dParticleRenderer::kMaxParticles + 5, Defaults(r));
  const auto v = Render(r, ps, TVec3(), 1, T2dParticleRenderer::kMaxParticles + 5);
  EXPECT_EQ(v.size(), size_t(T2dParticleRenderer::kMaxParticles) * 4);
  const auto& indices = device()->draws.back().indices;
  ASSERT_EQ(indices.size(), size_t(T2dParticleRenderer::kMaxParticles) * 6);
  EXPECT_EQ(indices.back(), T2dParticleRenderer::kMaxParticles * 4 - 2);
  EXPECT_LE(T2dParticleRenderer::SharedIndices().size(), size_t(65536 / 4 * 6));
}

}  // namespace
