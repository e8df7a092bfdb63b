// The OpenGL device against Direct3D's rules, headless (SDL offscreen driver).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "tests/support/headlessgl.h"

namespace {

struct LVertex {
  float x, y, z;
  uint32_t reserved;
  uint32_t diffuse, specular;
  float u, v;
};
static_assert(sizeof(LVertex) == 32);

struct TLVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

// Orthographic projection that maps (0,0)-(w,h) onto the viewport with the
// half-pixel shift the renderer uses, z passed through.
GfxMatrix Ortho2d(float w, float h) {
  const float l = 0.5f, r = w + 0.5f, t = 0.5f, b = h + 0.5f;
  GfxMatrix m{};
  m[0] = 2 / (r - l);
  m[5] = 2 / (t - b);
  m[10] = 1;
  m[12] = (l + r) / (l - r);
  m[13] = (t + b) / (b - t);
  m[15] = 1;
  return m;
}

// Run twice: drawing into the back buffer's own framebuffer, and drawing
// straight into the window, which the back buffer uses once a frame has been
// shown where the window keeps its pixels (the off-screen one does).
class GlDeviceTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { HeadlessGl::Open("gltest", 64, 64); }
  static void TearDownTestSuite() { HeadlessGl::Close(); }

  void SetUp() override { Create(64, 64, 32); }
  void TearDown() override { device_.reset(); }

  void Create(int w, int h, int bits) {
    device_.reset();
    GfxCreateParams p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = bits;
    ASSERT_EQ(HeadlessGl::Display()->CreateDevice(p, device_), GfxErr::Ok);
    dev().SetRenderState(GfxRS::ZEnable, 0);
    dev().SetRenderState(GfxRS::Lighting, 0);
    dev().SetRenderState(GfxRS::CullMode, GfxCull::None);
    dev().SetTextureStageState(0, GfxTSS::AlphaOp, GfxTOP::Modulate);
    dev().SetTextureStageState(0, GfxTSS::AlphaArg2, GfxTA::Diffuse);
    dev().SetTransform(GfxTransform::Projection, Ortho2d(static_cast<float>(w), static_cast<float>(h)));
    // A back buffer of the window's size starts in the window; a lock that
    // may write brings its pixels into its own framebuffer, where they stay
    // until a present.
    if (!GetParam()) {
      GfxLockedRect lr;
      ASSERT_EQ(dev().BackBuffer()->Lock(nullptr, 0, lr), GfxErr::Ok);
      dev().BackBuffer()->Unlock();
    }
  }

  GfxDevice& dev() { return *device_; }

  // A quad (x0,y0)-(x1,y1) as a triangle fan of pre-lit vertices.
  void Quad(float x0, float y0, float x1, float y1, uint32_t argb, float u0 = 0, float v0 = 0,
            float u1 = 1, float v1 = 1) {
    LVertex v[4] = {{x0, y0, 0.1f, 0, argb, 0xFF000000, u0, v0},
                    {x1, y0, 0.1f, 0, argb, 0xFF000000, u1, v0},
                    {x1, y1, 0.1f, 0, argb, 0xFF000000, u1, v1},
                    {x0, y1, 0.1f, 0, argb, 0xFF000000, u0, v1}};
    ASSERT_EQ(dev().DrawPrimitive(GfxPrim::TriangleFan, GfxFvf::LVertex, v, 4, 0), GfxErr::Ok);
  }

  uint32_t Pixel(GfxSurface& s, int x, int y) {
    GfxLockedRect lr;
    EXPECT_EQ(s.Lock(nullptr, GfxLock::ReadOnly, lr), GfxErr::Ok);
    uint32_t v = 0;
    const int bpp = GfxBytesPerPixel(s.Desc().format);
    std::memcpy(&v, lr.bits + y * lr.pitch + x * bpp, bpp);
    s.Unlock();
    return v;
  }
  uint32_t BackPixel(int x, int y) {
    return GfxUnpackColor(dev().DisplayFormat(), Pixel(*dev().BackBuffer(), x, y)) & 0xFFFFFF;
  }

  // In the window run every fill starts a new frame, so what follows it is drawn in the window.
  void Fill(uint32_t argb) {
    if (GetParam()) {
      ASSERT_EQ(dev().Present(), GfxErr::Ok);
    }
    ASSERT_EQ(dev().ColorFill(dev().BackBuffer().get(), nullptr,
                              GfxPackColor(dev().DisplayFormat(), ((argb >> 16) & 255) / 255.f,
                                           ((argb >> 8) & 255) / 255.f, (argb & 255) / 255.f,
                                           (argb >> 24) / 255.f)),
              GfxErr::Ok);
  }

  GfxSurfacePtr Texture(GfxFormat format, int w, int h, const std::vector<uint32_t>& pixels,
                        uint32_t caps = GfxCaps::Texture) {
    GfxSurfaceDesc d;
    d.width = w;
    d.height = h;
    d.format = format;
    d.caps = caps;
    GfxSurfacePtr s;
    EXPECT_EQ(dev().CreateSurface(d, s), GfxErr::Ok);
    if (!s) return s;
    GfxLockedRect lr;
    EXPECT_EQ(s->Lock(nullptr, 0, lr), GfxErr::Ok);
    const int bpp = GfxBytesPerPixel(format);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) std::memcpy(lr.bits + y * lr.pitch + x * bpp, &pixels[y * w + x], bpp);
    s->Unlock();
    return s;
  }

  std::unique_ptr<GfxDevice> device_;
};


INSTANTIATE_TEST_SUITE_P(, GlDeviceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "InWindow" : "InTarget"; });

void ExpectNear(uint32_t got, uint32_t want, int tol = 1) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int g = (got >> shift) & 255, w = (want >> shift) & 255;
    EXPECT_LE(std::abs(g - w), tol) << std::hex << "got 0x" << got << " want 0x" << want;
  }
}

TEST_P(GlDeviceTest, QuadCoversExactlyItsPixelsWithDirect3DCentres) {
  Fill(0xFF000000);
  Quad(10, 20, 18, 28, 0xFFFFFFFF);
  EXPECT_EQ(BackPixel(10, 20), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(17, 27), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(9, 20), 0u);
  EXPECT_EQ(BackPixel(18, 20), 0u);
  EXPECT_EQ(BackPixel(10, 19), 0u);
  EXPECT_EQ(BackPixel(10, 28), 0u);
}

TEST_P(GlDeviceTest, PreTransformedVerticesUseScreenPixels) {
  Fill(0xFF000000);
  // Direct3D pixel centres: a TL quad from -0.5 to 7.5 covers pixels 0..7.
  TLVertex v[4] = {{1.5f, 2.5f, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                   {5.5f, 2.5f, 0.5f, 1, 0xFF00FF00, 0, 1, 0},
                   {5.5f, 4.5f, 0.5f, 1, 0xFF00FF00, 0, 1, 1},
                   {1.5f, 4.5f, 0.5f, 1, 0xFF00FF00, 0, 0, 1}};
  ASSERT_EQ(dev().DrawPrimitive(GfxPrim::TriangleFan, GfxFvf::TLVertex, v, 4, 0), GfxErr::Ok);
  EXPECT_EQ(BackPixel(2, 3), 0x00FF00u);
  EXPECT_EQ(BackPixel(5, 4), 0x00FF00u);
  EXPECT_EQ(BackPixel(1, 3), 0u);
  EXPECT_EQ(BackPixel(6, 3), 0u);
  EXPECT_EQ(BackPixel(2, 2), 0u);
  EXPECT_EQ(BackPixel(2, 5), 0u);
}

TEST_P(GlDeviceTest, TexelsMapOneToOneUnderPointFiltering) {
  std::vector<uint32_t> px(16);
  for (int i = 0; i < 16; ++i) px[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16);
  auto tex = Texture(GfxFormat::A8R8G8B8, 4, 4, px);
  dev().SetTexture(0, tex);
  Fill(0xFF000000);
  Quad(8, 8, 12, 12, 0xFFFFFFFF);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(BackPixel(8 + x, 8 + y), px[y * 4 + x] & 0xFFFFFF);
}

// Under the linear filter, a quad whose texels land one to one on pixel centres
// shows the texels unblended; offset by half a pixel or scaled, it blends them.
TEST_P(GlDeviceTest, LinearFilterBlendsOnlyWhereTexelsMissPixelCentres) {
  struct Case {
    const char* name;
    float x0, x1;  // quad columns over a texture of black, white
    int column;
    int low, high;  // range of the red channel there
  };
  const Case cases[] = {
      {"one to one, black", 4, 6, 4, 0, 0},
      {"one to one, white", 4, 6, 5, 255, 255},
      {"half a pixel right", 4.5f, 6.5f, 5, 100, 155},
      {"stretched twice", 4, 8, 5, 40, 100},
  };
  auto tex = Texture(GfxFormat::A8R8G8B8, 2, 1, {0xFF000000, 0xFFFFFFFF});
  dev().SetTexture(0, tex);
  dev().SetTextureStageState(0, GfxTSS::MagFilter, GfxTFilter::Linear);
  dev().SetTextureStageState(0, GfxTSS::MinFilter, GfxTFilter::Linear);
  dev().SetTextureStageState(0, GfxTSS::AddressU, GfxTAddress::Clamp);
  dev().SetTextureStageState(0, GfxTSS::AddressV, GfxTAddress::Clamp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(0xFF0000FF);
    Quad(c.x0, 4, c.x1, 5, 0xFFFFFFFF);
    const int red = static_cast<int>(BackPixel(c.column, 4) >> 16);
    EXPECT_GE(red, c.low);
    EXPECT_LE(red, c.high);
  }
}

// Texture coordinates follow each vertex's w: interpolated with perspective
// where the w differ, linearly across the screen where they share one.
TEST_P(GlDeviceTest, TextureCoordinatesFollowTheVerticesW) {
  struct Case {
    const char* name;
    float leftRhw, rightRhw;
    uint32_t at26, at34;  // a black texel left of u = 0.5, white right of it
  };
  const Case cases[] = {
      {"same w", 0.5f, 0.5f, 0xFFFFFF, 0xFFFFFF},
      {"far right edge", 1.0f, 0.25f, 0x000000, 0xFFFFFF},
  };
  auto tex = Texture(GfxFormat::A8R8G8B8, 2, 1, {0xFF000000, 0xFFFFFFFF});
  dev().SetTexture(0, tex);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(0xFF0000FF);
    TLVertex v[4] = {{-0.5f, -0.5f, 0.5f, c.leftRhw, 0xFFFFFFFF, 0, 0, 0},
                     {39.5f, -0.5f, 0.5f, c.rightRhw, 0xFFFFFFFF, 0, 1, 0},
                     {39.5f, 3.5f, 0.5f, c.rightRhw, 0xFFFFFFFF, 0, 1, 1},
                     {-0.5f, 3.5f, 0.5f, c.leftRhw, 0xFFFFFFFF, 0, 0, 1}};
    ASSERT_EQ(dev().DrawPrimitive(GfxPrim::TriangleFan, GfxFvf::TLVertex, v, 4, 0), GfxErr::Ok);
    EXPECT_EQ(BackPixel(10, 1), 0u);
    EXPECT_EQ(BackPixel(26, 1), c.at26);
    EXPECT_EQ(BackPixel(34, 1), c.at34);
  }
}

// Gathered quads that share one diffuse colour and quads that differ both
// modulate their texels with their own colour.
TEST_P(GlDeviceTest, GatheredQuadsKeepTheirOwnDiffuseColour) {
  auto tex = Texture(GfxFormat::A8R8G8B8, 1, 1, {0xFFFFFFFF});
  dev().SetTexture(0, tex);
  Fill(0xFF000000);
  for (int i = 0; i < 4; ++i) Quad(i * 4.0f, 0, i * 4.0f + 4, 4, 0xFF804020);
  const uint32_t colours[] = {0xFF804020, 0xFF00FF00, 0xFFFFFFFF, 0xFF804020};
  for (int i = 0; i < 4; ++i) Quad(i * 4.0f, 8, i * 4.0f + 4, 12, colours[i]);
  // Untinted (white) quads between tinted ones: each row keeps its own colour.
  for (int i = 0; i < 4; ++i) Quad(i * 4.0f, 16, i * 4.0f + 4, 20, 0xFFFFFFFF);
  for (int i = 0; i < 4; ++i) Quad(i * 4.0f, 24, i * 4.0f + 4, 28, 0xFF804020);
  auto grey = Texture(GfxFormat::A8R8G8B8, 1, 1, {0xFF808080});
  dev().SetTexture(0, grey);
  for (int i = 0; i < 4; ++i) Quad(i * 4.0f, 32, i * 4.0f + 4, 36, 0xFFFFFFFF);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(BackPixel(i * 4 + 1, 1), 0x804020u);
    EXPECT_EQ(BackPixel(i * 4 + 1, 9), colours[i] & 0xFFFFFF);
    EXPECT_EQ(BackPixel(i * 4 + 1, 17), 0xFFFFFFu);
    EXPECT_EQ(BackPixel(i * 4 + 1, 25), 0x804020u);
    EXPECT_EQ(BackPixel(i * 4 + 1, 33), 0x808080u);
  }
}

// The depth buffer made on the first depth-tested draw starts from the value
// of the last depth clear, whole or within a viewport.
TEST_P(GlDeviceTest, DepthTestSeesTheLastDepthClear) {
  dev().SetRenderState(GfxRS::ZEnable, 0);
  ASSERT_EQ(dev().Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 0.3f), GfxErr::Ok);
  dev().SetRenderState(GfxRS::ZEnable, 1);
  dev().SetRenderState(GfxRS::ZWriteEnable, 1);
  LVertex behind[4] = {{0, 0, 0.5f, 0, 0xFFFF0000, 0, 0, 0}, {8, 0, 0.5f, 0, 0xFFFF0000, 0, 0, 0},
                       {8, 8, 0.5f, 0, 0xFFFF0000, 0, 0, 0}, {0, 8, 0.5f, 0, 0xFFFF0000, 0, 0, 0}};
  LVertex before[4] = {{8, 0, 0.2f, 0, 0xFF00FF00, 0, 0, 0}, {16, 0, 0.2f, 0, 0xFF00FF00, 0, 0, 0},
                       {16, 8, 0.2f, 0, 0xFF00FF00, 0, 0, 0}, {8, 8, 0.2f, 0, 0xFF00FF00, 0, 0, 0}};
  dev().DrawPrimitive(GfxPrim::TriangleFan, GfxFvf::LVertex, behind, 4, 0);
  dev().DrawPrimitive(GfxPrim::TriangleFan, GfxFvf::LVertex, before, 4, 0);
  EXPECT_EQ(BackPixel(2, 2), 0u);
  EXPECT_EQ(BackPixel(10, 2), 0x00FF00u);
  // A clear within a viewport leaves the rest of the depth buffer as it was.
  Create(64, 64, 32);
  ASSERT_EQ(dev().Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 0.3f), GfxErr::Ok);
  ASSERT_EQ(dev().SetViewport({0, 0, 8, 8, 0, 1}), GfxErr::Ok);
  ASSERT_EQ(dev().Clear(GfxClear::ZBuffer, 0, 1.0f), GfxErr::Ok);
  ASSERT_EQ(dev().SetViewport({0, 0, 64, 64, 0, 1}), GfxErr::Ok);
  dev().SetRenderState(GfxRS::ZEnable, 1);
  behind[1].x = behind[2].x = 16;
  dev().DrawPrimitive(GfxPrim::TriangleFan, GfxFvf::LVertex, behind, 4, 0);
  EXPECT_EQ(BackPixel(2, 2), 0xFF0000u);
  EXPECT_EQ(BackPixel(10, 2), 0u);
}

struct BlendCase {
  const char* name;
  uint32_t src, dst;
  // result per channel from s (source colour), sa (source alpha), d (destination)
  float (*formula)(float s, float sa, float d);
};

TEST_P(GlDeviceTest, BlendFactorsShareColourAndAlpha) {
  const BlendCase cases[] = {
      {"normal", GfxBlend::SrcAlpha, GfxBlend::InvSrcAlpha,
       [](float s, float sa, float d) { return s * sa + d * (1 - sa); }},
      {"additive", GfxBlend::SrcAlpha, GfxBlend::One,
       [](float s, float sa, float d) { return std::min(1.0f, s * sa + d); }},
      {"subtractive", GfxBlend::Zero, GfxBlend::InvSrcColor,
       [](float s, float sa, float d) { return d * (1 - s); }},
      {"multiplicative", GfxBlend::Zero, GfxBlend::SrcColor,
       [](float s, float sa, float d) { return d * s; }},
      {"one-one", GfxBlend::One, GfxBlend::One,
       [](float s, float sa, float d) { return std::min(1.0f, s + d); }},
  };
  const uint32_t dst = 0xFF604020, src = 0x80C08040;
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(dst);
    dev().SetRenderState(GfxRS::AlphaBlendEnable, 1);
    dev().SetRenderState(GfxRS::SrcBlend, c.src);
    dev().SetRenderState(GfxRS::DestBlend, c.dst);
    Quad(0, 0, 4, 4, src);
    const float sa = (src >> 24) / 255.0f;
    uint32_t want = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const float s = ((src >> shift) & 255) / 255.0f, d = ((dst >> shift) & 255) / 255.0f;
      want |= static_cast<uint32_t>(std::lround(c.formula(s, sa, d) * 255)) << shift;
    }
    ExpectNear(BackPixel(1, 1), want);
  }
}

TEST_P(GlDeviceTest, AlphaTestDiscardsZeroAlphaTexels) {
  auto tex = Texture(GfxFormat::A8R8G8B8, 2, 1, {0x00FF0000, 0x01FF0000});
  dev().SetTexture(0, tex);
  dev().SetRenderState(GfxRS::AlphaTestEnable, 1);
  dev().SetRenderState(GfxRS::AlphaRef, 1);
  dev().SetRenderState(GfxRS::AlphaFunc, GfxCmp::GreaterEqual);
  dev().SetTextureStageState(0, GfxTSS::AlphaOp, GfxTOP::SelectArg1);
  Fill(0xFF0000FF);
  Quad(0, 0, 2, 1, 0xFFFFFFFF);  // blending off: a surviving texel overwrites
  EXPECT_EQ(BackPixel(0, 0), 0x0000FFu);
  EXPECT_EQ(BackPixel(1, 0), 0xFF0000u);
}

TEST_P(GlDeviceTest, StageOperationsAndUntexturedWhite) {
  struct Case {
    const char* name;
    bool texture;
    uint32_t colorOp, colorArg1, colorArg2;
    uint32_t want;
  };
  // texel 0x80402010 (alpha 0x80), diffuse 0xFF808080
  const Case cases[] = {
      {"modulate", true, GfxTOP::Modulate, GfxTA::Texture, GfxTA::Diffuse, 0x201008},
      {"select texture", true, GfxTOP::SelectArg1, GfxTA::Texture, 0, 0x402010},
      {"alpha replicate", true, GfxTOP::SelectArg1, GfxTA::Texture | GfxTA::AlphaReplicate, 0, 0x808080},
      {"tfactor", true, GfxTOP::SelectArg1, GfxTA::TFactor, 0, 0xFFFFFF},
      {"diffuse replicate", true, GfxTOP::SelectArg1, GfxTA::Diffuse | GfxTA::AlphaReplicate, 0, 0xFFFFFF},
      {"untextured reads white", false, GfxTOP::Modulate, GfxTA::Texture, GfxTA::Diffuse, 0x808080},
  };
  auto tex = Texture(GfxFormat::A8R8G8B8, 1, 1, {0x80402010});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dev().SetTexture(0, c.texture ? tex : nullptr);
    dev().SetRenderState(GfxRS::TextureFactor, 0xFFFFFFFF);
    dev().SetTextureStageState(0, GfxTSS::ColorOp, c.colorOp);
    dev().SetTextureStageState(0, GfxTSS::ColorArg1, c.colorArg1);
    dev().SetTextureStageState(0, GfxTSS::ColorArg2, c.colorArg2);
    Fill(0xFF000000);
    Quad(0, 0, 2, 2, 0xFF808080);
    ExpectNear(BackPixel(0, 0), c.want);
  }
}

TEST_P(GlDeviceTest, LockUnlockRoundTripsInEveryFormat) {
  struct Case {
    GfxFormat format;
    uint32_t value;
  };
  const Case cases[] = {{GfxFormat::R5G6B5, 0xF81F},     {GfxFormat::A4R4G4B4, 0x8F21},
                        {GfxFormat::A1R5G5B5, 0x801F},   {GfxFormat::X1R5G5B5, 0x7C00},
                        {GfxFormat::A8R8G8B8, 0x80C0FF01}, {GfxFormat::X8R8G8B8, 0xFF102030}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    auto s = Texture(c.format, 4, 2, std::vector<uint32_t>(8, c.value),
                     GfxCaps::Texture | GfxCaps::RenderTarget);
    ASSERT_TRUE(s);
    EXPECT_EQ(Pixel(*s, 3, 1), c.value);
    // A GPU fill of part of the surface, then a lock reads both back in native bits.
    const uint32_t fill = GfxPackColor(c.format, 1, 0, 1, 1);
    GfxRect r{0, 0, 2, 1};
    ASSERT_EQ(dev().ColorFill(s.get(), &r, fill), GfxErr::Ok);
    // Unused bits of the X formats are not part of the value.
    const GfxPixelFormat pf = GfxFormatInfo(c.format);
    const uint32_t used = pf.red | pf.green | pf.blue | pf.alpha;
    EXPECT_EQ(Pixel(*s, 1, 0) & used, fill);
    EXPECT_EQ(Pixel(*s, 2, 0), c.value);
    // Sampled through a draw, the texel comes out as its expanded colour.
    dev().SetTexture(0, s);
    dev().SetTextureStageState(0, GfxTSS::ColorOp, GfxTOP::SelectArg1);
    dev().SetTextureStageState(0, GfxTSS::ColorArg1, GfxTA::Texture);
    Fill(0xFF000000);
    Quad(0, 0, 4, 2, 0xFFFFFFFF, 0, 0, 1, 1);
    const uint32_t expanded = GfxUnpackColor(c.format, c.value) & 0xFFFFFF;
    // 5- and 4-bit channels replicate their top bits when the GPU expands them.
    ExpectNear(BackPixel(3, 1), expanded, GfxFormatInfo(c.format).bits == 16 ? 17 : 0);
  }
}

// A surface that is not being drawn into takes a fill of part of it by
// writing its pixels; the bits must be those the GPU fill of a render target
// stores, and a draw that samples the surface afterwards must see them.
TEST_P(GlDeviceTest, PartFillByWritingStoresWhatTheGpuFillStores) {
  const GfxFormat formats[] = {GfxFormat::R5G6B5, GfxFormat::A4R4G4B4, GfxFormat::X1R5G5B5,
                               GfxFormat::A8R8G8B8, GfxFormat::X8R8G8B8};
  for (GfxFormat format : formats) {
    SCOPED_TRACE(static_cast<int>(format));
    const uint32_t fill = GfxPackColor(format, 1, 0, 1, 1);
    // The GPU fill, into the current render target.
    auto drawn = Texture(format, 4, 2, std::vector<uint32_t>(8, 0), GfxCaps::Texture | GfxCaps::RenderTarget);
    ASSERT_TRUE(drawn);
    const GfxRect left{0, 0, 2, 1}, right{2, 1, 4, 2};
    const GfxSurfacePtr back = dev().GetRenderTarget();
    ASSERT_EQ(dev().SetRenderTarget(drawn), GfxErr::Ok);
    ASSERT_EQ(dev().ColorFill(drawn.get(), &left, fill), GfxErr::Ok);
    ASSERT_EQ(dev().SetRenderTarget(back), GfxErr::Ok);
    const uint32_t gpuBits = Pixel(*drawn, 1, 0);

    GfxSurfaceDesc d;
    d.width = 4;
    d.height = 2;
    d.format = format;
    d.caps = GfxCaps::Texture | GfxCaps::RenderTarget;
    GfxSurfacePtr fresh;
    ASSERT_EQ(dev().CreateSurface(d, fresh), GfxErr::Ok);
    // Before any GPU use the fill goes into a new CPU copy; the rest stays cleared.
    ASSERT_EQ(dev().ColorFill(fresh.get(), &left, fill), GfxErr::Ok);
    EXPECT_EQ(Pixel(*fresh, 1, 0), gpuBits);
    EXPECT_EQ(Pixel(*fresh, 2, 0), 0u);
    // Read back, the CPU copy is current: the next fill goes into it.
    ASSERT_EQ(dev().ColorFill(fresh.get(), &right, fill), GfxErr::Ok);
    EXPECT_EQ(Pixel(*fresh, 3, 1), gpuBits);
    EXPECT_EQ(Pixel(*fresh, 1, 1), 0u);
    // Sampled through a draw, both filled corners show the fill's colour.
    dev().SetTexture(0, fresh);
    dev().SetTextureStageState(0, GfxTSS::ColorOp, GfxTOP::SelectArg1);
    dev().SetTextureStageState(0, GfxTSS::ColorArg1, GfxTA::Texture);
    Fill(0xFF000000);
    Quad(0, 0, 4, 2, 0xFFFFFFFF, 0, 0, 1, 1);
    EXPECT_EQ(BackPixel(0, 0), 0xFF00FFu);
    EXPECT_EQ(BackPixel(3, 1), 0xFF00FFu);
    EXPECT_EQ(BackPixel(2, 0), 0u);
    dev().SetTexture(0, nullptr);
  }
}

// A fill of a whole new surface stores what the GPU fill stores, whether or
// not the surface has storage yet (a fill with zero leaves a new one as it
// was made), and a draw that samples it sees the fill.
TEST_P(GlDeviceTest, WholeFillOfANewSurfaceStoresWhatTheGpuFillStores) {
  for (GfxFormat format : {GfxFormat::A8R8G8B8, GfxFormat::X8R8G8B8, GfxFormat::R5G6B5, GfxFormat::A4R4G4B4,
                           GfxFormat::X1R5G5B5}) {
    for (const uint32_t fill : {0u, GfxPackColor(format, 1, 0, 1, 1)}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(format) << " fill " << fill);
      const uint32_t caps = GfxCaps::Texture | GfxCaps::RenderTarget;
      auto filledOnGpu = Texture(format, 4, 2, std::vector<uint32_t>(8, 0x1234), caps);
      ASSERT_TRUE(filledOnGpu);
      ASSERT_EQ(dev().ColorFill(filledOnGpu.get(), nullptr, fill), GfxErr::Ok);
      GfxSurfaceDesc d;
      d.width = 4;
      d.height = 2;
      d.format = format;
      d.caps = caps;
      GfxSurfacePtr fresh;
      ASSERT_EQ(dev().CreateSurface(d, fresh), GfxErr::Ok);
      ASSERT_EQ(dev().ColorFill(fresh.get(), nullptr, fill), GfxErr::Ok);
      EXPECT_EQ(Pixel(*fresh, 3, 1), Pixel(*filledOnGpu, 3, 1));
      // Sampled through a draw.
      GfxSurfacePtr sampled;
      ASSERT_EQ(dev().CreateSurface(d, sampled), GfxErr::Ok);
      ASSERT_EQ(dev().ColorFill(sampled.get(), nullptr, fill), GfxErr::Ok);
      dev().SetTexture(0, sampled);
      dev().SetTextureStageState(0, GfxTSS::ColorOp, GfxTOP::SelectArg1);
      dev().SetTextureStageState(0, GfxTSS::ColorArg1, GfxTA::Texture);
      Fill(0xFF00FF00);
      Quad(0, 0, 4, 2, 0xFFFFFFFF, 0, 0, 1, 1);
      EXPECT_EQ(BackPixel(2, 1), fill ? 0xFF00FFu : 0u);
      dev().SetTexture(0, nullptr);
    }
  }
}

TEST_P(GlDeviceTest, LockedRectangleAndBadRects) {
  auto s = Texture(GfxFormat::A8R8G8B8, 4, 4, std::vector<uint32_t>(16, 0));
  GfxLockedRect lr;
  GfxRect r{1, 2, 3, 4};
  ASSERT_EQ(s->Lock(&r, 0, lr), GfxErr::Ok);
  EXPECT_EQ(s->Lock(&r, 0, lr), GfxErr::Locked);
  std::memset(lr.bits, 0xAB, 4);
  s->Unlock();
  EXPECT_EQ(s->Unlock(), GfxErr::NotLocked);
  EXPECT_EQ(Pixel(*s, 1, 2), 0xABABABABu);
  EXPECT_EQ(Pixel(*s, 0, 2), 0u);
  GfxRect bad{2, 2, 5, 3};
  EXPECT_EQ(s->Lock(&bad, 0, lr), GfxErr::InvalidArg);
  EXPECT_EQ(dev().ColorFill(s.get(), &bad, 0), GfxErr::InvalidArg);
  GfxSurfaceDesc huge;
  huge.width = 1 << 20;
  huge.height = 1;
  GfxSurfacePtr none;
  EXPECT_EQ(dev().CreateSurface(huge, none), GfxErr::InvalidArg);
  EXPECT_FALSE(none);
}

// A read-only lock of part of the back buffer gives its rows top-down, and a
// frame drawn in the window goes on there afterwards.
TEST_P(GlDeviceTest, ReadOnlyLockOfPartOfTheFrameReadsItsRowsTopDown) {
  Fill(0xFF000000);
  Quad(0, 0, 64, 8, 0xFFFF0000);
  Quad(0, 8, 64, 64, 0xFF00FF00);
  GfxLockedRect lr;
  const GfxRect r{2, 6, 5, 10};
  ASSERT_EQ(dev().BackBuffer()->Lock(&r, GfxLock::ReadOnly, lr), GfxErr::Ok);
  const GfxFormat f = dev().DisplayFormat();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, lr.bits + y * lr.pitch + x * 4, 4);
      EXPECT_EQ(GfxUnpackColor(f, v) & 0xFFFFFF, y < 2 ? 0xFF0000u : 0x00FF00u) << x << "," << y;
    }
  ASSERT_EQ(dev().BackBuffer()->Unlock(), GfxErr::Ok);
  Quad(0, 0, 4, 4, 0xFF0000FF);
  EXPECT_EQ(BackPixel(1, 1), 0x0000FFu);
  EXPECT_EQ(BackPixel(1, 20), 0x00FF00u);
}

// A texture keeps only its GPU copy once written; writing part of it again
// must keep the rest, however often it is rewritten.
TEST_P(GlDeviceTest, RewrittenTextureKeepsItsOtherPixels) {
  auto s = Texture(GfxFormat::A8R8G8B8, 4, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00});
  ASSERT_TRUE(s);
  dev().SetTexture(0, s);
  dev().SetTextureStageState(0, GfxTSS::ColorOp, GfxTOP::SelectArg1);
  dev().SetTextureStageState(0, GfxTSS::ColorArg1, GfxTA::Texture);
  const uint32_t writes[] = {0xFF808080, 0xFFFFFFFF, 0xFF102030};
  std::vector<uint32_t> want = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Fill(0xFF000000);
    Quad(0, 0, 4, 1, 0xFFFFFFFF);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(BackPixel(x, 0), want[x]) << x;
    GfxRect one{i + 1, 0, i + 2, 1};
    GfxLockedRect lr;
    ASSERT_EQ(s->Lock(&one, 0, lr), GfxErr::Ok);
    std::memcpy(lr.bits, &writes[i], 4);
    s->Unlock();
    want[i + 1] = writes[i] & 0xFFFFFF;
  }
  Fill(0xFF000000);
  Quad(0, 0, 4, 1, 0xFFFFFFFF);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(BackPixel(x, 0), want[x]) << x;
  EXPECT_EQ(Pixel(*s, 0, 0), 0xFFFF0000u);
}

TEST_P(GlDeviceTest, BltCopiesAndStretchesBetweenSurfaces) {
  auto src = Texture(GfxFormat::A8R8G8B8, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  auto dst = Texture(GfxFormat::R5G6B5, 4, 4, std::vector<uint32_t>(16, 0), GfxCaps::Texture);
  Fill(0xFF000000);
  GfxRect dr{4, 4, 8, 8};
  ASSERT_EQ(dev().Blt(dev().BackBuffer().get(), &dr, src.get(), nullptr), GfxErr::Ok);
  // Back buffer into a 565 texture: the copy converts to the native format.
  GfxRect sr{4, 4, 8, 8};
  ASSERT_EQ(dev().Blt(dst.get(), nullptr, dev().BackBuffer().get(), &sr), GfxErr::Ok);
  EXPECT_EQ(Pixel(*dst, 0, 0), 0xF800u);
  EXPECT_EQ(Pixel(*dst, 2, 0), 0x07E0u);
  EXPECT_EQ(Pixel(*dst, 0, 2), 0x001Fu);
  EXPECT_EQ(Pixel(*dst, 3, 3), 0xFFFFu);
  EXPECT_EQ(BackPixel(4, 4), 0xFF0000u);
  EXPECT_EQ(BackPixel(5, 5), 0xFF0000u);
  EXPECT_EQ(BackPixel(6, 4), 0x00FF00u);
  EXPECT_EQ(BackPixel(4, 6), 0x0000FFu);
  EXPECT_EQ(BackPixel(7, 7), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(3, 4), 0u);
}

// Unscaled copies between textures of one storage format go without a draw;
// they must store the bits the blit into a render target stores.
TEST_P(GlDeviceTest, TextureToTextureCopiesMatchTheBlit) {
  struct Case {
    GfxFormat from, to;
  };
  const Case cases[] = {{GfxFormat::A8R8G8B8, GfxFormat::A8R8G8B8},
                        {GfxFormat::X8R8G8B8, GfxFormat::A8R8G8B8},
                        {GfxFormat::R5G6B5, GfxFormat::R5G6B5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    std::vector<uint32_t> pixels(16);
    for (int i = 0; i < 16; ++i) pixels[i] = GfxPackColor(c.from, (i % 4) / 3.0f, (i / 4) / 3.0f, 0.5f, 1);
    auto src = Texture(c.from, 4, 4, pixels);
    const GfxRect sr{1, 1, 3, 3}, dr{0, 2, 2, 4};
    const uint32_t caps = GfxCaps::Texture | GfxCaps::RenderTarget;
    auto copied = Texture(c.to, 4, 4, std::vector<uint32_t>(16, 0), caps);
    auto blitted = Texture(c.to, 4, 4, std::vector<uint32_t>(16, 0), caps);
    ASSERT_EQ(dev().Blt(copied.get(), &dr, src.get(), &sr), GfxErr::Ok);
    const GfxSurfacePtr back = dev().GetRenderTarget();
    ASSERT_EQ(dev().SetRenderTarget(blitted), GfxErr::Ok);
    ASSERT_EQ(dev().Blt(blitted.get(), &dr, src.get(), &sr), GfxErr::Ok);
    ASSERT_EQ(dev().SetRenderTarget(back), GfxErr::Ok);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(*copied, x, y), Pixel(*blitted, x, y)) << x << "," << y;
    EXPECT_EQ(Pixel(*copied, 1, 3) & 0xFFFFFF, pixels[2 * 4 + 2] & 0xFFFFFF);
    EXPECT_EQ(Pixel(*copied, 3, 3), 0u);
  }
}

TEST_P(GlDeviceTest, RenderTargetTextureAndViewport) {
  auto target = Texture(GfxFormat::A8R8G8B8, 16, 16, std::vector<uint32_t>(256, 0),
                        GfxCaps::Texture | GfxCaps::RenderTarget);
  ASSERT_EQ(dev().SetRenderTarget(target), GfxErr::Ok);
  GfxViewport vp{4, 4, 8, 8, 0, 1};
  ASSERT_EQ(dev().SetViewport(vp), GfxErr::Ok);
  GfxViewport bad{10, 10, 8, 8, 0, 1};
  EXPECT_EQ(dev().SetViewport(bad), GfxErr::InvalidViewport);
  EXPECT_EQ(dev().GetViewport().x, 4);
  dev().SetTransform(GfxTransform::Projection, Ortho2d(8, 8));
  Quad(-10, -10, 30, 30, 0xFF00FF00);  // cut to the viewport
  EXPECT_EQ(Pixel(*target, 3, 4), 0u);
  EXPECT_EQ(Pixel(*target, 4, 4), 0xFF00FF00u);
  EXPECT_EQ(Pixel(*target, 11, 11), 0xFF00FF00u);
  EXPECT_EQ(Pixel(*target, 12, 11), 0u);
  ASSERT_EQ(dev().SetRenderTarget(dev().BackBuffer()), GfxErr::Ok);
  // The texture now draws what was rendered into it.
  dev().SetViewport({0, 0, 64, 64, 0, 1});
  dev().SetTransform(GfxTransform::Projection, Ortho2d(64, 64));
  dev().SetTexture(0, target);
  Fill(0xFF000000);
  Quad(0, 0, 16, 16, 0xFFFFFFFF);
  EXPECT_EQ(BackPixel(5, 5), 0x00FF00u);
  EXPECT_EQ(BackPixel(1, 1), 0u);
}

// A render target nobody has written yet holds zeros: read back at once, and
// around a draw into part of it, in every format it can have.
TEST_P(GlDeviceTest, NewRenderTargetsStartCleared) {
  for (GfxFormat format : {GfxFormat::A8R8G8B8, GfxFormat::X8R8G8B8, GfxFormat::R5G6B5, GfxFormat::A4R4G4B4,
                           GfxFormat::A1R5G5B5, GfxFormat::X1R5G5B5}) {
    SCOPED_TRACE(static_cast<int>(format));
    const GfxPixelFormat pf = GfxFormatInfo(format);
    const uint32_t used = pf.red | pf.green | pf.blue | pf.alpha;
    GfxSurfaceDesc d;
    d.width = d.height = 16;
    d.format = format;
    d.caps = GfxCaps::Texture | GfxCaps::RenderTarget;
    GfxSurfacePtr fresh, drawn;
    ASSERT_EQ(dev().CreateSurface(d, fresh), GfxErr::Ok);
    ASSERT_EQ(dev().CreateSurface(d, drawn), GfxErr::Ok);
    EXPECT_EQ(Pixel(*fresh, 15, 15) & used, 0u);
    ASSERT_EQ(dev().SetRenderTarget(drawn), GfxErr::Ok);
    dev().SetViewport({0, 0, 16, 16, 0, 1});
    dev().SetTransform(GfxTransform::Projection, Ortho2d(16, 16));
    dev().SetTexture(0, nullptr);
    Quad(4, 4, 8, 8, 0xFFFFFFFF);
    ASSERT_EQ(dev().SetRenderTarget(dev().BackBuffer()), GfxErr::Ok);
    dev().SetViewport({0, 0, 64, 64, 0, 1});
    dev().SetTransform(GfxTransform::Projection, Ortho2d(64, 64));
    EXPECT_EQ(Pixel(*drawn, 5, 5) & (pf.red | pf.green | pf.blue), pf.red | pf.green | pf.blue);
    EXPECT_EQ(Pixel(*drawn, 12, 12) & used, 0u);
    EXPECT_EQ(Pixel(*drawn, 0, 15) & used, 0u);
  }
}

TEST_P(GlDeviceTest, CullModesFollowScreenWinding) {
  // Clockwise on screen (y down): top-left, top-right, bottom-left.
  LVertex cw[3] = {{0, 0, 0.1f, 0, 0xFFFFFFFF, 0, 0, 0},
                   {8, 0, 0.1f, 0, 0xFFFFFFFF, 0, 0, 0},
                   {0, 8, 0.1f, 0, 0xFFFFFFFF, 0, 0, 0}};
  struct Case {
    uint32_t cull;
    bool drawn;
  };
  for (Case c : {Case{GfxCull::None, true}, Case{GfxCull::Clockwise, false},
                 Case{GfxCull::CounterClockwise, true}}) {
    SCOPED_TRACE(c.cull);
    Fill(0xFF000000);
    dev().SetRenderState(GfxRS::CullMode, c.cull);
    dev().DrawPrimitive(GfxPrim::TriangleList, GfxFvf::LVertex, cw, 3, 0);
    EXPECT_EQ(BackPixel(1, 1), c.drawn ? 0xFFFFFFu : 0u);
  }
}

TEST_P(GlDeviceTest, DepthBufferKeepsTheNearerSurface) {
  dev().SetRenderState(GfxRS::ZEnable, 1);
  dev().SetRenderState(GfxRS::ZWriteEnable, 1);
  ASSERT_EQ(dev().Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f), GfxErr::Ok);
  LVertex nearQ[4] = {{0, 0, 0.2f, 0, 0xFFFF0000, 0, 0, 0}, {8, 0, 0.2f, 0, 0xFFFF0000, 0, 0, 0},
                      {8, 8, 0.2f, 0, 0xFFFF0000, 0, 0, 0}, {0, 8, 0.2f, 0, 0xFFFF0000, 0, 0, 0}};
  LVertex farQ[4] = {{0, 0, 0.6f, 0, 0xFF0000FF, 0, 0, 0}, {8, 0, 0.6f, 0, 0xFF0000FF, 0, 0, 0},
                     {8, 8, 0.6f, 0, 0xFF0000FF, 0, 0, 0}, {0, 8, 0.6f, 0, 0xFF0000FF, 0, 0, 0}};
  dev().DrawPrimitive(GfxPrim::TriangleFan, GfxFvf::LVertex, nearQ, 4, 0);
  dev().DrawPrimitive(GfxPrim::TriangleFan, GfxFvf::LVertex, farQ, 4, 0);
  EXPECT_EQ(BackPixel(2, 2), 0xFF0000u);
}

TEST_P(GlDeviceTest, DirectionalLightFollowsTheLightingEquation) {
  dev().SetRenderState(GfxRS::Lighting, 1);
  dev().SetRenderState(GfxRS::Ambient, 0xFF404040);
  GfxMaterial m;
  m.diffuse = {1, 1, 1, 1};
  m.ambient = {0.5f, 0.5f, 0.5f, 1};
  dev().SetMaterial(m);
  GfxLight l;
  l.type = GfxLightType::Directional;
  l.diffuse = {0.5f, 0.25f, 1, 0};
  l.direction[0] = 0;
  l.direction[1] = 0;
  l.direction[2] = 1;  // pointing into the screen, onto a face whose normal faces the viewer
  ASSERT_EQ(dev().SetLight(0, l), GfxErr::Ok);
  ASSERT_EQ(dev().LightEnable(0, true), GfxErr::Ok);
  Vertex v[4] = {{0, 0, 0.5f, 0, 0, -1, 0, 0}, {8, 0, 0.5f, 0, 0, -1, 0, 0},
                 {8, 8, 0.5f, 0, 0, -1, 0, 0}, {0, 8, 0.5f, 0, 0, -1, 0, 0}};
  Fill(0xFF000000);
  ASSERT_EQ(dev().DrawPrimitive(GfxPrim::TriangleFan, GfxFvf::Vertex, v, 4, 0), GfxErr::Ok);
  // ambient 0x40/255 * 0.5 plus the light's diffuse at full incidence
  const float amb = 0x40 / 255.0f * 0.5f;
  const uint32_t want = static_cast<uint32_t>(std::lround((amb + 0.5f) * 255)) << 16 |
                        static_cast<uint32_t>(std::lround((amb + 0.25f) * 255)) << 8 | 255;
  ExpectNear(BackPixel(3, 3), want);
  EXPECT_EQ(dev().SetLight(1, GfxLight{}), GfxErr::InvalidArg);  // type 0 is no light
}

TEST_P(GlDeviceTest, SixteenBitBackBufferStoresNativeBits) {
  Create(32, 32, 16);
  EXPECT_EQ(dev().DisplayFormat(), GfxFormat::R5G6B5);
  Fill(0xFF000000);
  Quad(0, 0, 4, 4, 0xFFFF00FF);
  EXPECT_EQ(Pixel(*dev().BackBuffer(), 1, 1), 0xF81Fu);
  EXPECT_EQ(dev().Present(), GfxErr::Ok);
}

TEST_P(GlDeviceTest, SurfacesOfAReleasedDeviceReportLost) {
  auto s = Texture(GfxFormat::A8R8G8B8, 2, 2, std::vector<uint32_t>(4, 0));
  device_.reset();
  EXPECT_TRUE(s->IsLost());
  GfxLockedRect lr;
  EXPECT_EQ(s->Lock(nullptr, 0, lr), GfxErr::SurfaceLost);
  Create(64, 64, 32);
}

TEST_P(GlDeviceTest, PresentScalesIntoTheWindow) {
  Fill(0xFF00FF00);
  EXPECT_EQ(dev().Present(), GfxErr::Ok);
  // Drawing continues in the back buffer after a present.
  Quad(0, 0, 2, 2, 0xFFFF0000);
  EXPECT_EQ(BackPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(BackPixel(3, 3), 0x00FF00u);
}

}  // namespace

namespace {

TEST_P(GlDeviceTest, GatheredDrawsKeepTheirOrderAndState) {
  auto red = Texture(GfxFormat::A8R8G8B8, 1, 1, {0xFFFF0000});
  auto blue = Texture(GfxFormat::A8R8G8B8, 1, 1, {0xFF0000FF});
  dev().SetTextureStageState(0, GfxTSS::ColorOp, GfxTOP::SelectArg1);
  Fill(0xFF000000);
  // A row of quads with one texture, then overlapping quads with the other.
  dev().SetTexture(0, red);
  for (int i = 0; i < 16; ++i) Quad(i * 4.0f, 0, i * 4.0f + 4, 4, 0xFFFFFFFF);
  dev().SetTexture(0, blue);
  for (int i = 0; i < 8; ++i) Quad(i * 4.0f, 2, i * 4.0f + 4, 6, 0xFFFFFFFF);
  // A state change between draws applies to the later ones only.
  dev().SetRenderState(GfxRS::AlphaBlendEnable, 1);
  dev().SetRenderState(GfxRS::SrcBlend, GfxBlend::One);
  dev().SetRenderState(GfxRS::DestBlend, GfxBlend::One);
  dev().SetTexture(0, red);
  Quad(0, 2, 4, 4, 0xFFFFFFFF);
  // A lock sees everything drawn so far.
  EXPECT_EQ(BackPixel(60, 1), 0xFF0000u);
  EXPECT_EQ(BackPixel(30, 5), 0x0000FFu);
  EXPECT_EQ(BackPixel(30, 1), 0xFF0000u);
  EXPECT_EQ(BackPixel(30, 3), 0x0000FFu);
  EXPECT_EQ(BackPixel(1, 3), 0xFF00FFu);  // red added onto blue
  EXPECT_EQ(BackPixel(1, 5), 0x0000FFu);
  // A texture changed between two gathered draws shows its old contents in the first.
  dev().SetRenderState(GfxRS::AlphaBlendEnable, 0);
  auto tex = Texture(GfxFormat::A8R8G8B8, 1, 1, {0xFF00FF00});
  dev().SetTexture(0, tex);
  Quad(0, 10, 4, 14, 0xFFFFFFFF);
  GfxLockedRect lr;
  ASSERT_EQ(tex->Lock(nullptr, 0, lr), GfxErr::Ok);
  const uint32_t white = 0xFFFFFFFF;
  std::memcpy(lr.bits, &white, 4);
  tex->Unlock();
  Quad(4, 10, 8, 14, 0xFFFFFFFF);
  EXPECT_EQ(BackPixel(1, 11), 0x00FF00u);
  EXPECT_EQ(BackPixel(5, 11), 0xFFFFFFu);
}

}  // namespace

namespace {

// A lock after a present must see the frame's draws: the back buffer is then no
// longer the framebuffer GL draws into, or its frame is in the window, and the
// software driver's threads may still be rasterising into it. A lost wait shows
// only at times, hence frames; the window's size draws them in the window.
TEST_P(GlDeviceTest, LockAfterPresentSeesTheWholeFrame) {
  for (auto [w, h] : {std::pair{256, 192}, std::pair{64, 64}}) {
    SCOPED_TRACE(w);
    Create(w, h, 32);
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int frame = 0; frame < 24; ++frame) {
      SCOPED_TRACE(frame);
      const uint32_t back = colours[frame % 4], panel = colours[(frame + 1) % 4];
      const float fw = static_cast<float>(w), fh = static_cast<float>(h);
      Fill(0xFF000000);
      dev().SetViewport({0, 0, w, h, 0, 1});
      dev().SetTransform(GfxTransform::Projection, Ortho2d(fw, fh));
      for (int i = 0; i < 32; ++i) Quad(0, 0, fw, fh, back);  // work for the rasteriser threads
      dev().SetViewport({w / 4, h / 8, w / 2, h / 2, 0, 1});
      dev().SetTransform(GfxTransform::Projection, Ortho2d(fw / 2, fh / 2));
      Quad(0, 0, fw / 2, fh / 2, panel);
      ASSERT_EQ(dev().Present(), GfxErr::Ok);
      EXPECT_EQ(BackPixel(w / 4, h / 8 - 1), back & 0xFFFFFF);
      EXPECT_EQ(BackPixel(w / 4, h / 8), panel & 0xFFFFFF);
      EXPECT_EQ(BackPixel(w * 3 / 4 - 1, h * 5 / 8 - 1), panel & 0xFFFFFF);
      EXPECT_EQ(BackPixel(w * 3 / 4 - 1, h * 5 / 8), back & 0xFFFFFF);
    }
  }
}

}  // namespace
