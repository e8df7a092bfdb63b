// Atlas descriptions, alpha masks, frame lookups and hit tests, over the
// recording texture device.

#include "game/pictures/atlasimage.h"

#include <gtest/gtest.h>

#include "core/files/fileindex.h"
#include "core/graphics/texture.h"
#include "core/graphics/vertexset.h"
#include "game/pictures/texturequad.h"
#include "tests/core/files/filesystem_fixture.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/graphics/imagefixtures.h"
#include "tests/core/graphics/texturetesting.h"

namespace {

std::string Bits(const AtlasEntry_t& e, int row) {
  std::string out;
  for (int x = 0; x < e.maskRowBits; ++x) out += e.MaskBit(x, row) ? '1' : '0';
  return out;
}

// Each pixel with a nonzero alpha sets its mask bit, and each row is padded out to whole bytes.
// Here 13 bits need 2 bytes, so 2 rows give 4 bytes. Pixel 0 sets 0x80 and pixel 5 sets 0x04,
// giving 0x84. Pixel 8 starts the second byte at 0x80 and pixel 12 adds 0x08, giving 0x88.
TEST(AtlasMask, RowsStartOnBytesWithTheFirstPixelInTheTopBit) {
  // 13 pixels a row (not a multiple of 8), two rows.
  std::vector<uint32_t> pixels(26, 0x00FFFFFFu);
  // An alpha of 0x01 is enough to set a bit; every other pixel has alpha 0.
  for (int x : {0, 5, 8, 12}) pixels[x] = 0x01000000u;
  // Row 1 starts at index 13, so these are pixels 1 and 9 of the second row; each lands on 0x40 of
  // its byte.
  for (int x : {1, 9}) pixels[13 + x] = 0xFF000000u;
  AtlasEntry_t e;
  BuildAlphaMask(pixels.data(), 13, 2, e);
  EXPECT_EQ(e.maskRowBits, 13);
  EXPECT_EQ(e.maskRows, 2);
  ASSERT_EQ(e.mask.size(), 4u);
  EXPECT_EQ(e.mask[0], 0x84);  // pixels 0 and 5
  EXPECT_EQ(e.mask[1], 0x88);  // pixels 8 and 12
  EXPECT_EQ(e.mask[2], 0x40);
  EXPECT_EQ(e.mask[3], 0x40);
  EXPECT_EQ(Bits(e, 0), "1000010010001");
  EXPECT_EQ(Bits(e, 1), "0100000001000");
  // Coordinates past the width, past the last row or below zero read as clear instead of indexing
  // outside the mask.
  EXPECT_FALSE(e.MaskBit(13, 0));
  EXPECT_FALSE(e.MaskBit(0, 2));
  EXPECT_FALSE(e.MaskBit(-1, 0));
}

// The set is built by hand, with no files. With 16 bits a row, each row takes 2 bytes, so row 2
// starts at byte 4. Its 0x04 marks atlas pixel (5, 2), which is exactly the frame's corner.
TEST(AtlasMask, FrameHitTestReadsItsOwnBit) {
  AtlasSet_t set;
  auto entry = std::make_unique<AtlasEntry_t>();
  entry->name = "A";
  entry->maskRowBits = 16;
  entry->maskRows = 3;
  entry->mask = {0, 0, 0, 0, 0x04, 0x00};  // row 2: bit 5 of its first byte (bit 2 from the low end)
  auto frame = std::make_unique<AtlasFrame_t>();
  frame->atlas = entry.get();
  frame->atlasX = 5;
  frame->atlasY = 2;
  frame->W = 3;
  frame->H = 1;
  entry->frames["f"] = std::move(frame);
  set.atlases["A"] = std::move(entry);
  // The lookup finds frame "f" by its name inside atlas "A".
  AtlasImage_t image = GetAtlasImage(set, "f", false, false);
  ASSERT_NE(image.GetFrame(), nullptr);
  EXPECT_TRUE(image.IsOpaqueAt(0, 0, 255));  // the threshold is not used with a mask
  // Frame pixel (1, 0) is atlas pixel (6, 2), whose bit is clear.
  EXPECT_FALSE(image.IsOpaqueAt(1, 0, 0));
  EXPECT_FALSE(image.IsOpaqueAt(3, 0, 0));  // outside the frame, though inside the atlas
  EXPECT_FALSE(image.IsOpaqueAt(0, -1, 0));
  EXPECT_EQ(image.GetWidth(), 3);
  EXPECT_EQ(image.GetHeight(), 1);
}

// Writes pictures and an atlas description into the temporary folder, then indexes the folder so
// that loads can find the files. The file index is built last, after every file exists.
class Atlases : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    // "A": a plain picture 13 wide whose first row is transparent.
    ASSERT_TRUE(MakeImage(dir / "assets/pics/A.png", "13x4 --kind rgba --pattern inverse"));
    // "B": a colour picture with a separate mask, transparent where (x + y) % 4 == 0.
    ASSERT_TRUE(MakeImage(dir / "assets/pics/B.jpg", "8x8 --pattern solid:804020FF"));
    ASSERT_TRUE(MakeImage(dir / "assets/pics/B_a.png", "8x8 --kind grey2"));
    ASSERT_TRUE(MakeImage(dir / "assets/loose.png", "4x4 --kind rgba --pattern inverse"));
    // The atlases attribute lists names split by ';', with spaces around them. Two frames share
    // the name "leaf", "lost" points at an atlas not in the list, and "nosize" has no W or H.
    dir.Write("assets/pics.xml",
              "<atlas atlases=\" pics/B ; pics/A \">\n"
              "  <frame atlas=\"pics/A\" name=\"leaf\" atlasX=\"5\" atlasY=\"0\" W=\"4\" H=\"3\"/>\n"
              "  <frame atlas=\"pics/B\" name=\"leaf\" atlasX=\"1\" atlasY=\"1\" W=\"2\" H=\"2\"/>\n"
              "  <frame atlas=\"pics/B\" name=\"stone\" atlasX=\"2\" atlasY=\"0\" W=\"4\" H=\"4\"/>\n"
              "  <frame atlas=\"pics/C\" name=\"lost\" atlasX=\"0\" atlasY=\"0\" W=\"1\" H=\"1\"/>\n"
              "  <frame atlas=\"pics/A\" name=\"nosize\" atlasX=\"0\" atlasY=\"0\"/>\n"
              "</atlas>\n");
    BuildFileIndex(Options());
  }
  // Collects the loader's messages so that tests can search them by text.
  LogCapture log;
  ScopedAssetManager assets;
  FakeTextureDisplay display;
  AtlasSet_t set;
};

TEST_F(Atlases, LoadListsAtlasesAndFrames) {
  LoadAtlases(set, "pics");
  ASSERT_EQ(set.atlases.size(), 2u);
  const AtlasEntry_t& a = *set.atlases.at("pics/A");
  const AtlasEntry_t& b = *set.atlases.at("pics/B");
  ASSERT_NE(a.texture, nullptr);
  ASSERT_NE(b.texture, nullptr);
  // A keeps "leaf" only; "nosize" is logged instead of being added.
  EXPECT_EQ(a.frames.size(), 1u);
  EXPECT_EQ(b.frames.size(), 2u);
  EXPECT_NE(log.Text().find("names atlas pics/C, which is not loaded"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("nosize"), std::string::npos);

  // An atlas without a mask picture gets its mask from its own alpha.
  EXPECT_GE(a.maskRowBits, 13);
  // The fixture makes row 0 of A transparent and row 1 opaque.
  EXPECT_EQ(Bits(a, 0).substr(0, 13), "0000000000000");
  EXPECT_EQ(Bits(a, 1).substr(0, 13), "1111111111111");
  // The mask picture's zeros become clear bits.
  EXPECT_EQ(Bits(b, 0).substr(0, 8), "01110111");
  EXPECT_EQ(Bits(b, 1).substr(0, 8), "11101110");
}

// "leaf" exists in both atlases. The description lists B first, yet the frame from A is returned.
TEST_F(Atlases, LookupTakesTheAtlasWhoseNameSortsFirst) {
  LoadAtlases(set, "pics");
  AtlasImage_t leaf = GetAtlasImage(set, "leaf", true, false);
  ASSERT_NE(leaf.GetFrame(), nullptr);
  EXPECT_EQ(std::string(leaf.GetFrame()->atlasName.CStr()), "pics/A");
  EXPECT_EQ(leaf.GetHoldingTexture(), set.atlases.at("pics/A")->texture);
  EXPECT_EQ(leaf.GetWidth(), 4);
  EXPECT_EQ(leaf.GetHeight(), 3);
  EXPECT_FALSE(leaf.IsOpaqueAt(0, 0, 0));  // row 0 of A is clear
  EXPECT_TRUE(leaf.IsOpaqueAt(3, 2, 0));

  AtlasImage_t stone = GetAtlasImage(set, "stone", false, false);
  ASSERT_NE(stone.GetFrame(), nullptr);
  EXPECT_FALSE(stone.IsOpaqueAt(2, 0, 0));  // atlas pixel (4, 0): (4 + 0) % 4 == 0
  // Frame x 0 is atlas x 2, and (2 + 0) % 4 != 0, so the pixel is opaque.
  EXPECT_TRUE(stone.IsOpaqueAt(0, 0, 0));

  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  // The frame's lock is released before the whole texture is locked, so the two locks never
  // overlap.
  ASSERT_TRUE(stone.LockPixels(pixels, pitch));
  uint32_t* whole = nullptr;
  int32_t wholePitch = 0;
  stone.UnlockPixels();
  ASSERT_TRUE(set.atlases.at("pics/B")->texture->Lock(whole, wholePitch));
  // The frame's corner is at (2, 0), so the pointer moves 2 pixels and no pitch is added.
  EXPECT_EQ(pixels, whole + 2);  // moved to the frame's corner
  set.atlases.at("pics/B")->texture->Unlock();

  // Frame-relative 0..1 coordinates map to (W * u + atlasX) / surface size. For u this is (4 * 0.5
  // + 2) / sw = 4 / sw.
  float u = 0.5f, v = 1.0f;
  stone.MapTexCoord(u, v);
  const auto [sw, sh] = stone.GetTextureSize();
  EXPECT_FLOAT_EQ(u, (4 * 0.5f + 2) / sw);
  EXPECT_FLOAT_EQ(v, (4 * 1.0f + 0) / sh);
}

// Names that match no frame fall back to loading a texture by file name, and the image then has no
// frame.
TEST_F(Atlases, NamesOutsideTheAtlasesLoadTextures) {
  AtlasImage_t loose = GetAtlasImage(set, "loose.png", false, false);
  ASSERT_TRUE(loose.IsValid());
  EXPECT_EQ(loose.GetFrame(), nullptr);
  EXPECT_EQ(loose.GetWidth(), 4);
  // Without a frame the alpha is read from the picture against the threshold.
  EXPECT_FALSE(loose.IsOpaqueAt(1, 0, 0));  // alpha 0
  // 127 is above the threshold of 100; at a threshold of 127 the pixel fails, so the alpha must be
  // strictly greater.
  EXPECT_TRUE(loose.IsOpaqueAt(1, 3, 100));  // alpha 127
  EXPECT_FALSE(loose.IsOpaqueAt(1, 3, 127));
  // x 4 is past the 4-pixel width.
  EXPECT_FALSE(loose.IsOpaqueAt(4, 0, 0));
  AtlasImage_t pair = GetAtlasImage(set, "pics/B", true, false);  // the colour picture B.jpg
  ASSERT_TRUE(pair.IsValid());
  EXPECT_EQ(pair.GetWidth(), 8);
  // A missing name gives an invalid image under both flag settings.
  EXPECT_FALSE(GetAtlasImage(set, "nothing", true, false).IsValid());
  EXPECT_FALSE(GetAtlasImage(set, "nothing", false, true).IsValid());
  AtlasImage_t copy;
  // Assign makes the copy hold the same texture, and clearing the copy's texture leaves it
  // invalid.
  copy.Assign(loose);
  EXPECT_EQ(copy.GetTexture(), loose.GetTexture());
  copy.SetTexture(nullptr);
  EXPECT_FALSE(copy.IsValid());
}

TEST_F(Atlases, UnloadAndEmptyNames) {
  // An empty name loads nothing and, below, unloads nothing.
  LoadAtlases(set, "");
  EXPECT_TRUE(set.atlases.empty());
  LoadAtlases(set, "pics");
  LoadAtlases(set, "pics");  // loading again replaces the entries
  EXPECT_EQ(set.atlases.size(), 2u);
  UnloadAtlases(set, "");
  EXPECT_EQ(set.atlases.size(), 2u);
  UnloadAtlases(set, "pics");
  EXPECT_TRUE(set.atlases.empty());
  UnloadAtlases(set, "pics");  // not loaded: nothing to remove
  // After unloading, "stone" is no longer a frame, and no file named "stone" exists, so no texture
  // is found either.
  EXPECT_FALSE(GetAtlasImage(set, "stone", false, false).IsValid());
}

// The world transform carries its translation in row 2. Corner (-2, -1) therefore becomes (98, 49)
// and corner (2, 1) becomes (102, 51).
TEST_F(Atlases, FrameQuadCornersAndCoordinates) {
  auto texture = TTexture::Get("pics/A.png");
  ASSERT_NE(texture, nullptr);
  const TVec3 positions[4] = {{-2, -1, 0}, {-2, 1, 0}, {2, -1, 0}, {2, 1, 0}};
  const TVec2 coords[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  TXform3x3 world;
  world.At(2, 0) = 100;
  world.At(2, 1) = 50;
  TLVertex v[4];
  BuildTexturedQuad(v, *texture, positions, coords, world, 0.5f);
  const TTextureData* data = texture->GetData();
  // The texture's surface can be wider than the 13-pixel picture. A u of 1 maps to 13 /
  // surfaceWidth, not to 1.
  const float su = 13.0f / static_cast<float>(data->surfaceWidth);
  EXPECT_FLOAT_EQ(v[0].x, 98);
  EXPECT_FLOAT_EQ(v[0].y, 49);
  EXPECT_FLOAT_EQ(v[3].x, 102);
  EXPECT_FLOAT_EQ(v[3].y, 51);
  EXPECT_FLOAT_EQ(v[2].u, su);
  EXPECT_FLOAT_EQ(v[1].u, 0);
  // The alpha of 0.5 becomes 0x80 in the top byte, and the colour stays white.
  EXPECT_EQ(v[0].diffuse, 0x80FFFFFFu);
}

}  // namespace

namespace {

// The demo game's atlas description over pictures made as data/assets.cmake makes them.
class DemoAtlases : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    // Reads the description shipped in the source tree, so this test follows that file's contents.
    dir.Write("assets/atlases/manor.xml", TempFolder::ReadFile(std::string(QX_SOURCE_DIR) + "/data/atlases/manor.xml"));
    ASSERT_TRUE(MakeImage(dir / "assets/atlases/manor.jpg", "64x64 --pattern gradient"));
    ASSERT_TRUE(MakeImage(dir / "assets/atlases/manor_a.png", "64x64 --kind grey2"));
    // props.png is the plain picture whose first row is transparent; the manor pair is a colour
    // picture with a separate mask.
    ASSERT_TRUE(MakeImage(dir / "assets/atlases/props.png", "45x20 --kind rgba --pattern inverse"));
    BuildFileIndex(Options());
  }
  LogCapture log;
  ScopedAssetManager assets;
  FakeTextureDisplay display;
  AtlasSet_t set;
};

TEST_F(DemoAtlases, LoadWithMasksAndSharedFrameNames) {
  LoadAtlases(set, "atlases/manor");
  ASSERT_EQ(set.atlases.size(), 2u);
  // Loading the shipped description must log no errors.
  EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << log.Text();
  AtlasImage_t key = GetAtlasImage(set, "key", true, false);
  ASSERT_NE(key.GetFrame(), nullptr);
  EXPECT_EQ(std::string(key.GetFrame()->atlasName.CStr()), "atlases/manor");
  EXPECT_EQ(key.GetWidth(), 16);
  EXPECT_FALSE(key.IsOpaqueAt(0, 0, 0));  // the mask picture is 0 where (x + y) % 4 == 0
  EXPECT_TRUE(key.IsOpaqueAt(1, 0, 0));
  AtlasImage_t book = GetAtlasImage(set, "book", true, false);
  EXPECT_FALSE(book.IsOpaqueAt(1, 0, 0));  // atlas pixel (6, 30): (6 + 30) % 4 == 0
  EXPECT_TRUE(book.IsOpaqueAt(0, 0, 0));
  AtlasImage_t vase = GetAtlasImage(set, "vase", true, false);
  ASSERT_NE(vase.GetFrame(), nullptr);
  EXPECT_FALSE(vase.IsOpaqueAt(34, 0, 0));  // the first row of props.png is clear
  EXPECT_TRUE(vase.IsOpaqueAt(34, 19, 0));
  // Unloading by the description's name removes both atlases it loaded.
  UnloadAtlases(set, "atlases/manor");
  EXPECT_TRUE(set.atlases.empty());
}

}  // namespace
