/*
 * Checks the PNG, JPEG and JPEG 2000 decoders on pictures written by the imagegen tool. Each
 * parameterised case makes its file and a raw RGBA reference, decodes it from memory and compares
 * the picture within a per-channel tolerance. It then checks the padding of the square: zeros for
 * PNG and JPEG, edge copies for JPEG 2000. The failure fixture makes its files once per suite, and
 * its Decode helper checks on every call that a false result carries an error text and leaves an
 * empty, zero-side image. The last test decodes through the file index and reads the log.
 */
#include "core/graphics/imagedecode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/files/fileindex.h"
#include "tests/core/files/filesystem_fixture.h"
#include "tests/core/graphics/assettesting.h"
#include "tests/core/graphics/imagefixtures.h"

namespace {

using TDecoder = bool (*)(TImageSource&, TDecodedImage&, int32_t, std::string*);

// `side` is the smallest power of two not below the larger of width and height: 100x60 gives 128,
// 3x129 gives 256 and 1x1 gives 1.
struct TCase {
  const char* file;
  const char* args;
  int width, height;
  int side;
  bool hasAlpha;
  // Held against the largest absolute difference over all four bytes of every picture pixel.
  int tolerance;  // per channel, for lossy files
  TDecoder decode;
};

// Google Test prints parameters through PrintTo, so failure messages show the file name.
void PrintTo(const TCase& c, std::ostream* os) { *os << c.file; }

// JPEG rows keep a tolerance even at quality 100, as the format is lossy.
const TCase kCases[] = {
    {"rgb.png", "100x60 --kind rgb", 100, 60, 128, false, 0, DecodePng},
    {"rgba.png", "100x60 --kind rgba", 100, 60, 128, true, 0, DecodePng},
    {"one.png", "1x1 --kind rgba", 1, 1, 1, true, 0, DecodePng},
    {"odd.png", "33x7 --kind rgb", 33, 7, 64, false, 0, DecodePng},
    {"tall.png", "3x129 --kind rgb", 3, 129, 256, false, 0, DecodePng},
    {"grey.png", "17x5 --kind grey", 17, 5, 32, false, 0, DecodePng},
    {"greyalpha.png", "17x5 --kind greyalpha", 17, 5, 32, true, 0, DecodePng},
    {"grey2.png", "9x9 --kind grey2", 9, 9, 16, false, 0, DecodePng},
    {"palette.png", "40x24 --kind palette", 40, 24, 64, false, 0, DecodePng},
    {"palette-trns.png", "40x24 --kind palette-trns", 40, 24, 64, true, 0, DecodePng},
    {"rgb16.png", "20x20 --kind rgb16", 20, 20, 32, false, 0, DecodePng},
    {"rgba16.png", "20x20 --kind rgba16", 20, 20, 32, true, 0, DecodePng},
    {"rgb.jpg", "100x60 --kind rgb --quality 100", 100, 60, 128, false, 6, DecodeJpeg},
    {"one.jpg", "1x1 --kind rgb --quality 100", 1, 1, 1, false, 6, DecodeJpeg},
    {"grey.jpg", "33x17 --kind grey --quality 100", 33, 17, 64, false, 3, DecodeJpeg},
    {"progressive.jpg", "65x40 --kind rgb --quality 100 --progressive", 65, 40, 128, false, 6, DecodeJpeg},
    // Every coefficient is held until the last scan: more than a fixed 16 MB.
    {"large-progressive.jpg", "1800x1700 --kind rgb --quality 100 --progressive", 1800, 1700, 2048, false, 6,
     DecodeJpeg},
    {"rgb.jp2", "37x21 --kind rgb", 37, 21, 64, false, 0, DecodeJpeg2000},
    {"rgba.jp2", "37x21 --kind rgba", 37, 21, 64, true, 0, DecodeJpeg2000},
    {"grey.jp2", "37x21 --kind grey", 37, 21, 64, false, 0, DecodeJpeg2000},
    {"greyalpha.jp2", "37x21 --kind greyalpha", 37, 21, 64, true, 0, DecodeJpeg2000},
    {"rgb12.jp2", "37x21 --kind rgb12", 37, 21, 64, false, 0, DecodeJpeg2000},
    {"one.j2k", "1x1 --kind rgb", 1, 1, 1, false, 0, DecodeJpeg2000},
    {"stream.j2k", "5x70 --kind rgb", 5, 70, 128, false, 0, DecodeJpeg2000},
};

// Each case makes only its own picture: every case runs in a process of its own.
class ImageDecodeTest : public ::testing::TestWithParam<TCase> {
 protected:
  // --expect also writes the reference pixels to the path plus ".raw"; the path is single-quoted
  // because MakeImage builds a shell command.
  void SetUp() override {
    const TCase& c = GetParam();
    ASSERT_TRUE(MakeImage(dir / c.file, std::string(c.args) + " --expect '" + (dir / c.file) + ".raw'")) << c.file;
  }
  TempFolder dir;
};

// TCase has no format field, so the padding rule is picked by decoder pointer.
bool IsJpeg2000(TDecoder d) { return d == DecodeJpeg2000; }

TEST_P(ImageDecodeTest, DeliversTheSquareWithThePictureTopLeft) {
  const TCase& c = GetParam();
  const std::vector<uint8_t> bytes = ReadBytes(dir / c.file);
  const std::vector<uint8_t> expected = ReadBytes(dir / c.file + ".raw");
  // The reference is row-major RGBA without padding; the size check keeps the index below inside
  // the buffer.
  ASSERT_EQ(expected.size(), size_t(c.width) * c.height * 4);
  TMemoryImageSource source(bytes.data(), bytes.size());
  TDecodedImage image;
  std::string error;
  ASSERT_TRUE(c.decode(source, image, kMaxDecodeSide, &error)) << error;
  EXPECT_EQ(image.width, c.width);
  EXPECT_EQ(image.height, c.height);
  ASSERT_EQ(image.side, c.side);
  // For example, 128 * 128 * 4 = 65536 bytes for the 100x60 cases.
  ASSERT_EQ(image.pixels.size(), size_t(c.side) * c.side * 4);
  EXPECT_EQ(image.hasAlpha, c.hasAlpha);

  int worst = 0;
  for (int y = 0; y < c.side; ++y) {
    for (int x = 0; x < c.side; ++x) {
      const uint8_t* got = image.Pixel(x, y);
      if (x < c.width && y < c.height) {
        const uint8_t* want = &expected[(size_t(y) * c.width + x) * 4];
        // The bytes promote to int, so the difference may be negative before std::abs.
        for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(got[k] - want[k]));
      } else if (IsJpeg2000(c.decode)) {
        // Rows continue with their last pixel; rows below repeat the last row.
        const int sx = std::min(x, c.width - 1), sy = std::min(y, c.height - 1);
        // In the 5x70 case, pixel (100, 10) must equal (4, 10) and (100, 100) must equal (4, 69).
        ASSERT_EQ(0, std::memcmp(got, image.Pixel(sx, sy), 4)) << c.file << " at " << x << "," << y;
      } else {
        ASSERT_EQ(0, got[0] | got[1] | got[2] | got[3]) << c.file << " padding at " << x << "," << y;
      }
    }
  }
  EXPECT_LE(worst, c.tolerance) << c.file;
}

// Test names may hold only letters, digits and underscores, so "palette-trns.png" becomes
// "palette_trns_png"; names must stay unique across kCases.
INSTANTIATE_TEST_SUITE_P(Fixtures, ImageDecodeTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.file;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

class ImageDecodeFailureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempFolder;
    ASSERT_TRUE(MakeImage(*dir / "a.png", "64x48 --kind rgba"));
    ASSERT_TRUE(MakeImage(*dir / "a.jpg", "64x48 --kind rgb"));
    ASSERT_TRUE(MakeImage(*dir / "a.jp2", "64x48 --kind rgb"));
    ASSERT_TRUE(MakeImage(*dir / "gamma.png", "256x1 --kind gamma"));
    ASSERT_TRUE(MakeImage(*dir / "plain.png", "256x1 --kind rgb"));
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  // Tests reuse one image, so the failure checks also show that a failed decode clears pixels left
  // by an earlier success.
  static bool Decode(TDecoder decode, const std::vector<uint8_t>& bytes, TDecodedImage& image,
                     int32_t maxSide = kMaxDecodeSide) {
    TMemoryImageSource source(bytes.data(), bytes.size());
    std::string error;
    const bool ok = decode(source, image, maxSide, &error);
    EXPECT_EQ(ok, error.empty()) << error;
    if (!ok) {
      EXPECT_TRUE(image.pixels.empty());
      EXPECT_EQ(image.side, 0);
    }
    return ok;
  }
  static TempFolder* dir;
};
TempFolder* ImageDecodeFailureTest::dir = nullptr;

TEST_F(ImageDecodeFailureTest, WrongSignaturesAndEmptyFilesFail) {
  const std::vector<uint8_t> png = ReadBytes(*dir / "a.png");
  const std::vector<uint8_t> jpeg = ReadBytes(*dir / "a.jpg");
  const std::vector<uint8_t> jp2 = ReadBytes(*dir / "a.jp2");
  TDecodedImage image;
  for (TDecoder d : {DecodePng, DecodeJpeg, DecodeJpeg2000}) {
    EXPECT_FALSE(Decode(d, {}, image));
    EXPECT_FALSE(Decode(d, {0x00}, image));
  }
  EXPECT_FALSE(Decode(DecodePng, jpeg, image));
  EXPECT_FALSE(Decode(DecodeJpeg, png, image));
  EXPECT_FALSE(Decode(DecodeJpeg2000, png, image));
  EXPECT_FALSE(Decode(DecodeJpeg2000, jpeg, image));
  // The file itself decodes, so the refusals above come from the wrong format.
  EXPECT_TRUE(Decode(DecodeJpeg2000, jp2, image));
}

TEST_F(ImageDecodeFailureTest, TruncatedFiles) {
  TDecodedImage image;
  std::vector<uint8_t> png = ReadBytes(*dir / "a.png");
  // 8 bytes is the PNG signature alone; size - 1 cuts into the last chunk.
  for (size_t keep : {size_t(8), size_t(20), size_t(40), png.size() / 2, png.size() - 1}) {
    EXPECT_FALSE(Decode(DecodePng, std::vector<uint8_t>(png.begin(), png.begin() + keep), image)) << keep;
  }
  // A JPEG cut after its header still decodes: the missing part is filled in.
  std::vector<uint8_t> jpeg = ReadBytes(*dir / "a.jpg");
  EXPECT_TRUE(Decode(DecodeJpeg, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3), image));
  EXPECT_EQ(image.width, 64);
  EXPECT_FALSE(Decode(DecodeJpeg, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 2), image));
  EXPECT_FALSE(Decode(DecodeJpeg, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 100), image));
  std::vector<uint8_t> jp2 = ReadBytes(*dir / "a.jp2");
  for (size_t keep : {size_t(12), size_t(40), size_t(100)}) {
    EXPECT_FALSE(Decode(DecodeJpeg2000, std::vector<uint8_t>(jp2.begin(), jp2.begin() + keep), image)) << keep;
  }
}

// Patches the picture size in a file's header and expects a refusal before
// any square of that size is allocated.
TEST_F(ImageDecodeFailureTest, HostileSizesAreRefused) {
  TDecodedImage image;
  std::vector<uint8_t> png = ReadBytes(*dir / "a.png");
  EXPECT_FALSE(Decode(DecodePng, png, image, 32));  // 64 wide over a 32 limit
  // PNG stores the width big-endian at bytes 16 to 19, after the 8-byte signature and the chunk
  // length and type.
  png[16] = 0x7F;                                   // width 0x7F000040
  EXPECT_FALSE(Decode(DecodePng, png, image));

  std::vector<uint8_t> jpeg = ReadBytes(*dir / "a.jpg");
  EXPECT_FALSE(Decode(DecodeJpeg, jpeg, image, 32));
  // Finds the first baseline frame marker; i + 8 < size keeps every patched byte inside the file.
  // Height and width both become 0xFFF0, 65520.
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // start of frame: height at +5, width at +7
      jpeg[i + 5] = 0xFF, jpeg[i + 6] = 0xF0, jpeg[i + 7] = 0xFF, jpeg[i + 8] = 0xF0;
      break;
    }
  }
  EXPECT_FALSE(Decode(DecodeJpeg, jpeg, image));

  std::vector<uint8_t> jp2 = ReadBytes(*dir / "a.jp2");
  EXPECT_FALSE(Decode(DecodeJpeg2000, jp2, image, 32));
}

// 0 and 255 are fixed points of a gamma curve, so only the middle of the ramp can show the
// correction.
TEST_F(ImageDecodeFailureTest, GammaCorrectionKeepsTheEndsAndMovesTheMiddle) {
  TDecodedImage gamma, plain;
  ASSERT_TRUE(Decode(DecodePng, ReadBytes(*dir / "gamma.png"), gamma));
  ASSERT_TRUE(Decode(DecodePng, ReadBytes(*dir / "plain.png"), plain));
  EXPECT_EQ(gamma.Pixel(0, 0)[2], 0);
  EXPECT_EQ(gamma.Pixel(255, 0)[2], 255);
  EXPECT_NE(gamma.Pixel(128, 0)[2], plain.Pixel(128, 0)[2]);
}

}  // namespace

namespace {

class ImageFileTest : public FileSystemTest {};

// Names are looked up under assets/ as "pics/..."; the first lookup shows that a backslash and a
// different case still match. A missing file logs "cannot open", and a file that opens but fails
// logs "cannot decode" followed by the decoder's error.
TEST_F(ImageFileTest, DecodesThroughTheFileLayerAndLogsFailures) {
  LogCapture log;
  ASSERT_TRUE(MakeImage(dir / "assets/pics/a.png", "5x3 --kind rgba"));
  ASSERT_TRUE(MakeImage(dir / "assets/pics/a.jpg", "5x3"));
  ASSERT_TRUE(MakeImage(dir / "assets/pics/a.jp2", "5x3"));
  // A PNG signature followed by junk, so the file opens and fails only in the decoder.
  dir.Write("assets/pics/broken.png", "\x89PNG\r\n\x1a\nrubbish");
  // Built after the files are written, so it lists them.
  BuildFileIndex(Options());
  TDecodedImage image;
  EXPECT_TRUE(DecodePngFile("pics\\A.png", image));
  EXPECT_EQ(image.side, 8);
  EXPECT_TRUE(image.hasAlpha);
  EXPECT_TRUE(DecodeJpegFile("pics/a.jpg", image));
  EXPECT_EQ(image.width, 5);
  EXPECT_TRUE(DecodeJpeg2000File("pics/a.jp2", image));
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(log.Text(), "");

  EXPECT_FALSE(DecodePngFile("pics/missing.png", image));
  EXPECT_TRUE(log.HasLine("DecodePngFile: cannot open pics/missing.png"));
  EXPECT_FALSE(DecodePngFile("pics/broken.png", image));
  EXPECT_NE(log.Text().find("DecodePngFile: cannot decode pics/broken.png: "), std::string::npos);
  EXPECT_FALSE(DecodeJpegFile("pics/a.png", image));
  EXPECT_NE(log.Text().find("DecodeJpegFile: cannot decode pics/a.png: "), std::string::npos);
  // The failed decode cleared the pixels left by the JPEG 2000 decode above.
  EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
