// Drawing and copying textures through the renderer and display handler over
// the recording fake device.
#include <gtest/gtest.h>

#include <cstring>

#include "core/graphics/texture.h"
#include "core/graphics/vertexset.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/graphics/display/displaytestsupport.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/core/graphics/texturetesting.h"
#include "tests/core/runtime/scopedsetting.h"

namespace {

// Every test gets a 64 × 64 RGBA picture and a 100 × 80 RGB picture in its own temporary folder.
class TextureDrawTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_TRUE(MakeImage(files / "p64.png", "64x64 --kind rgba --pattern solid:10203040"));
    ASSERT_TRUE(MakeImage(files / "p100.png", "100x80 --kind rgb --pattern solid:A0B0C0FF"));
  }
  // "::" names a file by its path from the current folder (here absolute).
  std::shared_ptr<TTexture> Load(const char* name, int32_t flags = 0) {
    // The flags are passed unchanged to TTexture::Get, which keys the cache by them.
    return TTexture::Get(("::" + (files / name)).c_str(), flags);
  }
  // The positions and uv of the last draw's four vertices.
  std::vector<TLVertex> LastQuad() {
    EXPECT_FALSE(device()->draws.empty());
    if (device()->draws.empty()) return {};
    // Returns an empty vector when nothing was drawn, after recording a test failure. A trailing
    // partial vertex is dropped by the integer division.
    const auto& bytes = device()->draws.back().vertices;
    std::vector<TLVertex> v(bytes.size() / sizeof(TLVertex));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(TLVertex));
    return v;
  }
  // A texture draw only reaches the device inside both BeginDraw and Begin2d, so the helper opens
  // and closes both around it.
  void Draw(const std::shared_ptr<TTexture>& t, const TDrawParams& p) {
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    t->Draw(p);
    renderer->End2d();
    renderer->EndDraw(false);
  }

  TempFolder files;
  ScopedAssetManager assets;
};

TEST_F(TextureDrawTest, PlacementMirroringAndSourceRectangles) {
  auto t = Load("p64.png");
  ASSERT_NE(t, nullptr);
  struct {
    int32_t flags;
    TPixelRect source;
    TVec2 origin;
    float x[4], y[4];
    float uv[4];
  } cases[] = {
      // Centred on the position.
      {0, {}, {}, {68, 132, 132, 68}, {168, 168, 232, 232}, {0, 0, 1, 1}},
      // The origin lands on the position.
      {TDrawParams::kUseOrigin, {}, {0, 0}, {100, 164, 164, 100}, {200, 200, 264, 264}, {0, 0, 1, 1}},
      {TDrawParams::kUseOrigin, {}, {10, 20}, {90, 154, 154, 90}, {180, 180, 244, 244}, {0, 0, 1, 1}},
      // Both mirrors: half a turn.
      {TDrawParams::kMirrorX | TDrawParams::kMirrorY, {}, {}, {132, 68, 68, 132}, {232, 232, 168, 168}, {0, 0, 1, 1}},
      {TDrawParams::kUseSource | TDrawParams::kUseOrigin, {16, 0, 48, 32}, {0, 0}, {100, 132, 132, 100},
       {200, 200, 232, 232}, {0.25f, 0, 0.75f, 0.5f}},
  };
  // Corners run top-left, top-right, bottom-right, bottom-left. Centred at (100, 200), the
  // 64-pixel quad spans 68 to 132 and 168 to 232. Origin (10, 20) shifts it by (-10, -20). Both
  // mirrors move corner 0 to (132, 232). Source 16 to 48 by 0 to 32 gives a 32-pixel quad with uv
  // 0.25 to 0.75 and 0 to 0.5.
  for (const auto& c : cases) {
    device()->draws.clear();
    TDrawParams p(TVec2(100, 200), 1, 1, c.flags);
    p.source = c.source;
    p.origin = c.origin;
    Draw(t, p);
    const auto q = LastQuad();
    ASSERT_EQ(q.size(), 4u) << "flags " << c.flags;
    EXPECT_EQ(device()->draws.back().type, 6);
    EXPECT_EQ(device()->draws.back().texture, t->GetData()->GetSurface());
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(q[i].x, c.x[i]) << "flags " << c.flags << " corner " << i;
      EXPECT_FLOAT_EQ(q[i].y, c.y[i]) << "flags " << c.flags << " corner " << i;
    }
    EXPECT_FLOAT_EQ(q[0].u, c.uv[0]);
    EXPECT_FLOAT_EQ(q[0].v, c.uv[1]);
    EXPECT_FLOAT_EQ(q[2].u, c.uv[2]);
    EXPECT_FLOAT_EQ(q[2].v, c.uv[3]);
  }
}

TEST_F(TextureDrawTest, NothingIsDrawnOutsideA2dBlockOrForSimpleTextures) {
  auto t = Load("p64.png");
  auto simple = TTexture::GetSimple(("::" + (files / "p64.png")).c_str());
  ASSERT_NE(simple, nullptr);
  // Called outside any draw block, so nothing reaches the device.
  t->DrawAt(10, 10, 1, 1, 0, 0);
  // A simple texture draws nothing even inside a 2D block.
  Draw(simple, TDrawParams(TVec2(10, 10), 1, 1, 0));
  EXPECT_TRUE(device()->draws.empty());
  ASSERT_TRUE(renderer->BeginDraw());
  ASSERT_TRUE(renderer->Begin2d());
  t->DrawAt(10, 10, 0.5f, 2, 0, TDrawParams::kUseOrigin);
  renderer->End2d();
  renderer->EndDraw(false);
  const auto q = LastQuad();
  ASSERT_EQ(q.size(), 4u);
  // At scale 2 the 64-pixel texture is 128 wide, placed from x = 10 by the origin flag.
  EXPECT_FLOAT_EQ(q[2].x, 10 + 128);
  // Alpha 0.5 gives 0.5 × 255 = 127.5 in the diffuse alpha byte, stored as 127.
  EXPECT_EQ(q[0].diffuse >> 24, 127u);
}

TEST_F(TextureDrawTest, SoftwareCullingSkipsQuadsWhollyOutsideTheClip) {
  ScopedSetting culling("softwaretextureculling", "1");
  auto t = Load("p64.png");
  renderer->PushClipRect(TPixelRect(0, 0, 50, 50));
  // The quad is 64 wide and centred: it spans x - 32 to x + 32. Touching
  // the clip rectangle is drawing.
  for (auto [x, drawn] : {std::pair{-33.f, false}, {-32.f, true}, {82.f, true}, {83.f, false}}) {
    // Clipped to x 0 to 50. At x = -33 the right edge is at -1, so the quad is culled. At -32 it
    // touches 0 and is drawn. At 82 the left edge touches 50 and is drawn. At 83 it starts at 51
    // and is culled.
    device()->draws.clear();
    Draw(t, TDrawParams(TVec2(x, 10), 1, 1, 0));
    EXPECT_EQ(device()->draws.size(), drawn ? 1u : 0u) << x;
  }
  renderer->PopClipRect();
}

TEST_F(TextureDrawTest, CopyPixelsClampsAndIsRefusedWhileDrawing) {
  auto picture = Load("p100.png");
  auto target = TTexture::CreateRenderTarget(128, 128, false);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(renderer->BeginDraw());
  // The copy is made inside a draw, where it is refused, so the target stays black.
  picture->CopyPixels(0, 0, nullptr, target);
  renderer->EndDraw(false);
  const GfxSurfacePtr surface = target->GetData()->GetSurface();
  EXPECT_EQ(SurfacePixel(surface, 0, 0) & 0xFFFFFF, 0u);

  const TPixelRect wide(-5, -5, 1000, 1000);
  // The source rectangle is clamped to the 100 × 80 picture. Placed at (2, 3), the last copied
  // pixel is (2 + 99, 3 + 79) = (101, 82), and the neighbours beyond it stay black.
  picture->CopyPixels(2, 3, &wide, target);
  EXPECT_EQ(SurfacePixel(surface, 2, 3) & 0xFFFFFF, 0xA0B0C0u);
  EXPECT_EQ(SurfacePixel(surface, 101, 82) & 0xFFFFFF, 0xA0B0C0u);
  EXPECT_EQ(SurfacePixel(surface, 102, 82) & 0xFFFFFF, 0u);
  EXPECT_EQ(SurfacePixel(surface, 101, 83) & 0xFFFFFF, 0u);

  // A device copy that fails falls back to a copy through the pixels.
  target->Clear();
  // The device's block copy fails exactly once, so the result must come from the fallback copy
  // through the pixels.
  device()->Inject("Blt", GfxErr::Fail, 1);
  picture->CopyPixels(0, 0, nullptr, target);
  EXPECT_EQ(SurfacePixel(surface, 99, 79) & 0xFFFFFF, 0xA0B0C0u);
}

}  // namespace

namespace {

// A platform that releases and restores the asset manager's assets, as the
// platform object does, recording the order.
class AssetHost : public TestHost {
 public:
  // The base records the event first, then the manager's assets are released. Restore mirrors this
  // order.
  void ReleaseAssets() override {
    TestHost::ReleaseAssets();
    if (TAssetManager* m = GetAssetManager()) m->ReleaseAll();
  }
  void RestoreAssets() override {
    TestHost::RestoreAssets();
    if (TAssetManager* m = GetAssetManager()) m->RestoreAll();
  }
};

class TextureLossTest : public ::testing::Test {
 protected:
  // The host must be installed before the renderer is fetched.
  void SetUp() override {
    SetDisplayHost(&host);
    renderer = GetRenderer();
    renderer->Backend().SetDisplay(64, 64, false, true);
    ASSERT_TRUE(MakeImage(files / "p.png", "8x8 --kind rgb --pattern solid:102030FF"));
  }
  void TearDown() override {
    DestroyRenderer();
    SetDisplayHost(nullptr);
  }
  FakeGfxDevice* device() { return host.display.device; }
  // Draws n empty frames, each ended with true.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(renderer->BeginDraw());
      renderer->EndDraw(true);
    }
  }

  AssetHost host;
  LogCapture log;
  ScopedAssetManager assets;
  TempFolder files;
  TRenderer* renderer = nullptr;
};

TEST_F(TextureLossTest, RestoreReloadsPicturesFromTheirFilesAndEmptiesTargets) {
  for (int framesBefore : {3, 1}) {  // surfaces restored, or the whole display re-created
    SCOPED_TRACE(framesBefore);
    auto picture = TTexture::Get(("::" + (files / "p.png")).c_str());
    auto target = TTexture::CreateRenderTarget(16, 16, true);
    auto other = std::make_shared<TTestAsset>("other");
    assets.manager.AddAsset("zz other", other);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(target, nullptr);
    // One white pixel in the target shows whether the restore empties it.
    static_cast<FakeGfxSurface*>(target->GetData()->GetSurface().get())->Set(3, 3, 0xFFFFFFFF);
    // The file changes while the device is lost: the restore must read it again.
    ASSERT_TRUE(MakeImage(files / "p.png", "8x8 --kind rgb --pattern solid:405060FF"));

    // The pending flag is cleared and frames are drawn before marking the device broken. The frame
    // count selects which restore path runs, and logs are cleared so that only the restore's calls
    // are checked.
    renderer->Backend().ClearPendingFlag();
    Frames(framesBefore);
    renderer->Backend().MarkBroken();
    host.events.clear();
    AssetCalls().clear();
    renderer->Backend().Restore();

    EXPECT_EQ(host.events.front(), "release");
    ASSERT_GE(host.events.size(), 3u);
    const auto restore = std::find(host.events.begin(), host.events.end(), "restore");
    ASSERT_NE(restore, host.events.end());
    // The tasks event must come immediately after restore.
    EXPECT_EQ(*(restore + 1), "tasks");
    // Released (twice when the display is re-created), then restored once.
    ASSERT_GE(AssetCalls().size(), 2u);
    EXPECT_EQ(AssetCalls().front(), "release other");
    EXPECT_EQ(AssetCalls().back(), "restore other");
    // The asset may be released more than once, but it is restored exactly once.
    EXPECT_EQ(std::count(AssetCalls().begin(), AssetCalls().end(), "restore other"), 1);
    ASSERT_NE(picture->GetData()->GetSurface(), nullptr);
    // The picture is reread from the changed file, so it shows the new colour rather than the one
    // it was loaded with.
    EXPECT_EQ(SurfacePixel(picture->GetData()->GetSurface(), 7, 7) & 0xFFFFFF, 0x405060u);
    ASSERT_NE(target->GetData()->GetSurface(), nullptr);
    // A restored render target comes back empty, so the white pixel is gone.
    EXPECT_EQ(SurfacePixel(target->GetData()->GetSurface(), 3, 3), 0u);
    EXPECT_EQ(host.GetSetting("dxbroken", ""), "0");
    // The original picture is written back so the next round can again see a change during loss.
    ASSERT_TRUE(MakeImage(files / "p.png", "8x8 --kind rgb --pattern solid:102030FF"));
  }
}

}  // namespace
