// artgen's JPEG-2000 pictures are lossless: the program decodes a .jp2 to
// the same pixels as the PNG of the same painting, opaque or with alpha.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "tests/core/files/tempfolder.h"
#include "tests/tools/artgen/artgenrun.h"

namespace {

// Like LoadPng, but the flag picks the decoder, so a .jp2 goes through DecodeJpeg2000; an
// unreadable or empty file gives false without decoding.
bool Load(const std::string& file, bool jp2, TDecodedImage& image) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TMemoryImageSource source(bytes.data(), bytes.size());
  return !bytes.empty() && (jp2 ? DecodeJpeg2000(source, image) : DecodePng(source, image));
}

TEST(ArtgenJpeg2000, DecodesToThePixelsOfThePng) {
  TempFolder dir;
  const struct {
    const char* what;
    const char* painting;
  } cases[] = {{"opaque scene", "37x23 scene --seed 5 --palette sea"},
               {"glyph with alpha", "30x30 glyph --char U+2726 --color F6D58E --outline 7A4E12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both runs paint with the same arguments, and only the output name's extension differs
    // between them.
    const std::string png = dir / "a.png", jp2 = dir / "a.jp2";
    ASSERT_EQ(Artgen("'" + png + "' " + c.painting), 0);
    ASSERT_EQ(Artgen("'" + jp2 + "' " + c.painting), 0);
    TDecodedImage expected, decoded;
    ASSERT_TRUE(Load(png, false, expected));
    ASSERT_TRUE(Load(jp2, true, decoded));
    // Sizes are asserted first so the pixel loop below never reads past the decoded image.
    ASSERT_EQ(decoded.width, expected.width);
    ASSERT_EQ(decoded.height, expected.height);
    int differing = 0;
    // Every channel is compared, alpha included, so a lossless encoding must leave the count at
    // zero.
    for (int y = 0; y < expected.height; ++y)
      for (int x = 0; x < expected.width; ++x)
        for (int k = 0; k < 4; ++k) differing += decoded.Pixel(x, y)[k] != expected.Pixel(x, y)[k];
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
