/*
 * Exercises TDxTextureData directly over a fake display. It covers options added after '?' in a
 * file name, the surface size chosen for a picture and device, pixel formats with and without
 * alpha, and mask merging. It also covers locks and single-pixel reads in 16- and 32-bit formats,
 * release and restore, render targets requested before a device exists, device failures, and the
 * bit helpers. Pictures are written below assets/ and indexed before loading, and each display
 * object is created per test or per case so its depth and squareness apply to the loads that
 * follow.
 */
#include "core/graphics/dxtexturedata.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/files/fileindex.h"
#include "core/graphics/imagedecode.h"
#include "tests/core/files/filesystem_fixture.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/core/graphics/texturetesting.h"
#include "tests/core/runtime/scopedsetting.h"

namespace {

class TextureDataTest : public FileSystemTest {
 protected:
  // Writes pictures below assets/ with imagegen and indexes them.
  void Pictures(std::initializer_list<std::pair<const char*, const char*>> pictures) {
    // The index is rebuilt after writing so the new pictures can be found by name.
    for (auto [name, args] : pictures) ASSERT_TRUE(MakeImage(dir / (std::string("assets/") + name), args)) << name;
    BuildFileIndex(Options());
  }
  LogCapture log;
};

TEST_F(TextureDataTest, OptionsSetFlagsAndStayInTheFileName) {
  FakeTextureDisplay display;
  Pictures({{"pic.png", "8x8 --kind rgb"}});
  TDxTextureData simple;
  simple.flags = kTextureAlphaFromFile;
  ASSERT_TRUE(simple.LoadFromFile("pic?simple", ""));
  // The missing extension is found and the option is kept after it.
  EXPECT_STREQ(simple.fileName.CStr(), "pic.png?simple");
  EXPECT_EQ(simple.flags & kTextureSimple, kTextureSimple);
  // The RGB file gives no alpha, so asking for alpha from the file sets neither flag.
  EXPECT_EQ(simple.flags & kTextureAlpha, 0);

  TDxTextureData both;
  both.flags = kTextureAlphaFromFile;
  ASSERT_TRUE(both.LoadFromFile("pic.png?simple,alpha", ""));
  // The flag for alpha from the file is always cleared after loading. The explicit alpha option
  // gives an A8R8G8B8 surface.
  EXPECT_EQ(both.flags & (kTextureSimple | kTextureAlpha | kTextureAlphaFromFile), kTextureSimple | kTextureAlpha);
  EXPECT_EQ(both.GetSurface()->Desc().format, GfxFormat::A8R8G8B8);

  TDxTextureData missing;
  EXPECT_FALSE(missing.LoadFromFile("nothing?simple", ""));
  EXPECT_FALSE(missing.LoadFromFile("nothing.png", ""));
}

TEST_F(TextureDataTest, LargePicturesNeedSlow) {
  FakeTextureDisplay display;
  Pictures({{"wide.png", "1500x80 --kind rgb"}});
  TDxTextureData fast, slow;
  // Without the slow option, a picture wider than 1024 is refused and the log line gives its size.
  EXPECT_FALSE(fast.LoadFromFile("wide.png", ""));
  EXPECT_NE(log.Text().find("wide.png is 1500x80, larger than 1024"), std::string::npos);
  ASSERT_TRUE(slow.LoadFromFile("wide.png?slow", ""));
  // The surface is the next power of two for each side: 2048 for 1500 and 128 for 80.
  EXPECT_EQ(slow.surfaceWidth, 2048u);
  EXPECT_EQ(slow.surfaceHeight, 128u);
  EXPECT_EQ(slow.imageWidth, 1500);
}

TEST_F(TextureDataTest, SurfaceShapeFollowsTheDevice) {
  Pictures({{"p.png", "300x100 --kind rgb"}});
  struct {
    bool square;
    const char* name;
    uint32_t width, height;
    std::pair<int, int> margins;
  } cases[] = {
      {true, "p.png", 512, 512, {106, 206}},
      {false, "p.png", 512, 128, {106, 14}},
      {true, "p.png?simple", 512, 128, {106, 14}},
  };
  // For a 300 × 100 picture: 512 × 128, or 512 × 512 on a square-only device, unless the picture
  // is simple. The picture is centred, with margins (512 − 300) / 2 = 106 and (512 − 100) / 2 =
  // 206, or (128 − 100) / 2 = 14.
  for (const auto& c : cases) {
    FakeTextureDisplay display(32, c.square);
    TDxTextureData data;
    ASSERT_TRUE(data.LoadFromFile(c.name, ""));
    EXPECT_EQ(data.surfaceWidth, c.width) << c.name << " square " << c.square;
    EXPECT_EQ(data.surfaceHeight, c.height) << c.name << " square " << c.square;
    EXPECT_EQ(std::make_pair(data.marginX, data.marginY), c.margins) << c.name << " square " << c.square;
  }
}

TEST_F(TextureDataTest, UploadKeepsAlphaOnlyWhenFlagged) {
  FakeTextureDisplay display;
  Pictures({{"a.png", "5x3 --kind rgba --pattern solid:11223344"}, {"o.png", "5x3 --kind rgb --pattern solid:11223344"}});
  TDxTextureData withAlpha, opaque, forced;
  withAlpha.flags = opaque.flags = kTextureAlphaFromFile;
  ASSERT_TRUE(withAlpha.LoadFromFile("a.png", ""));
  ASSERT_TRUE(opaque.LoadFromFile("o.png", ""));
  forced.flags = 0;  // no alpha asked, none from the file
  ASSERT_TRUE(forced.LoadFromFile("a.png", ""));
  // With alpha from the RGBA file the format is A8R8G8B8 and the pixel reads 0x44112233. An RGB
  // file, or no alpha request at all, gives X8R8G8B8.
  EXPECT_EQ(withAlpha.GetSurface()->Desc().format, GfxFormat::A8R8G8B8);
  EXPECT_EQ(SurfacePixel(withAlpha.GetSurface(), 4, 2), 0x44112233u);
  EXPECT_EQ(SurfacePixel(withAlpha.GetSurface(), 5, 2), 0u);  // decoder padding
  EXPECT_EQ(opaque.GetSurface()->Desc().format, GfxFormat::X8R8G8B8);
  EXPECT_EQ(SurfacePixel(opaque.GetSurface(), 0, 0) & 0xFFFFFF, 0x112233u);
  EXPECT_EQ(forced.GetSurface()->Desc().format, GfxFormat::X8R8G8B8);
}

TEST_F(TextureDataTest, MasksGiveAlphaOnlyWhenTheSquaresMatch) {
  FakeTextureDisplay display;
  ScopedSetting merge("automergemask", "1");
  Pictures({{"x.jpg", "60x40 --pattern solid:808080FF --quality 100"},
            {"x.mask.png", "60x40 --kind grey --pattern solid:404040FF"},
            {"y.jpg", "60x40 --pattern solid:808080FF --quality 100"},
            {"y.mask.png", "20x20 --kind grey --pattern solid:404040FF"},
            {"m/z.png", "60x40 --kind grey --pattern solid:202020FF"}});
  TDxTextureData merged, mismatched, explicitMask, noMerge;
  merged.flags = mismatched.flags = noMerge.flags = kTextureAlphaFromFile;
  // With merging on, x.jpg finds x.mask.png of the same 60 × 40 size. The grey 0x40 becomes alpha,
  // and the flag for alpha from the file is replaced by the alpha flag.
  ASSERT_TRUE(merged.LoadFromFile("x.jpg", ""));
  EXPECT_STREQ(merged.maskFileName.CStr(), "x.mask.png");
  EXPECT_EQ(merged.flags & (kTextureAlpha | kTextureAlphaFromFile), kTextureAlpha);
  EXPECT_EQ(SurfacePixel(merged.GetSurface(), 10, 10) >> 24, 0x40u);

  ASSERT_TRUE(mismatched.LoadFromFile("y.jpg", ""));
  // The 20 × 20 mask does not match the 60 × 40 picture, so the picture stays opaque.
  EXPECT_EQ(SurfacePixel(mismatched.GetSurface(), 10, 10) >> 24, 0xFFu);

  // The companion replaces a given mask while merging is on.
  explicitMask.flags = kTextureAlpha;
  ASSERT_TRUE(explicitMask.LoadFromFile("y.jpg", "m/z"));
  EXPECT_STREQ(explicitMask.maskFileName.CStr(), "y.mask.png");
  merge.Set("0");
  ASSERT_TRUE(explicitMask.LoadFromFile("y.jpg", "m/z"));  // the mask's extension is searched for
  EXPECT_STREQ(explicitMask.maskFileName.CStr(), "m/z.png");
  EXPECT_EQ(SurfacePixel(explicitMask.GetSurface(), 10, 10) >> 24, 0x20u);
  // A mask that cannot be found makes the whole load fail.
  EXPECT_FALSE(explicitMask.LoadFromFile("y.jpg", "m/none"));

  ASSERT_TRUE(noMerge.LoadFromFile("x.jpg", ""));
  // Merging is now off, so no companion mask is used.
  EXPECT_STREQ(noMerge.maskFileName.CStr(), "");
}

TEST_F(TextureDataTest, LockOfA16BitSurfaceConvertsWithoutBitReplication) {
  FakeTextureDisplay display(16);
  Pictures({{"w.png", "3x2 --kind rgb --pattern solid:FFFFFFFF"}});
  TDxTextureData data;
  ASSERT_TRUE(data.LoadFromFile("w.png", ""));
  // On a 16-bit device an opaque picture gets R5G6B5, and white is 0xFFFF.
  ASSERT_EQ(data.GetSurface()->Desc().format, GfxFormat::R5G6B5);
  EXPECT_EQ(SurfacePixel(data.GetSurface(), 2, 1), 0xFFFFu);
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(data.Lock(pixels, pitch));
  // The pitch is 4 pixels because the 3-wide picture sits on a 4-wide surface.
  EXPECT_EQ(pitch, 4);
  // Channels are shifted up without filling the low bits: 5-bit 0x1F becomes 0xF8 and 6-bit 0x3F
  // becomes 0xFC.
  EXPECT_EQ(pixels[0], 0xFFF8FCF8u);
  EXPECT_EQ(pixels[1 * pitch + 2], 0xFFF8FCF8u);
  EXPECT_EQ(pixels[3], 0u);  // outside the picture
  pixels[1 * pitch + 1] = 0xFF0000FFu;
  data.Unlock();
  // Writing pure blue through the lock packs back to 0x001F on unlock. Untouched pixels keep their
  // value.
  EXPECT_EQ(SurfacePixel(data.GetSurface(), 1, 1), 0x001Fu);
  EXPECT_EQ(SurfacePixel(data.GetSurface(), 0, 0), 0xFFFFu);
}

TEST_F(TextureDataTest, LockOf8888IsDirect) {
  FakeTextureDisplay display;
  Pictures({{"a.png", "2x2 --kind rgba --pattern solid:01020304"}});
  TDxTextureData data;
  data.flags = kTextureAlphaFromFile;
  ASSERT_TRUE(data.LoadFromFile("a.png", ""));
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(data.Lock(pixels, pitch));
  EXPECT_EQ(pitch, 2);
  // RGBA 01020304 appears as ARGB 0x04010203, with no conversion.
  EXPECT_EQ(pixels[3], 0x04010203u);
  pixels[0] = 0x80FFFFFFu;
  data.Unlock();
  EXPECT_EQ(SurfacePixel(data.GetSurface(), 0, 0), 0x80FFFFFFu);
}

// A hit test reads one pixel: it must be the pixel a lock of the whole
// picture gives, in every surface format, also beside the picture.
TEST_F(TextureDataTest, ReadPixelGivesWhatALockGives) {
  struct Case {
    int depth;
    const char* kind;
    GfxFormat format;
  };
  // Each combination of depth and picture kind must map to the expected surface format.
  for (const Case& c : {Case{32, "rgba", GfxFormat::A8R8G8B8}, Case{32, "rgb", GfxFormat::X8R8G8B8},
                        Case{16, "rgba", GfxFormat::A4R4G4B4}, Case{16, "rgb", GfxFormat::R5G6B5}}) {
    SCOPED_TRACE(std::to_string(c.depth) + " bits, " + c.kind);
    FakeTextureDisplay display(c.depth);
    Pictures({{"g.png", (std::string("5x3 --kind ") + c.kind + " --pattern gradient").c_str()}});
    TDxTextureData data;
    data.flags = kTextureAlphaFromFile;
    ASSERT_TRUE(data.LoadFromFile("g.png", ""));
    const GfxSurfaceDesc desc = data.GetSurface()->Desc();
    ASSERT_EQ(desc.format, c.format);
    std::vector<uint32_t> read;
    // The loops cover the whole surface, including padding beside the picture. The value 1 is
    // never produced by a real read, so a read that writes nothing would show.
    for (int y = 0; y < desc.height; ++y) {
      for (int x = 0; x < desc.width; ++x) {
        uint32_t argb = 1;
        ASSERT_TRUE(data.ReadPixel(x, y, argb)) << x << "," << y;
        read.push_back(argb);
      }
    }
    uint32_t* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(data.Lock(pixels, pitch));
    for (int y = 0; y < desc.height; ++y)
      for (int x = 0; x < desc.width; ++x)
        EXPECT_EQ(read[size_t(y) * desc.width + x], pixels[y * pitch + x]) << x << "," << y;
    data.Unlock();
    uint32_t argb = 1;
    // Reads outside the surface, and reads when the surface cannot be locked, return false.
    EXPECT_FALSE(data.ReadPixel(desc.width, 0, argb));
    EXPECT_FALSE(data.ReadPixel(0, -1, argb));
    static_cast<FakeGfxSurface*>(data.GetSurface().get())->lockResult = GfxErr::Fail;
    EXPECT_FALSE(data.ReadPixel(0, 0, argb));
  }
}

TEST_F(TextureDataTest, RestoreReloadsOrReportsWhatIsMissing) {
  FakeTextureDisplay display;
  Pictures({{"r.png", "4x4 --kind rgb --pattern solid:10203040"}, {"gone.png", "4x4 --kind rgb"}});
  TDxTextureData data, gone;
  ASSERT_TRUE(data.LoadFromFile("r.png", ""));
  ASSERT_TRUE(gone.LoadFromFile("gone.png", ""));
  data.Release();
  // Release drops the surface, and Restore reloads it from the file.
  EXPECT_EQ(data.GetSurface(), nullptr);
  ASSERT_TRUE(data.Restore());
  EXPECT_EQ(SurfacePixel(data.GetSurface(), 3, 3) & 0xFFFFFF, 0x102030u);

  // The file vanished: false, quietly for the display.
  std::filesystem::remove(dir / "assets/gone.png");
  GetPathMap().clear();
  // The path map and index are rebuilt so the deleted file is really gone from lookup.
  BuildFileIndex(Options());
  EXPECT_FALSE(gone.Restore());
  EXPECT_EQ(display.brokenMarks, 0);
  EXPECT_TRUE(log.HasLine("TDxTextureData::Restore: Failed to restore from file gone.png."));

  // The file is there but no longer loads: the device is marked broken.
  dir.Write("assets/r.png", "\x89PNG\r\n\x1a\nbroken");
  // The file still exists but no longer decodes, so the restore fails and the display is marked
  // broken once.
  EXPECT_FALSE(data.Restore());
  EXPECT_EQ(display.brokenMarks, 1);
}

TEST_F(TextureDataTest, RenderTargetWithoutDeviceSucceedsAndIsMadeAtRestore) {
  FakeTextureDisplay display;
  display.hasDevice = false;
  TDxTextureData target;
  target.flags = kTextureRenderTarget;
  // A render target requested without a device reports success and makes no surface. A plain
  // texture fails instead.
  EXPECT_TRUE(target.CreateSurface(100, 50, true));
  EXPECT_EQ(target.GetSurface(), nullptr);
  TDxTextureData plain;
  EXPECT_FALSE(plain.CreateSurface(100, 50, true));

  display.hasDevice = true;
  target.imageWidth = 100;
  target.imageHeight = 50;
  // Restore creates the target at its image size, now that a device exists.
  ASSERT_TRUE(target.Restore());
  ASSERT_NE(target.GetSurface(), nullptr);
  EXPECT_EQ(target.GetSurface()->Desc().width, 100);
  EXPECT_TRUE(target.GetSurface()->Desc().caps & GfxCaps::RenderTarget);
}

TEST_F(TextureDataTest, DeviceFailuresAreLoggedAndOutOfMemoryReported) {
  FakeTextureDisplay display;
  // Only the next surface creation fails. Running out of video memory is counted by the display
  // and logged with the error code.
  display.fake()->Inject("CreateSurface", GfxErr::OutOfVideoMemory, 1);
  TDxTextureData data;
  EXPECT_FALSE(data.CreateSurface(16, 16, false));
  EXPECT_EQ(display.outOfMemory, 1);
  EXPECT_NE(log.Text().find("DX Error:  (0x8876017c), File dxtexturedata, Line "), std::string::npos);
  // A data without a file that cannot get its surface back marks the device broken.
  data.imageWidth = 16;
  data.imageHeight = 8;
  display.fake()->Inject("CreateSurface", GfxErr::Fail, 1);
  EXPECT_FALSE(data.Restore());
  EXPECT_TRUE(log.HasLine("TDxTextureData::Restore: Failed to restore 16x8 texture (0,0)"));
  EXPECT_EQ(display.brokenMarks, 1);
  // While the device is not valid the surface is left for the restore.
  display.valid = false;
  // While the display is not valid, a lost surface counts as success and the restore will make it
  // later.
  display.fake()->Inject("CreateSurface", GfxErr::SurfaceLost, 1);
  EXPECT_TRUE(data.CreateSurface(16, 16, false));
}

TEST_F(TextureDataTest, ClearRestoresALostSurfaceAndRetries) {
  FakeTextureDisplay display;
  TDxTextureData data;
  data.flags = kTextureAlpha;
  ASSERT_TRUE(data.CreateSurface(4, 4, false));
  auto* surface = static_cast<FakeGfxSurface*>(data.GetSurface().get());
  surface->Set(1, 1, 0xFFFFFFFFu);
  surface->lost = true;
  // The surface is lost, so ClearPixels restores it once and then clears the white pixel.
  data.ClearPixels();
  EXPECT_EQ(surface->restores, 1);
  EXPECT_EQ(surface->Get(1, 1), 0u);
}

TEST(TextureDataBits, Utilities) {
  // Zero gives zero for both bit counts. 0xF800 has five set bits, and 0x07E0 has five trailing
  // zeros.
  EXPECT_EQ(CountBits(0), 0);
  EXPECT_EQ(CountBits(0xF800), 5);
  EXPECT_EQ(CountTrailingZeros(0), 0);
  EXPECT_EQ(CountTrailingZeros(0x07E0), 5);
  // The result is never below 2, exact powers of two are kept, and 1025 rounds up to 2048.
  EXPECT_EQ(NextPowerOfTwo(0), 2u);
  EXPECT_EQ(NextPowerOfTwo(1), 2u);
  EXPECT_EQ(NextPowerOfTwo(3), 4u);
  EXPECT_EQ(NextPowerOfTwo(1024), 1024u);
  EXPECT_EQ(NextPowerOfTwo(1025), 2048u);
}

}  // namespace
