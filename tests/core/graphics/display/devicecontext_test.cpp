// Cursor pictures to runs, the system pointer, and the software cursor composed at present.
#include <cstring>

#include "tests/core/graphics/display/displaytestsupport.h"

namespace {

std::vector<TCursorRun> Runs(const std::vector<uint32_t>& argb, int w, int h, int image) {
  return BuildCursorRuns(reinterpret_cast<const uint8_t*>(argb.data()), w * 4, GfxFormat::A8R8G8B8, w, h, image);
}

TEST(CursorRuns, ImageZeroIsKeyedOnMagentaAndImageOneOnAlpha) {
  EXPECT_TRUE(Runs(std::vector<uint32_t>(16, 0xFFFF00FF), 4, 4, 0).empty());
  // (250, 0, 250) is transparent, (246, 0, 250) is drawn and opaque whatever its alpha.
  auto runs = Runs({0xFFFA00FA, 0x00F600FA, 0x80F600FA, 0xFFFA00FA}, 4, 1, 0);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].x, 1);
  EXPECT_EQ(runs[0].y, 0);
  EXPECT_EQ(runs[0].pixels, (std::vector<uint32_t>{0xFFF600FA, 0xFFF600FA}));
  // Image 1 keeps alpha, premultiplied, and skips alpha 0.
  runs = Runs({0x00FFFFFF, 0x80FF0000, 0x00000000, 0xFF00FF00}, 2, 2, 1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].pixels, (std::vector<uint32_t>{0x80800000}));
  EXPECT_EQ(runs[1].x, 1);
  EXPECT_EQ(runs[1].y, 1);
}

TEST(CursorRuns, BlendKeepsOpaqueColoursAndLeavesAlphaZeroAlone) {
  for (GfxFormat f : {GfxFormat::X8R8G8B8, GfxFormat::R5G6B5}) {
    SCOPED_TRACE(static_cast<int>(f));
    const int bpp = GfxBytesPerPixel(f);
    std::vector<uint8_t> screen(4 * 4 * bpp);
    const uint32_t bg = GfxPackColor(f, 0, 0, 1, 1);
    for (int i = 0; i < 16; ++i) std::memcpy(&screen[i * bpp], &bg, bpp);
    const uint32_t red = GfxPackColor(f, 1, 0, 0, 1);
    std::vector<uint32_t> pic = {GfxUnpackColor(f, red), 0x00000000, 0x80FFFFFF, 0};
    auto runs = Runs(pic, 2, 2, 1);
    BlendCursorRuns(runs, 1, 1, screen.data(), 4 * bpp, f, 4, 4);
    auto at = [&](int x, int y) {
      uint32_t v = 0;
      std::memcpy(&v, &screen[(y * 4 + x) * bpp], bpp);
      return v;
    };
    EXPECT_EQ(at(1, 1), red);
    EXPECT_EQ(at(2, 1), bg);
    const uint32_t mixed = GfxUnpackColor(f, at(1, 2));
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 255), 128, 9);
    EXPECT_NEAR(static_cast<int>(mixed & 255), 255, 9);
    EXPECT_EQ(at(0, 0), bg);
  }
}

class CursorTest : public DisplayTest {
 protected:
  GfxSurfacePtr Picture(const std::vector<uint32_t>& argb, int w, int h) {
    GfxSurfaceDesc d;
    d.width = w;
    d.height = h;
    d.format = GfxFormat::A8R8G8B8;
    d.caps = GfxCaps::OffscreenPlain;
    GfxSurfacePtr s;
    EXPECT_EQ(device()->CreateSurface(d, s), GfxErr::Ok);
    std::memcpy(static_cast<FakeGfxSurface*>(s.get())->bytes.data(), argb.data(), argb.size() * 4);
    return s;
  }
};

TEST_F(CursorTest, OnlyImageOneOfAHostedControlBecomesTheSystemPointer) {
  auto pic = Picture({0xFFFF00FF, 0xFF102030, 0xFF102030, 0xFFFF00FF}, 2, 2);
  TDXContext& ctx = *handler->Data().context;
  // The default cursor is drawn by the program even where the system could show it.
  ASSERT_TRUE(ctx.SetMouseImage(TTextureSurfaceInfo{pic, 2, 2, kTextureFlagSimple, false}, 1, 0, 0));
  EXPECT_TRUE(host.display.cursorPixels.empty());
  handler->UpdateMouseCursor(1, 0);
  std::vector<uint32_t> atPresent;
  device()->onPresent = [&] { atPresent = {back()->Get(0, 0), back()->Get(1, 0)}; };
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
  ASSERT_EQ(atPresent.size(), 2u);
  EXPECT_EQ(atPresent[1] & 0xFFFFFF, 0x102030u);

  host.SetSetting("activex", "1");
  auto pic1 = Picture({0x00000000, 0xFF102030, 0xFF102030, 0x00000000}, 2, 2);
  ASSERT_TRUE(ctx.SetMouseImage(TTextureSurfaceInfo{pic1, 2, 2, kTextureFlagSimple, true}, 1, 0, 1));
  EXPECT_EQ(host.display.cursorPixels, (std::vector<uint32_t>{0, 0xFF102030, 0xFF102030, 0}));
  EXPECT_EQ(host.display.cursorHotX, 1);
  handler->ApplyCursor(true);
  EXPECT_TRUE(host.display.cursorShown);
  // The system draws that pointer: presents leave the back buffer alone.
  handler->UpdateMouseCursor(0, 0);
  ASSERT_TRUE(renderer->BeginDraw());
  uint32_t seen = 0x12345678;
  device()->onPresent = [&] { seen = back()->Get(0, 0); };
  renderer->EndDraw(true);
  EXPECT_EQ(seen, 0u);
}

TEST_F(CursorTest, SoftwareCursorIsComposedForThePresentOnly) {
  host.display.systemCursorWorks = false;
  auto pic = Picture({0xFFFF0000, 0xFFFF00FF, 0xFFFF00FF, 0xFF00FF00}, 2, 2);
  TDXContext& ctx = *handler->Data().context;
  ASSERT_TRUE(ctx.SetMouseImage(TTextureSurfaceInfo{pic, 2, 2, kTextureFlagSimple, false}, 1, 1, 0));
  back()->Set(20, 30, 0x00123456);
  handler->UpdateMouseCursor(21, 31);  // hot spot (1, 1): the picture starts at (20, 30)
  std::vector<uint32_t> atPresent;
  device()->onPresent = [&] {
    atPresent = {back()->Get(20, 30), back()->Get(21, 30), back()->Get(21, 31)};
  };
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
  ASSERT_EQ(atPresent.size(), 3u);
  EXPECT_EQ(atPresent[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(atPresent[1], 0u);  // magenta: the background shows
  EXPECT_EQ(atPresent[2] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(back()->Get(20, 30), 0x00123456u);  // the back buffer keeps no cursor
  // Near the edge the cursor is cut, not refused.
  handler->UpdateMouseCursor(0, 0);
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
  EXPECT_EQ(device()->presents, 2);
}

TEST_F(CursorTest, CursorThreadRefreshesAskForAFrameAtMostEvery16Ms) {
  host.display.systemCursorWorks = false;
  auto pic = Picture({0xFFFF0000}, 1, 1);
  TDXContext& ctx = *handler->Data().context;
  ASSERT_TRUE(ctx.SetMouseImage(TTextureSurfaceInfo{pic, 1, 1, kTextureFlagSimple, false}, 0, 0, 0));
  // Unknown position: the thread's refresh is refused.
  EXPECT_EQ(ctx.UpdateMouseCursor(-1, -1, false).x, -1);
  EXPECT_FALSE(ctx.TakeRedrawRequest());
  // The window procedure only records where the pointer is; the thread's refresh asks.
  handler->UpdateMouseCursor(5, 5);
  EXPECT_FALSE(ctx.IsRedrawWanted());
  EXPECT_TRUE(handler->RefreshMouseCursorFromThread());
  ASSERT_TRUE(ctx.TakeRedrawRequest());
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);  // drawn at (5, 5)
  host.now += 20;
  ctx.UpdateMouseCursor(-1, -1, false);
  EXPECT_FALSE(ctx.TakeRedrawRequest());  // drawn where the pointer is
  handler->UpdateMouseCursor(6, 5);
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);  // a frame draws it at (6, 5)
  handler->UpdateMouseCursor(7, 5);
  host.now += 10;
  ctx.UpdateMouseCursor(-1, -1, false);
  EXPECT_FALSE(ctx.TakeRedrawRequest());  // 10 ms after that draw: refused
  host.now += 10;
  ctx.UpdateMouseCursor(-1, -1, false);
  EXPECT_TRUE(ctx.TakeRedrawRequest());
  // The pointer left the window: no cursor until it comes back.
  handler->EraseMouseCursor();
  host.now += 20;
  EXPECT_FALSE(handler->RefreshMouseCursorFromThread());
  EXPECT_FALSE(ctx.TakeRedrawRequest());
}

// Between frames the cursor moves by showing the last frame again with the
// cursor at its new place; never inside a scene or a render target, and not
// when a frame comes anyway.
TEST_F(CursorTest, AMovedCursorIsPresentedOverTheLastFrame) {
  host.display.systemCursorWorks = false;
  auto pic = Picture({0xFFFF0000}, 1, 1);
  TDXContext& ctx = *handler->Data().context;
  ASSERT_TRUE(ctx.SetMouseImage(TTextureSurfaceInfo{pic, 1, 1, kTextureFlagSimple, false}, 0, 0, 0));
  back()->Set(9, 9, 0x00123456);
  handler->UpdateMouseCursor(5, 5);
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
  ASSERT_EQ(device()->presents, 1);
  handler->PresentMovedCursor(false);
  EXPECT_EQ(device()->presents, 1) << "nothing moved";

  handler->UpdateMouseCursor(9, 9);
  host.now += 20;
  ASSERT_TRUE(handler->RefreshMouseCursorFromThread());
  handler->PresentMovedCursor(true);
  EXPECT_EQ(device()->presents, 1) << "a frame comes and draws the cursor";
  GfxSurfacePtr target;
  GfxSurfaceDesc desc;
  desc.width = desc.height = 16;
  ASSERT_EQ(device()->CreateSurface(desc, target), GfxErr::Ok);
  ASSERT_TRUE(renderer->BeginRenderTarget(TTextureSurfaceInfo{target, 16, 16, 0, true}, 0));
  handler->PresentMovedCursor(false);
  EXPECT_EQ(device()->presents, 1) << "the back buffer holds a render target";
  renderer->EndRenderTarget();

  std::vector<uint32_t> atPresent;
  device()->onPresent = [&] { atPresent = {back()->Get(9, 9), back()->Get(5, 5)}; };
  handler->PresentMovedCursor(false);
  EXPECT_EQ(device()->presents, 2);
  ASSERT_EQ(atPresent.size(), 2u);
  EXPECT_EQ(atPresent[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(atPresent[1] & 0xFFFFFF, 0u);
  EXPECT_EQ(back()->Get(9, 9), 0x00123456u) << "the back buffer keeps no cursor";
  handler->PresentMovedCursor(false);
  EXPECT_EQ(device()->presents, 2) << "one present per move";
}

TEST_F(CursorTest, UnlockablePictureMarksTheImagesLost) {
  host.display.systemCursorWorks = false;
  auto pic = Picture({0xFFFF0000}, 1, 1);
  static_cast<FakeGfxSurface*>(pic.get())->lockResult = GfxErr::SurfaceLost;
  TDXContext& ctx = *handler->Data().context;
  ctx.SetMouseImage(TTextureSurfaceInfo{pic, 1, 1, kTextureFlagSimple, false}, 0, 0, 0);
  // Presenting tries to restore the picture, fails again and presents nothing.
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
  EXPECT_EQ(device()->presents, 0);
  static_cast<FakeGfxSurface*>(pic.get())->lockResult = GfxErr::Ok;
  ASSERT_TRUE(renderer->BeginDraw());
  renderer->EndDraw(true);
  EXPECT_EQ(device()->presents, 1);
}

}  // namespace
