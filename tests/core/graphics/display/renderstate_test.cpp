// Blend table, texture stages, viewports, indexed draws, options and render
// targets of the display handler, over the fake device.
#include <cstring>

#include "core/graphics/vertexset.h"
#include "tests/core/graphics/display/displaytestsupport.h"

namespace {

using RenderStateTest = DisplayTest;

// Creates a surface that can serve both as a texture and as a render target; if creation fails the
// expectation records it and the returned pointer may be empty.
GfxSurfacePtr MakeSurface(FakeGfxDevice* d, int w, int h, GfxFormat f = GfxFormat::A8R8G8B8) {
  GfxSurfaceDesc desc;
  desc.width = w;
  desc.height = h;
  desc.format = f;
  desc.caps = GfxCaps::Texture | GfxCaps::RenderTarget;
  GfxSurfacePtr s;
  EXPECT_EQ(d->CreateSurface(desc, s), GfxErr::Ok);
  return s;
}

// Reads a texture stage state of stage 0 only, which is the stage every check in this file looks
// at.
uint32_t TSS(FakeGfxDevice* d, GfxTSS s) { return d->GetTextureStageState(0, s); }

TEST_F(RenderStateTest, BlendTableOutsideAndInsideAnAlphaTarget) {
  // One blend case: the mode, whether it runs inside a kind 4 render target, the new_subtractive
  // option, and the source factor, destination factor and blend enable expected on the device.
  struct Case {
    int mode;
    bool alphaTarget, newSubtractive;
    uint32_t src, dst, enable;
  };
  const Case cases[] = {
      {0, false, false, GfxBlend::SrcAlpha, GfxBlend::InvSrcAlpha, 1},
      {0, true, false, GfxBlend::SrcAlpha, GfxBlend::One, 1},
      {2, false, false, GfxBlend::SrcAlpha, GfxBlend::One, 1},
      {3, false, false, GfxBlend::Zero, GfxBlend::InvSrcColor, 1},
      {3, true, true, GfxBlend::One, GfxBlend::One, 1},
      {3, true, false, GfxBlend::SrcAlpha, GfxBlend::InvSrcAlpha, 1},
      {4, false, false, GfxBlend::Zero, GfxBlend::SrcColor, 1},
  };
  // One 32x32 target is reused for every case that runs inside a target.
  auto target = MakeSurface(device(), 32, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " target " << c.alphaTarget << " newsub "
                                      << c.newSubtractive);
    // Set before every case because the two mode 3 cases inside a target differ only in this
    // option: with it, both factors are One; without it, SrcAlpha and InvSrcAlpha.
    handler->SetOption("new_subtractive", c.newSubtractive ? "1" : "0");
    if (c.alphaTarget) {
      // Kind 4 is the alpha-mask target that switches the blend table.
      ASSERT_TRUE(renderer->BeginRenderTarget(TTextureSurfaceInfo{target, 32, 32, 0, true}, 4));
    }
    handler->SetBlendMode(c.mode);
    EXPECT_EQ(device()->GetRenderState(GfxRS::SrcBlend), c.src);
    EXPECT_EQ(device()->GetRenderState(GfxRS::DestBlend), c.dst);
    EXPECT_EQ(device()->GetRenderState(GfxRS::AlphaBlendEnable), c.enable);
    // Ends the target so the next case starts outside it again.
    if (c.alphaTarget) renderer->EndRenderTarget();
  }
  // Opaque leaves the factors and turns blending off; unknown modes change nothing.
  handler->SetBlendMode(2);
  // Mode 2 first leaves DestBlend at One, so the check below shows that opaque mode only clears
  // AlphaBlendEnable and keeps the factors.
  handler->SetBlendMode(1);
  EXPECT_EQ(device()->GetRenderState(GfxRS::AlphaBlendEnable), 0u);
  EXPECT_EQ(device()->GetRenderState(GfxRS::DestBlend), GfxBlend::One);
  // Mode 9 is not in the table, so blending stays off from the opaque mode before it.
  handler->SetBlendMode(9);
  EXPECT_EQ(device()->GetRenderState(GfxRS::AlphaBlendEnable), 0u);
}

TEST_F(RenderStateTest, TextureStagesOfEachMode) {
  auto tex = MakeSurface(device(), 4, 4);
  handler->SetOption("new_subtractive", "1");
  handler->SetBlendMode(3);  // subtractive outside a target: alpha from the factor
  EXPECT_EQ(TSS(device(), GfxTSS::ColorArg1), GfxTA::Texture);
  EXPECT_EQ(TSS(device(), GfxTSS::ColorOp), GfxTOP::Modulate);
  EXPECT_EQ(TSS(device(), GfxTSS::AlphaArg1), GfxTA::TFactor);
  EXPECT_EQ(TSS(device(), GfxTSS::AlphaOp), GfxTOP::SelectArg1);
  // A white texture factor makes the selected alpha 255 whatever the texture's alpha is.
  EXPECT_EQ(device()->GetRenderState(GfxRS::TextureFactor), 0xFFFFFFFFu);
  // Without new_subtractive, mode 3 takes alpha from the texture modulated instead of from the
  // factor.
  handler->SetOption("new_subtractive", "0");
  handler->SetBlendMode(3);
  EXPECT_EQ(TSS(device(), GfxTSS::AlphaArg1), GfxTA::Texture);
  EXPECT_EQ(TSS(device(), GfxTSS::AlphaOp), GfxTOP::Modulate);
  // Inside an alpha target the colour is grey from alpha and the alpha is the factor.
  auto target = MakeSurface(device(), 32, 32);
  // The target and 2-D drawing begin before SetTexture, so the stage setup seen below is the one
  // for an alpha target.
  handler->SetOption("new_render_blend", "1");
  ASSERT_TRUE(renderer->BeginRenderTarget(TTextureSurfaceInfo{target, 32, 32, 0, true}, 4));
  ASSERT_TRUE(renderer->Begin2d());
  handler->SetTexture(tex);
  EXPECT_EQ(TSS(device(), GfxTSS::ColorArg1), GfxTA::Texture | GfxTA::AlphaReplicate);
  EXPECT_EQ(TSS(device(), GfxTSS::ColorArg2), GfxTA::Diffuse | GfxTA::AlphaReplicate);
  EXPECT_EQ(TSS(device(), GfxTSS::ColorOp), GfxTOP::Modulate);
  EXPECT_EQ(TSS(device(), GfxTSS::AlphaArg1), GfxTA::TFactor);
  // Without a texture, the colour comes from the diffuse alpha replicated into every channel and
  // selected directly.
  handler->SetTexture(nullptr);
  EXPECT_EQ(TSS(device(), GfxTSS::ColorArg1), GfxTA::Diffuse | GfxTA::AlphaReplicate);
  EXPECT_EQ(TSS(device(), GfxTSS::ColorOp), GfxTOP::SelectArg1);
  renderer->End2d();
  renderer->EndRenderTarget();
}

TEST_F(RenderStateTest, ViewportIsCutByClipAndDisplay) {
  // Clip (0,0)-(100,100) cut with viewport (50,50)-(200,200) leaves (50,50)-(100,100), a 50x50
  // viewport at (50,50).
  renderer->PushClipRect(TPixelRect(0, 0, 100, 100));
  renderer->PushViewport(TPixelRect(50, 50, 200, 200));
  GfxViewport vp = device()->GetViewport();
  EXPECT_EQ(vp.x, 50);
  EXPECT_EQ(vp.y, 50);
  EXPECT_EQ(vp.width, 50);
  EXPECT_EQ(vp.height, 50);
  // 2-D vertex (0, 0) lands on display (50, 50).
  ASSERT_TRUE(renderer->BeginDraw());
  ASSERT_TRUE(renderer->Begin2d());
  TLVertex v[3] = {};
  TVertexSet set;
  set.InitFormat2(reinterpret_cast<float*>(v), 3);
  renderer->DrawVertices(4, set);
  const GfxMatrix& m = device()->draws.back().projection;
  // For vertex (0,0) only the translation row counts. 49.5 needs (m[12]+1)/2*50 = -0.5, so m[12]
  // is -1.02, a half-pixel shift.
  const float sx = vp.x + (m[12] + 1) / 2 * vp.width;  // vertex (0,0): only the translation row
  const float sy = vp.y + (1 - m[13]) / 2 * vp.height;
  EXPECT_NEAR(sx, 49.5f, 1e-4);  // the left edge of pixel 50
  EXPECT_NEAR(sy, 49.5f, 1e-4);
  renderer->End2d();
  renderer->EndDraw(true);
  renderer->PopViewport();
  renderer->PopClipRect();
  // An inverted viewport applies as an empty one.
  renderer->PushViewport(TPixelRect(10, 10, 5, 5));
  vp = device()->GetViewport();
  EXPECT_EQ(vp.x, 10);
  EXPECT_EQ(vp.width, 0);
  renderer->PopViewport();
  // A viewport the device refuses keeps the previous values.
  device()->Inject("SetViewport", GfxErr::InvalidViewport, 1);
  handler->SetViewport(1, 2, 3, 4);
  EXPECT_TRUE(log.Contains("Bad viewport: 1, 2, 3, 4"));
  int32_t l, t, r, b;
  handler->GetViewportRect(l, t, r, b);
  EXPECT_EQ(TPixelRect(l, t, r, b), TPixelRect(0, 0, 800, 600));
  // Popping an empty stack is logged and ignored.
  handler->PopViewport();
  EXPECT_TRUE(log.Contains("PopViewport called without a matching PushViewport"));
}

TEST_F(RenderStateTest, BrokenIndexedVertsDrawsThroughAGrowingIdentityList) {
  // With this setting, plain draws go through an indexed draw over a list of identity indices, as
  // the zero DrawPrimitive count at the end shows.
  host.SetSetting("brokenindexedverts", "1");
  ASSERT_TRUE(renderer->BeginDraw());
  ASSERT_TRUE(renderer->Begin2d());
  std::vector<TLVertex> v(40000);
  TVertexSet set;
  // The vector holds 40000 vertices, but the set starts with only 100, so the list grows in steps.
  set.InitFormat2(reinterpret_cast<float*>(v.data()), 100);
  renderer->DrawVertices(4, set);
  // 100 vertices grow the identity list to 128 entries. A later count of 3 reuses it without
  // shrinking.
  EXPECT_EQ(handler->Data().identityIndices.size(), 128u);
  set.SetCount(3);
  renderer->DrawVertices(4, set);
  EXPECT_EQ(handler->Data().identityIndices.size(), 128u);
  ASSERT_EQ(device()->draws.back().indices.size(), 3u);
  // Identity list: index i is i, so the third index is 2.
  EXPECT_EQ(device()->draws.back().indices[2], 2);
  set.SetCount(40000);
  renderer->DrawVertices(4, set);
  // 40000 vertices stop the list at 0xFFFF entries, the largest count that 16-bit indices can
  // number.
  EXPECT_EQ(handler->Data().identityIndices.size(), 0xFFFFu);
  EXPECT_EQ(device()->CountCalls("DrawPrimitive"), 0);
  renderer->End2d();
  renderer->EndDraw(true);
}

TEST_F(RenderStateTest, DeIndexedDrawsCopyTheVerticesOut) {
  // With de-indexing on, an indexed draw is turned into a plain draw of the vertices copied in
  // index order.
  handler->SetDeIndexIndexedDraws(true);
  ASSERT_TRUE(renderer->BeginDraw());
  ASSERT_TRUE(renderer->Begin2d());
  TLVertex v[3] = {};
  for (int i = 0; i < 3; ++i) v[i].x = static_cast<float>(i);
  TVertexSet set;
  set.InitFormat2(reinterpret_cast<float*>(v), 3);
  const uint16_t idx[4] = {2, 0, 1, 2};
  renderer->DrawIndexedVertices(5, set, idx, 4);
  ASSERT_EQ(device()->draws.size(), 1u);
  const auto* out = reinterpret_cast<const TLVertex*>(device()->draws[0].vertices.data());
  // out[i] is v[idx[i]]: indices {2,0,1,2} give x values 2, 0, 1, 2.
  EXPECT_EQ(out[0].x, 2.0f);
  EXPECT_EQ(out[1].x, 0.0f);
  EXPECT_EQ(out[3].x, 2.0f);
  const uint16_t bad[1] = {7};
  // Index 7 is past the 3 vertices, so no draw is recorded and the count stays at 1.
  renderer->DrawIndexedVertices(5, set, bad, 1);
  EXPECT_EQ(device()->draws.size(), 1u);
  renderer->End2d();
  renderer->EndDraw(true);
}

TEST_F(RenderStateTest, FailedDrawMarksBroken) {
  // Only the first DrawPrimitive fails. The broken flag then stops the second fill from reaching
  // the device, so the failed call is the only one counted.
  device()->Inject("DrawPrimitive", GfxErr::Fail, 1);
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->FillRectangle(TPixelRect(0, 0, 4, 4), TRgbaColor(1, 1, 1, 1));
  EXPECT_TRUE(handler->Data().broken);
  renderer->FillRectangle(TPixelRect(0, 0, 4, 4), TRgbaColor(1, 1, 1, 1));
  EXPECT_EQ(device()->CountCalls("DrawPrimitive"), 1);
  renderer->EndDraw(true);
}

TEST_F(RenderStateTest, Options) {
  struct Case {
    const char* key;
    const char* set;
    const char* get;
  };
  // The read-back value differs from the set one in several cases. hint_antialias 2 reads 1,
  // 16bitmode cannot be turned on and reads 0, and new_render_blend and fps read empty. The
  // handler still records new_render_blend, as checked after the loop.
  const Case cases[] = {{"antialias", "1", "1"},      {"antialias", "0", "0"},   {"hint_antialias", "2", "1"},
                        {"new_subtractive", "1", "1"}, {"new_render_blend", "1", ""}, {"16bitmode", "1", "0"},
                        {"fps", "1", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    renderer->SetOption(c.key, c.set);
    EXPECT_EQ(renderer->GetOption(c.key), c.get);
  }
  EXPECT_TRUE(handler->Data().newRenderBlend);
}

TEST_F(RenderStateTest, LightsAndPerspective) {
  TLightDesc light;
  // Kind 2 maps to a spot light with falloff 1.
  light.kind = 2;
  renderer->SetLight(3, &light);
  EXPECT_TRUE(device()->lightOn[3]);
  EXPECT_EQ(device()->lights[3].type, GfxLightType::Spot);
  EXPECT_EQ(device()->lights[3].falloff, 1.0f);
  light.kind = 7;  // no such kind: the light is switched off again
  renderer->SetLight(4, &light);
  EXPECT_FALSE(device()->lightOn[4]);
  // A null description turns light 3 off.
  renderer->SetLight(3, nullptr);
  EXPECT_FALSE(device()->lightOn[3]);
  TXform4x4 view;
  // One element of the view matrix is set and read back to show that the transform is stored as
  // given.
  view.At(3, 0) = 5;
  renderer->SetViewTransform(view);
  TXform4x4 back;
  renderer->GetViewTransform(back);
  EXPECT_EQ(back.At(3, 0), 5.0f);
}

// One render-target case: its trace name, the target kind and the texture's pixel format.
struct TargetCase {
  const char* name;
  int kind;
  GfxFormat format;
  uint32_t before;    // the texture's pixels before
  uint32_t backPixel;  // what the back buffer holds when the target ends
  uint32_t after;      // the texture's pixel after
};

TEST_F(RenderStateTest, RenderTargetKindsCopyIntoTheTexture) {
  // Kind 0 forces alpha to FF over the copied colour. Kind 4 turns grey 0x80 into alpha and keeps
  // the old colour 0x345678. In 4444 the grey F0 gives alpha nibble F over the colour 0x234. In
  // 565, pure red becomes 0xF800.
  const TargetCase cases[] = {
      {"kind 0 copies opaque", 0, GfxFormat::A8R8G8B8, 0x12345678, 0x00102030, 0xFF102030},
      {"kind 1 keeps the alpha the copy gave", 1, GfxFormat::A8R8G8B8, 0x12345678, 0x00102030, 0xFF102030},
      {"kind 4 grey to alpha, colour stays", 4, GfxFormat::A8R8G8B8, 0x12345678, 0x00808080, 0x80345678},
      {"kind 4 into 4444", 4, GfxFormat::A4R4G4B4, 0x1234, 0x00F0F0F0, 0xF234},
      {"kind 0 into 565", 0, GfxFormat::R5G6B5, 0x1234, 0x00FF0000, 0xF800},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto tex = MakeSurface(device(), 8, 8, c.format);
    auto* ft = static_cast<FakeGfxSurface*>(tex.get());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ft->Set(x, y, c.before);
    // While the target is active, the viewport takes the texture's 8x8 size.
    ASSERT_TRUE(renderer->BeginRenderTarget(TTextureSurfaceInfo{tex, 8, 8, 0, true}, c.kind));
    if (c.kind == 4) {
      EXPECT_EQ(back()->Get(3, 3), 0u);  // starts black and transparent
    }
    EXPECT_EQ(device()->GetViewport().width, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) back()->Set(x, y, c.backPixel);
    // Ending the target copies the back buffer into the texture and restores the 800-wide display
    // viewport, as the checks below show.
    renderer->EndRenderTarget();
    EXPECT_EQ(ft->Get(5, 5), c.after);
    EXPECT_FALSE(handler->InRenderTarget());
    EXPECT_EQ(device()->GetViewport().width, 800);
  }
}

TEST_F(RenderStateTest, RenderTargetKind2StartsFromTheTexture) {
  auto tex = MakeSurface(device(), 8, 8);
  // Kind 2 starts the back buffer from the texture's pixels. Only the colour bits are compared.
  static_cast<FakeGfxSurface*>(tex.get())->Set(1, 1, 0xFFABCDEF);
  ASSERT_TRUE(renderer->BeginRenderTarget(TTextureSurfaceInfo{tex, 8, 8, 0, true}, 2));
  EXPECT_EQ(back()->Get(1, 1) & 0xFFFFFF, 0xABCDEFu);
  renderer->EndRenderTarget();
  // With Blt failing once, beginning a kind 3 target fails. The error is logged, drawing does not
  // stay begun, and the display viewport is back.
  device()->Inject("Blt", GfxErr::Fail, 1);
  EXPECT_FALSE(renderer->BeginRenderTarget(TTextureSurfaceInfo{tex, 8, 8, 0, true}, 3));
  EXPECT_TRUE(log.Contains("BeginRenderTarget failed because of the above DX error."));
  EXPECT_FALSE(renderer->IsDrawing());
  EXPECT_EQ(device()->GetViewport().width, 800);
}

TEST_F(RenderStateTest, RenderTargetLargerThanTheDisplayGetsTheDisplaySizedCorner) {
  // The texture is larger than the 800x600 display, so only its top-left 800x600 corner receives
  // the copy.
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    auto tex = MakeSurface(device(), 1024, 1024);
    auto* ft = static_cast<FakeGfxSurface*>(tex.get());
    ft->Set(900, 900, 0x12345678);
    ASSERT_TRUE(renderer->BeginRenderTarget(TTextureSurfaceInfo{tex, 1024, 1024, 0, true}, kind));
    // (799, 599) is the last pixel inside the copied corner.
    back()->Set(799, 599, 0x00FFFFFF);
    renderer->EndRenderTarget();
    EXPECT_EQ(ft->Get(799, 599), 0xFFFFFFFFu);
    // Outside the copy: kind 0 only makes the texture opaque, kind 1 leaves it.
    EXPECT_EQ(ft->Get(900, 900), kind == 0 ? 0xFF345678u : 0x12345678u);
  }
}

TEST_F(RenderStateTest, RenderTargetWithoutASurfaceMarksBroken) {
  // Called on the handler directly with an empty surface info.
  EXPECT_FALSE(handler->BeginRenderTarget(TTextureSurfaceInfo{}, 0));
  EXPECT_TRUE(handler->Data().broken);
}

}  // namespace
