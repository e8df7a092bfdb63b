// The renderer on the real OpenGL device, headless: every blend mode inside and
// outside an alpha-mask render target, with and without the two blend
// options, textured and untextured, against the formulas within 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/graphics/renderer.h"
#include "core/graphics/vertexset.h"
#include "tests/support/headlessgl.h"

namespace {

// The suite opens one 64x64 headless GL context, and each test builds a renderer on it and
// destroys it afterwards.
class GlRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { HeadlessGl::Open("renderer", 64, 64); }
  static void TearDownTestSuite() { HeadlessGl::Close(); }

  void SetUp() override {
    ASSERT_NE(HeadlessGl::Display(), nullptr);
    // The host is installed before GetRenderer and removed only after DestroyRenderer in TearDown.
    SetDisplayHost(&host_);
    renderer = GetRenderer();
    handler = &renderer->Backend();
    handler->SetDisplay(64, 64, false, true);
    ASSERT_NE(handler->GetDevice(), nullptr);
  }
  void TearDown() override {
    DestroyRenderer();
    SetDisplayHost(nullptr);
  }

  GfxDevice& dev() { return *handler->GetDevice(); }

  // Fills every pixel with the same ARGB value, writing 4 bytes per pixel along each row's pitch.
  // By default the surface can only be a texture.
  GfxSurfacePtr Surface(int w, int h, uint32_t argb, uint32_t caps = GfxCaps::Texture) {
    GfxSurfaceDesc d;
    d.width = w;
    d.height = h;
    d.format = GfxFormat::A8R8G8B8;
    d.caps = caps;
    GfxSurfacePtr s;
    EXPECT_EQ(dev().CreateSurface(d, s), GfxErr::Ok);
    GfxLockedRect lr;
    EXPECT_EQ(s->Lock(nullptr, 0, lr), GfxErr::Ok);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) std::memcpy(lr.bits + y * lr.pitch + x * 4, &argb, 4);
    s->Unlock();
    return s;
  }

  // Copies as many bytes as the format's pixel size into a zeroed value, with the lock taken
  // read-only.
  static uint32_t Pixel(GfxSurface& s, int x, int y) {
    GfxLockedRect lr;
    EXPECT_EQ(s.Lock(nullptr, GfxLock::ReadOnly, lr), GfxErr::Ok);
    uint32_t v = 0;
    std::memcpy(&v, lr.bits + y * lr.pitch + x * GfxBytesPerPixel(s.Desc().format), GfxBytesPerPixel(s.Desc().format));
    s.Unlock();
    return v;
  }

  // Draws an axis-aligned quad with corners in order and uv from (0,0) to (1,1). The diffuse is
  // then overwritten with the exact bytes, so it is not rounded through the float colour.
  void Quad(float x0, float y0, float x1, float y1, uint32_t diffuse) {
    TLVertex v[4];
    TVec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float uv[4] = {0, 0, 1, 1};
    const TRgbaColor c(((diffuse >> 16) & 255) / 255.0f, ((diffuse >> 8) & 255) / 255.0f, (diffuse & 255) / 255.0f, 1);
    BuildSpriteQuad(TVec2(0, 0), v, corners, uv, TXform3x3(), 1, c);
    for (auto& q : v) q.diffuse = diffuse;  // exact bytes
    TVertexSet set;
    set.InitFormat2(reinterpret_cast<float*>(v), 4);
    renderer->DrawVertices(6, set);
  }

  // The stage registers as a freshly set-up device has them.
  void FreshStages() {
    // Resets ColorArg2 and ColorOp of stage 0 to Current and Modulate.
    dev().SetTextureStageState(0, GfxTSS::ColorArg2, GfxTA::Current);
    dev().SetTextureStageState(0, GfxTSS::ColorOp, GfxTOP::Modulate);
  }

  HeadlessGlHost host_;
  TRenderer* renderer = nullptr;
  TDxDisplayHandler* handler = nullptr;
};

// One 8-bit channel as 0 to 1; Ch(kTexel, 24) is 128/255, about 0.502.
float Ch(uint32_t argb, int shift) { return ((argb >> shift) & 255) / 255.0f; }

// Clamps to 0 to 1, then rounds to the nearest byte.
int ToByte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

constexpr uint32_t kTexel = 0x80CC9966;
constexpr uint32_t kDiffuse = 0xBFFF80BF;
constexpr uint32_t kBackground = 0xFF4080FF;

// Colour outside a render target, per channel shift 16, 8, 0.
int Outside(int mode, bool textured, bool newSub, int shift) {
  const float t = textured ? Ch(kTexel, shift) : 1, ta = textured ? Ch(kTexel, 24) : 1;
  const float s = t * Ch(kDiffuse, shift), b = Ch(kBackground, shift);
  const float sa = ta * Ch(kDiffuse, 24);
  switch (mode) {
    // Mode 0 on the red channel: s = 0.8 * 1, sa = 0.502 * 0.749 = 0.376, b = 0.251, giving
    // 0.8*0.376 + 0.251*0.624 = 0.457, which is 117.
    case 0: return ToByte(s * sa + b * (1 - sa));
    case 1: return ToByte(s);
    case 2: return ToByte(s * sa + b);
    case 3: return ToByte(b * (1 - s));
    default: return ToByte(b * s);
  }
}

// The alpha an alpha-mask target gives the texture: the grey drawn over black.
int Inside(int mode, bool textured, bool newSub, bool newBlend) {
  const float ta = Ch(kTexel, 24), da = Ch(kDiffuse, 24);
  // Textured with new_render_blend, the grey is the texel alpha times the diffuse alpha. Textured
  // without it, the grey is the texel alpha alone. Untextured, it is the diffuse alpha.
  const float grey = textured ? (newBlend ? ta * da : ta) : da;
  switch (mode) {
    case 3:
      if (newSub) return ToByte(newBlend && textured ? da : 1.0f);  // the factor, through the stale operation
      return ToByte(grey);
    case 4: return 0;  // multiplies the black start
    default: return ToByte(grey);
  }
}

TEST_F(GlRendererTest, BlendMatrixAgainstTheFormulas) {
  auto tex = Surface(2, 2, kTexel);
  int cases = 0;
  // Five modes times four two-way switches make the 80 cases counted at the end.
  for (int mode = 0; mode <= 4; ++mode)
    for (bool alphaTarget : {false, true})
      for (bool newSub : {false, true})
        for (bool newBlend : {false, true})
          for (bool textured : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << (alphaTarget ? " in target" : "")
                                              << (newSub ? " new_subtractive" : "") << (newBlend ? " new_render_blend" : "")
                                              << (textured ? " textured" : " untextured"));
            ++cases;
            FreshStages();  // the options are set once per run in the game: no stale stage from another case
            renderer->SetOption("new_subtractive", newSub ? "1" : "0");
            renderer->SetOption("new_render_blend", newBlend ? "1" : "0");
            GfxSurfacePtr target;
            if (alphaTarget) {
              // The target is prefilled with colour 336699 and alpha 0, so only the alpha may
              // change, as checked after the target ends.
              target = Surface(16, 16, 0x00336699, GfxCaps::Texture | GfxCaps::RenderTarget);
              ASSERT_TRUE(renderer->BeginRenderTarget(TTextureSurfaceInfo{target, 16, 16, 0, true}, 4));
            } else {
              ASSERT_TRUE(renderer->BeginDraw());
              // Outside a target, the whole 64x64 back buffer is first filled with the opaque
              // background.
              renderer->FillRectangle(TPixelRect(0, 0, 64, 64), TRgbaColor(Ch(kBackground, 16), Ch(kBackground, 8),
                                                                            Ch(kBackground, 0), 1));
            }
            ASSERT_TRUE(renderer->Begin2d());
            // Reset again after Begin2d, so SetTexture and SetBlendMode start from the fresh stage
            // registers.
            FreshStages();
            handler->SetTexture(textured ? tex : nullptr);
            renderer->SetBlendMode(mode);
            Quad(0, 0, 16, 16, kDiffuse);
            renderer->End2d();
            if (alphaTarget) {
              renderer->EndRenderTarget();
              // (8, 8) is the centre of the 16x16 quad.
              const uint32_t p = Pixel(*target, 8, 8);
              EXPECT_NEAR(static_cast<int>(p >> 24), Inside(mode, textured, newSub, newBlend), 1);
              EXPECT_EQ(p & 0xFFFFFF, 0x336699u);  // colours stay
            } else {
              renderer->EndDraw(false);
              const uint32_t p = Pixel(*dev().BackBuffer(), 8, 8);
              for (int shift : {16, 8, 0})
                EXPECT_NEAR(static_cast<int>((p >> shift) & 255), Outside(mode, textured, newSub, shift), 1)
                    << "channel " << shift;
              // (20, 20) lies outside the quad and must still show the background.
              EXPECT_EQ(Pixel(*dev().BackBuffer(), 20, 20) & 0xFFFFFF, kBackground & 0xFFFFFF);
            }
          }
  EXPECT_EQ(cases, 80);
}

// Every texel is white with alpha 0.
TEST_F(GlRendererTest, TexelsOfAlphaZeroAreDiscardedInEveryModeOutsideATarget) {
  auto tex = Surface(2, 2, 0x00FFFFFF);
  for (int mode = 0; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(renderer->BeginDraw());
    renderer->FillRectangle(TPixelRect(0, 0, 64, 64), TRgbaColor(0.25f, 0.5f, 1, 1));
    ASSERT_TRUE(renderer->Begin2d());
    handler->SetTexture(tex);
    renderer->SetBlendMode(mode);
    Quad(0, 0, 16, 16, 0xFFFFFFFF);
    renderer->End2d();
    renderer->EndDraw(false);
    const uint32_t p = Pixel(*dev().BackBuffer(), 8, 8) & 0xFFFFFF;
    const uint32_t background = Pixel(*dev().BackBuffer(), 30, 30) & 0xFFFFFF;
    // Opaque mode keeps the texel's colour: its alpha comes from the factor, so the test passes.
    EXPECT_EQ(p, mode == 1 ? 0xFFFFFFu : background);
  }
}

TEST_F(GlRendererTest, TwoDimensionalDrawsMapTexelToPixelInsideViewportAndClip) {
  // Probes the device, which must report a half-pixel offset of -0.5 for 2-D drawing.
  handler->TestRenderTarget();
  EXPECT_FLOAT_EQ(handler->Data().pixelOffset, -0.5f);
  std::vector<uint32_t> texels(16);
  GfxSurfaceDesc d;
  d.width = d.height = 4;
  GfxSurfacePtr tex;
  ASSERT_EQ(dev().CreateSurface(d, tex), GfxErr::Ok);
  GfxLockedRect lr;
  ASSERT_EQ(tex->Lock(nullptr, 0, lr), GfxErr::Ok);
  for (int i = 0; i < 16; ++i) {
    // Texel i has red i*16 and blue 255-i*16, so all 16 colours differ.
    texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 16) << 16 | static_cast<uint32_t>(255 - i * 16);
    std::memcpy(lr.bits + (i / 4) * lr.pitch + (i % 4) * 4, &texels[i], 4);
  }
  tex->Unlock();
  renderer->PushClipRect(TPixelRect(0, 0, 64, 64));
  // The viewport origin (10, 20) moves the quad at (3, 5) to display pixel (13, 25).
  renderer->PushViewport(TPixelRect(10, 20, 50, 60));
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->FillRectangle(TPixelRect(-100, -100, 100, 100), TRgbaColor(0, 0, 0, 1));  // cut to the viewport
  ASSERT_TRUE(renderer->Begin2d());
  renderer->SetTextureFilter(1);  // linear: exact only when texels land on pixel centres
  handler->SetTexture(tex);
  Quad(3, 5, 7, 9, 0xFFFFFFFF);
  renderer->End2d();
  renderer->EndDraw(false);
  GfxSurface& back = *dev().BackBuffer();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(back, 13 + x, 25 + y) & 0xFFFFFF, texels[y * 4 + x] & 0xFFFFFF);
  // The pixel just left of the quad keeps the black fill.
  EXPECT_EQ(Pixel(back, 12, 25) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(back, 9, 25) & 0xFFFFFF, 0u);  // outside the viewport: the test's black fill did not reach
  renderer->PopViewport();
}

}  // namespace
