/*
 * Checks the texture cache over an indexed temporary file tree holding three pictures. It covers
 * how keys are built from a file name and request flags, that requests with equal keys share one
 * texture, and that a failed load leaves nothing findable. It also covers sizes and pixel access,
 * render targets whose cache entry lasts only as long as the texture, release and restore of
 * surfaces, and loading through asset maps. Each test gets a captured log, a scoped asset manager
 * and a fake display.
 */
#include "core/graphics/texture.h"

#include <gtest/gtest.h>

#include "core/files/fileindex.h"
#include "core/graphics/assetmap.h"
#include "tests/core/files/filesystem_fixture.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/core/graphics/texturetesting.h"

namespace {

class TextureTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    // The pictures live under assets/, and the index lets them be requested by paths such as
    // "a/b.png".
    ASSERT_TRUE(MakeImage(dir / "assets/a/b.png", "6x4 --kind rgba --pattern solid:11223380"));
    ASSERT_TRUE(MakeImage(dir / "assets/a/m.png", "6x4 --kind grey --pattern solid:404040FF"));
    ASSERT_TRUE(MakeImage(dir / "assets/c.jpg", "6x4 --pattern solid:112233FF"));
    BuildFileIndex(Options());
  }
  LogCapture log;
  ScopedAssetManager assets;
  FakeTextureDisplay display;
};

TEST_F(TextureTest, KeysShareAndSeparateRequests) {
  // The plain key converts slashes to backslashes and ends in ":tex". Each true flag inserts its
  // letter, in the order a, m, s. The mask key keeps slashes as written.
  EXPECT_STREQ(MakeTextureKey("gfx/a.png", false, false, false).CStr(), "gfx\\a.png:tex");
  EXPECT_STREQ(MakeTextureKey("gfx/a.png", true, true, true).CStr(), "gfx\\a.png:a:m:s:tex");
  EXPECT_STREQ(MakeMaskTextureKey("a/b.jpg", "a/m.png", false, false).CStr(), "a/b.jpg:a/m.png:tex");
  EXPECT_STREQ(MakeMaskTextureKey("a/b.jpg", "a/m.png", true, true).CStr(), "a/b.jpg:a/m.png:m:s:tex");

  auto first = TTexture::Get("a/b.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TTexture::Get("a/b.png"), first);
  EXPECT_EQ(TTexture::Get("a\\b.png"), first);
  // The key is unchanged, so the cached texture is returned. It has alpha because the RGBA file
  // provides it.
  EXPECT_EQ(TTexture::Get("a/b.png", TTexture::kNoAlpha), first);  // flag 4 is not in the key
  EXPECT_TRUE(first->HasAlpha());                                  // decided by the file
  // The alpha request adds ":a" to the key, so it creates a separate texture.
  auto withAlpha = TTexture::Get("a/b.png", TTexture::kAlpha);
  EXPECT_NE(withAlpha, first);
  EXPECT_EQ(TTexture::FindTexture("a\\b.png:a:tex"), withAlpha);
  auto simple = TTexture::GetSimple("a/b.png");
  EXPECT_TRUE(simple->IsSimple());
  EXPECT_EQ(TTexture::FindTexture("a\\b.png:s:tex"), simple);
  auto masked = TTexture::GetWithMask("c.jpg", "a/m.png");
  ASSERT_NE(masked, nullptr);
  EXPECT_EQ(TTexture::FindTexture("c.jpg:a/m.png:tex"), masked);
  // The source name joins the picture and mask names with a dot.
  EXPECT_STREQ(masked->GetSourceName().CStr(), "c.jpg.a/m.png");
  EXPECT_TRUE(masked->HasAlpha());
}

TEST_F(TextureTest, AFailedLoadGivesNullAndAnExpiredEntry) {
  EXPECT_EQ(TTexture::Get("none.png"), nullptr);
  // A failed load leaves an expired entry in the manager. ReleaseAll drops it, so the count falls.
  EXPECT_EQ(TTexture::FindTexture("none.png:tex"), nullptr);
  const int entries = assets.manager.GetCount();
  assets.manager.ReleaseAll();
  EXPECT_LT(assets.manager.GetCount(), entries);
}

TEST_F(TextureTest, SizesAndPixels) {
  auto t = TTexture::Get("a/b.png");
  EXPECT_EQ(t->GetWidth(), 6);
  EXPECT_EQ(t->GetHeight(), 4);
  // The size rounds the width of 6 up to the power of two 8. The height of 4 is already one.
  EXPECT_EQ(t->GetSize(), std::make_pair(8, 4));
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(t->Lock(pixels, pitch));
  // Row 3, column 5 is the last picture pixel. The RGBA 11223380 reads back as ARGB 0x80112233.
  EXPECT_EQ(pixels[pitch * 3 + 5], 0x80112233u);
  t->Unlock();
  t->Clear();
  ASSERT_TRUE(t->Lock(pixels, pitch));
  EXPECT_EQ(pixels[0], 0u);
  t->Unlock();
}

TEST_F(TextureTest, RenderTargetKeysLiveWithTheirTexture) {
  auto target = TTexture::CreateRenderTarget(30, 20, true);
  ASSERT_NE(target, nullptr);
  const TSharedString key = MakeRenderTargetKey(target.get());
  EXPECT_EQ(TTexture::FindTexture(key), target);
  EXPECT_NE(std::string(key.CStr()).find(":tex:r"), std::string::npos);
  EXPECT_EQ(target->GetWidth(), 30);
  EXPECT_TRUE(target->GetData()->GetSurface()->Desc().caps & GfxCaps::RenderTarget);
  const int entries = assets.manager.GetCount();
  target.reset();
  // Destroying the texture removes its key from the manager.
  EXPECT_EQ(assets.manager.GetCount(), entries - 1);
  // A zero width cannot make a target, so the call returns null.
  EXPECT_EQ(TTexture::CreateRenderTarget(0, 20, true), nullptr);
}

TEST_F(TextureTest, DeviceLossReleasesThenReloadsFilesAndEmptiesTargets) {
  auto picture = TTexture::Get("a/b.png");
  auto target = TTexture::CreateRenderTarget(8, 8, true);
  static_cast<FakeGfxSurface*>(target->GetData()->GetSurface().get())->Set(1, 1, 0xFFFFFFFF);
  // ReleaseAll drops every surface. RestoreAll then reloads the picture from its file and gives
  // the target a fresh, empty surface.
  assets.manager.ReleaseAll();
  EXPECT_EQ(picture->GetData()->GetSurface(), nullptr);
  EXPECT_EQ(target->GetData()->GetSurface(), nullptr);
  assets.manager.RestoreAll();
  ASSERT_NE(picture->GetData()->GetSurface(), nullptr);
  EXPECT_EQ(SurfacePixel(picture->GetData()->GetSurface(), 5, 3), 0x80112233u);
  ASSERT_NE(target->GetData()->GetSurface(), nullptr);
  EXPECT_EQ(SurfacePixel(target->GetData()->GetSurface(), 1, 1), 0u);
}

TEST_F(TextureTest, AssetMapsLoadTexturesThroughTheirFactory) {
  TAssetMap map;
  // The map is given the name without an extension and finds a/b.png.
  map.AddAsset("a/b");
  auto texture = map.GetTexture("a/b");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 6);
  // Cached under the map's key and under the factory's own.
  EXPECT_EQ(TTexture::FindTexture("a\\b:tex"), texture);
  EXPECT_EQ(TTexture::FindTexture("a\\b.png:tex"), texture);
  TAssetMap other;
  other.AddAsset("a\\b.png");
  // A second map using the backslash form with an extension reaches the same cached texture.
  EXPECT_EQ(other.GetTexture("a/b.png"), texture);
}

}  // namespace
