// The renderer's state machine, clip stack, fills and frame statistics over the fake device.
#include <cmath>

#include "core/graphics/vertexset.h"
#include "core/text/textservices.h"
#include "tests/core/graphics/display/displaytestsupport.h"

namespace {

using RendererTest = DisplayTest;

// Each case runs its steps in order, checking the result of each Begin call and each expected log
// line, then the 2D and 3D flags. The result field is compared only for BeginDraw, Begin2d and
// Begin3d. The clean-up after the flag checks ends whatever a case left open, so the next case
// starts outside a frame.
TEST_F(RendererTest, CallsInTheWrongStateAreRefusedWithTheirLogLine) {
  struct Step {
    const char* call;
    bool result;  // for the Begin calls
    const char* line;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool in2d, in3d;
  };
  const std::vector<Case> cases = {
      {"End2d without Begin2d", {{"BeginDraw", true, nullptr}, {"End2d", false, "End2d called when not in Begin2d state"}},
       false, false},
      {"Begin2d twice",
       {{"BeginDraw", true, nullptr}, {"Begin2d", true, nullptr}, {"Begin2d", false, "Begin2d called when already in Begin2d state"}},
       true, false},
      {"Begin3d inside 2d",
       {{"BeginDraw", true, nullptr}, {"Begin2d", true, nullptr}, {"Begin3d", false, "Begin3d called when already in Begin2d state"}},
       true, false},
      {"Begin2d inside 3d",
       {{"BeginDraw", true, nullptr}, {"Begin3d", true, nullptr}, {"Begin2d", false, "Begin2d called when already in Begin3d state"}},
       false, true},
      {"Begin2d after EndDraw",
       {{"BeginDraw", true, nullptr}, {"EndDraw", true, nullptr},
        {"Begin2d", false, "ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!"}},
       false, false},
      {"Begin3d outside a frame",
       {{"Begin3d", false, "ERROR: Calling Begin3d outside of a BeginDraw or BeginRenderTarget block!"}}, false, false},
      {"End2d after EndDraw ends the block",
       {{"BeginDraw", true, nullptr}, {"Begin2d", true, nullptr}, {"EndDraw", true, nullptr},
        {"End2d", false, "ERROR: Calling End2d after EndDraw or EndRenderTarget!"}},
       false, false},
      {"End3d after EndDraw ends the block",
       {{"BeginDraw", true, nullptr}, {"Begin3d", true, nullptr}, {"EndDraw", true, nullptr},
        {"End3d", false, "Calling End3d after EndDraw or EndRenderTarget!"}},
       false, false},
      {"End3d without Begin3d", {{"End3d", false, "End3d called when not in Begin3d state"}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case, so the lines checked are the ones logged while that case
    // runs.
    LogCapture capture;
    for (const Step& s : c.steps) {
      const std::string call = s.call;
      if (call == "BeginDraw") EXPECT_EQ(renderer->BeginDraw(), s.result);
      else if (call == "EndDraw") renderer->EndDraw(true);
      else if (call == "Begin2d") EXPECT_EQ(renderer->Begin2d(), s.result);
      else if (call == "Begin3d") EXPECT_EQ(renderer->Begin3d(), s.result);
      else if (call == "End2d") renderer->End2d();
      else if (call == "End3d") renderer->End3d();
      // Steps with a null line check only their result.
      if (s.line) {
        EXPECT_TRUE(capture.Contains(s.line)) << s.line;
      }
    }
    EXPECT_EQ(renderer->IsIn2d(), c.in2d);
    EXPECT_EQ(renderer->IsIn3d(), c.in3d);
    // The open block is ended before the frame, the same order the Begin calls were made in.
    if (renderer->IsIn2d()) renderer->End2d();
    if (renderer->IsIn3d()) renderer->End3d();
    if (renderer->IsDrawing()) renderer->EndDraw(false);
  }
}

// Inside BeginDraw but outside Begin2d or Begin3d, both draw calls log a refusal, and nothing
// reaches the device.
TEST_F(RendererTest, DrawsOutsideABlockAreRefused) {
  TLVertex v[3] = {};
  TVertexSet set;
  // Three zeroed TLVertex records are read as a flat float array.
  set.InitFormat2(reinterpret_cast<float*>(v), 3);
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->DrawVertices(4, set);
  const uint16_t idx[3] = {0, 1, 2};
  renderer->DrawIndexedVertices(4, set, idx, 3);
  EXPECT_TRUE(log.Contains("DrawVertices called when not in Begin2d or Begin3d state"));
  EXPECT_TRUE(log.Contains("DrawIndexedVertices called when not in Begin2d or Begin3d state"));
  EXPECT_TRUE(device()->draws.empty());
  renderer->EndDraw(true);
}

// The empty stack reports an all-zero rectangle, and popping it does nothing visible. A pushed
// rectangle is taken as is, even when wider than the one below, and is mirrored into the handler's
// clipRect. Popping the last entry leaves it in place.
TEST_F(RendererTest, ClipStackKeepsItsBottomAndNeverIntersects) {
  EXPECT_EQ(renderer->GetClipRect(), TPixelRect(0, 0, 0, 0));
  renderer->PopClipRect();
  renderer->PushClipRect(TPixelRect(10, 10, 50, 50));
  renderer->PushClipRect(TPixelRect(0, 0, 400, 300));  // wider than the previous top
  EXPECT_EQ(renderer->GetClipRect(), TPixelRect(0, 0, 400, 300));
  EXPECT_EQ(handler->Data().clipRect, TPixelRect(0, 0, 400, 300));
  renderer->PopClipRect();
  EXPECT_EQ(renderer->GetClipRect(), TPixelRect(10, 10, 50, 50));
  renderer->PopClipRect();  // the bottom entry stays
  EXPECT_EQ(renderer->GetClipRect(), TPixelRect(10, 10, 50, 50));
  EXPECT_EQ(handler->Data().clipRect, TPixelRect(10, 10, 50, 50));
}

// Where a 2-D vertex lands on the display, by the recorded projection and
// viewport, with Direct3D's pixel centres (a pixel's left edge is at -0.5).
TVec2 Land(const FakeGfxDevice::Draw& d, float x, float y) {
  const GfxMatrix& m = d.projection;
  // Row-vector product: output component j uses elements j, j+4 and j+12. The z term is left out.
  const float cx = x * m[0] + y * m[4] + m[12], cy = x * m[1] + y * m[5] + m[13];
  const float cw = x * m[3] + y * m[7] + m[15];
  // Divides by w, then maps [-1, 1] onto the viewport with y flipped. Worked example: cx/cw = -1
  // lands at viewport.x.
  return TVec2(d.viewport.x + (cx / cw + 1) / 2 * d.viewport.width,
               d.viewport.y + (1 - cy / cw) / 2 * d.viewport.height);
}

TEST_F(RendererTest, FillRectangleIsRelativeToTheViewportAndCutToIt) {
  renderer->PushViewport(TPixelRect(100, 50, 400, 300));
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->FillRectangle(TPixelRect(10, 10, 20, 20), TRgbaColor(1, 0, 0, 1));
  renderer->FillRectangle(TPixelRect(250, 200, 500, 500), TRgbaColor(0, 1, 0, 0.5f));
  renderer->EndDraw(true);
  ASSERT_EQ(device()->draws.size(), 2u);
  const auto& d = device()->draws[0];
  EXPECT_EQ(d.type, 6);
  EXPECT_EQ(d.fvf, GfxFvf::LVertex);
  EXPECT_FALSE(d.texture);
  const auto* v = reinterpret_cast<const TLVertex*>(d.vertices.data());
  const TVec2 tl = Land(d, v[0].x, v[0].y), br = Land(d, v[2].x, v[2].y);
  EXPECT_NEAR(tl.x, 109.5f, 1e-3);
  EXPECT_NEAR(tl.y, 59.5f, 1e-3);
  EXPECT_NEAR(br.x, 119.5f, 1e-3);
  EXPECT_NEAR(br.y, 69.5f, 1e-3);
  EXPECT_EQ(v[0].diffuse, 0xFFFF0000u);  // opaque outside an alpha target
  // The second rectangle ends at the viewport's edge.
  const auto* w = reinterpret_cast<const TLVertex*>(device()->draws[1].vertices.data());
  const TVec2 br2 = Land(device()->draws[1], w[2].x, w[2].y);
  EXPECT_NEAR(br2.x, 399.5f, 1e-3);
  EXPECT_NEAR(br2.y, 299.5f, 1e-3);
  // The half-transparent green still comes out with alpha 0xFF, like the red above.
  EXPECT_EQ(w[0].diffuse, 0xFF00FF00u);
  EXPECT_EQ(handler->Data().blendMode, 0);
}

// Outside a frame the fill is written straight into the back buffer in its X8R8G8B8 packing, and
// no draw is recorded. Only the low 24 bits are compared. The right and bottom edges are
// exclusive: (2, 3, 4, 5) covers x = 2 and 3, so pixel (4, 3) stays 0.
TEST_F(RendererTest, FillRectangleOutsideAFrameFillsTheBackBufferWithNativeBits) {
  renderer->PushClipRect(TPixelRect(0, 0, 800, 600));
  renderer->FillRectangle(TPixelRect(2, 3, 4, 5), TRgbaColor(1, 0.5f, 0, 1));
  EXPECT_TRUE(device()->draws.empty());
  EXPECT_EQ(back()->Get(2, 3) & 0xFFFFFF, GfxPackColor(GfxFormat::X8R8G8B8, 1, 0.5f, 0, 1) & 0xFFFFFF);
  EXPECT_EQ(back()->Get(4, 3), 0u);
}

// For fourteen frames the rate stays 0. The fifteenth frame computes 15 frames × 1000 / 1400 ms ≈
// 10.71, since the clock moved 100 ms after each of the first fourteen. Thirty frames in all give
// thirty presents.
TEST_F(RendererTest, FrameRateIsRefreshedEveryFifteenthFrame) {
  for (int i = 0; i < 14; ++i) {
    ASSERT_TRUE(renderer->BeginDraw());
    renderer->EndDraw(true);
    host.now += 100;
  }
  EXPECT_EQ(renderer->GetFrameRate(), 0.0f);
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
  EXPECT_NEAR(renderer->GetFrameRate(), 15000.0f / 1400.0f, 0.01f);
  // Fifteen frames within one millisecond keep the old rate rather than divide by zero.
  for (int i = 0; i < 15; ++i) {
    // BeginDraw's result is not asserted here; the present count at the end covers these frames.
    renderer->BeginDraw();
    renderer->EndDraw(true);
  }
  EXPECT_NEAR(renderer->GetFrameRate(), 15000.0f / 1400.0f, 0.01f);
  EXPECT_EQ(device()->presents, 30);
}

// With no settings, every statistic reads 0. The texture_ram_allocated value of 4096 is shown as
// 4kB, so it is divided by 1024. The program's overlay text drawer draws the opaque black box
// first and red text afterwards. Clearing the drawer at the end keeps it out of later tests.
TEST_F(RendererTest, OverlayShowsZerosWithoutSettingsAndDrawsItsBox) {
  EXPECT_FALSE(renderer->ToggleOverlay());
  const std::string text = renderer->FormatOverlayText();
  EXPECT_NE(text.find("Fernwork Version 4.0.23.1<br>"), std::string::npos);
  EXPECT_NE(text.find("Sprites: 0<br>"), std::string::npos);
  EXPECT_NE(text.find("TexMem: 0kB"), std::string::npos);
  EXPECT_NE(text.find("MaxTexMem: 0kB<br>"), std::string::npos);
  host.SetSetting("current_sprite_count", "7");
  host.SetSetting("texture_ram_allocated", "4096");
  EXPECT_NE(renderer->FormatOverlayText().find("Sprites: 7<br>Mem: 0kB<tab pos='150'>TexMem: 4kB"), std::string::npos);
  // The program's text system writes the statistics over the box.
  InstallOverlayText();
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
  ASSERT_GT(device()->draws.size(), 1u);
  const auto* v = reinterpret_cast<const TLVertex*>(device()->draws[0].vertices.data());
  EXPECT_EQ(v[0].diffuse, 0xFF000000u);  // opaque black
  // Every later draw is the red text, inside the box's rows.
  for (size_t i = 1; i < device()->draws.size(); ++i) {
    const auto& draw = device()->draws[i];
    const auto* t = reinterpret_cast<const TLVertex*>(draw.vertices.data());
    EXPECT_EQ(t[0].diffuse & 0x00FFFFFFu, 0x00FF0000u) << i;
  }
  SetOverlayTextDrawer(nullptr);
  EXPECT_TRUE(renderer->ToggleOverlay());
}

// BeginRenderTarget is refused inside a frame, and also for a surface flagged kTextureFlagSimple.
// Neither refusal marks the handler broken. A target opened outside a frame is closed by EndDraw,
// so IsDrawing is false and a new target can begin.
TEST_F(RendererTest, RenderTargetInsideAFrameIsRefused) {
  GfxSurfacePtr s;
  GfxSurfaceDesc desc;
  desc.width = desc.height = 16;
  ASSERT_EQ(device()->CreateSurface(desc, s), GfxErr::Ok);
  ASSERT_TRUE(renderer->BeginDraw());
  EXPECT_FALSE(renderer->BeginRenderTarget(TTextureSurfaceInfo{s, 16, 16, 0, true}, 0));
  renderer->EndDraw(true);
  EXPECT_FALSE(renderer->BeginRenderTarget(TTextureSurfaceInfo{s, 16, 16, kTextureFlagSimple, true}, 0));
  EXPECT_FALSE(handler->Data().broken);
  // A render target ended by EndDraw is ended properly rather than left open.
  ASSERT_TRUE(renderer->BeginRenderTarget(TTextureSurfaceInfo{s, 16, 16, 0, true}, 0));
  renderer->EndDraw(true);
  EXPECT_FALSE(renderer->IsDrawing());
  EXPECT_TRUE(renderer->BeginRenderTarget(TTextureSurfaceInfo{s, 16, 16, 0, true}, 0));
  renderer->EndRenderTarget();
}

// The scope begins a 2D block only when no 2D or 3D block is open, reports this through Began, and
// on destruction ends only a block it began itself.
TEST_F(RendererTest, Draw2dScopeEndsOnlyWhatItBegan) {
  ASSERT_TRUE(renderer->BeginDraw());
  {
    TDraw2dScope scope;
    EXPECT_TRUE(scope.Began());
    EXPECT_TRUE(renderer->IsIn2d());
  }
  EXPECT_FALSE(renderer->IsIn2d());
  // Inside an open 2D block (a text effect drawn by a scene) the scope adds
  // nothing: no complaint in the log every frame, and the block stays open.
  ASSERT_TRUE(renderer->Begin2d());
  {
    LogCapture capture;
    {
      TDraw2dScope scope;
      EXPECT_FALSE(scope.Began());
    }
    EXPECT_TRUE(renderer->IsIn2d());
    EXPECT_FALSE(capture.Contains("Begin2d called when already in Begin2d state")) << capture.Text();
  }
  renderer->End2d();
  ASSERT_TRUE(renderer->Begin3d());
  {
    TDraw2dScope scope;
    EXPECT_FALSE(scope.Began());
  }
  EXPECT_TRUE(renderer->IsIn3d());
  renderer->End3d();
  renderer->EndDraw(true);
}

// Intersection takes the larger left and top and the smaller right and bottom, with no fix-up. (0,
// 0, 10, 10) and (20, 20, 30, 30) give left 20 past right 10 rather than an empty rectangle. Union
// takes the opposite extremes.
TEST(RectHelpers, IntersectAndUnionDoNotNormalise) {
  EXPECT_EQ(IntersectRects({0, 0, 10, 10}, {5, 5, 20, 20}), TPixelRect(5, 5, 10, 10));
  EXPECT_EQ(IntersectRects({0, 0, 10, 10}, {20, 20, 30, 30}), TPixelRect(20, 20, 10, 10));
  EXPECT_EQ(UnionRects({0, 0, 10, 10}, {5, 5, 20, 20}), TPixelRect(0, 0, 20, 20));
}

// With the identity transform, each corner is offset by the origin (10, 20) and given uv in fan
// order TL, TR, BR, BL: u from uv[0] or uv[2], v from uv[1] or uv[3]. A green of 0.5 packs to
// 0x7F, so 127.5 is rounded down.
TEST(SpriteQuad, BuildsFourColouredFanVertices) {
  TLVertex v[4];
  TVec2 corners[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  const float uv[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  BuildSpriteQuad(TVec2(10, 20), v, corners, uv, TXform3x3(), 1.0f, TRgbaColor(1, 0.5f, 0, 1));
  const float want[4][4] = {{10, 20, 0.25f, 0.5f}, {18, 20, 0.75f, 0.5f}, {18, 28, 0.75f, 1.0f}, {10, 28, 0.25f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, want[i][0]);
    EXPECT_EQ(v[i].y, want[i][1]);
    EXPECT_EQ(v[i].z, 0.1f);
    EXPECT_EQ(v[i].reserved, 0.5f);
    EXPECT_EQ(v[i].u, want[i][2]);
    EXPECT_EQ(v[i].v, want[i][3]);
    EXPECT_EQ(v[i].diffuse, 0xFFFF7F00u);
    EXPECT_EQ(v[i].specular, 0xFF000000u);
  }
  // Alpha and colour clamp; corners come back transformed.
  TXform3x3 shift;
  // Element (2, 0) moves x by 5, and BuildSpriteQuad writes the transformed corners back, so
  // corners[1].x becomes 8 + 5 = 13. Red 1.5 clamps to 0xFF, green -1 clamps to 0, and the alpha
  // arguments 1.5 and -0.2 clamp to 0xFF and 0.
  shift.At(2, 0) = 5;
  BuildSpriteQuad(TVec2(0, 0), v, corners, uv, shift, 1.5f, TRgbaColor(1.5f, -1, 1, 1));
  EXPECT_EQ(v[0].diffuse, 0xFFFF00FFu);
  EXPECT_EQ(corners[1].x, 13.0f);
  BuildSpriteQuad(TVec2(0, 0), v, corners, uv, TXform3x3(), -0.2f, TRgbaColor(0, 0, 0, 1));
  EXPECT_EQ(v[0].diffuse >> 24, 0u);
}

// A second Init replaces the format and count. SetCount changes only the count. Free drops the
// set's pointer but leaves the caller's array untouched, so data[2] is still 3.
TEST(VertexSet, ReinitialisingReplacesAndFreeLeavesTheArray) {
  float data[16] = {1, 2, 3};
  TVertexSet set;
  set.InitFormat0(data, 2);
  set.InitFormat3(data, 1);
  EXPECT_EQ(set.GetFormat(), 3);
  EXPECT_EQ(set.GetCount(), 1u);
  set.SetCount(2);
  EXPECT_EQ(set.GetCount(), 2u);
  set.Free();
  EXPECT_EQ(set.GetVertices(), nullptr);
  EXPECT_EQ(data[2], 3.0f);
}

}  // namespace

#include "core/graphics/texture.h"

namespace {

// The texture's data holds the surface that reaches the device. SetRenderTexture binds it, End2d
// unbinds it, and EndRenderTarget leaves the renderer outside any frame.
TEST_F(RendererTest, TexturesReachTheDeviceThroughTheirData) {
  auto target = TTexture::CreateRenderTarget(16, 16, true);
  ASSERT_TRUE(target);
  ASSERT_TRUE(target->GetData() && target->GetData()->GetSurface());
  ASSERT_TRUE(renderer->BeginRenderTarget(target, 0));
  ASSERT_TRUE(renderer->Begin2d());
  renderer->SetRenderTexture(target);
  EXPECT_EQ(device()->Texture(), target->GetData()->GetSurface());
  EXPECT_EQ(renderer->GetRenderTexture(), target);
  renderer->End2d();
  EXPECT_EQ(device()->Texture(), nullptr);
  renderer->EndRenderTarget();
  EXPECT_FALSE(renderer->IsDrawing());
}

}  // namespace
