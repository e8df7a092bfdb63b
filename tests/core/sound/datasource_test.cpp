/*
 * Checks the Ogg data sources against Ogg files that a global gtest environment generates once per
 * run into a shared temporary folder. Each fixture points all three file roots at that folder and
 * registers the Ogg builder, then undoes both and erases the keepogguncompressed setting
 * afterwards. Tests open files through the "user:" root and compare the reported format and size
 * with the generation parameters. They also check which source type the registry picks, and
 * compare reads at arbitrary offsets, from memory, from damaged files and from non-Ogg files
 * against one full sequential decode.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/files/filepath.h"
#include "core/runtime/settings.h"
#include "core/sound/memdatasource.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/soundservices.h"
#include "tests/core/sound/soundtestutil.h"

namespace {

// Ogg files made once for the whole program.
class OggFiles : public ::testing::Environment {
 public:
  // Runs once before any test. The ogggen arguments fix each file's rate, channel count and
  // length, and later tests derive their expected sizes from them; for example, mono.ogg is 1.5 s
  // at 22050 Hz, which gives 33075 frames.
  void SetUp() override {
    MakeOgg(dir / "mono.ogg", "--seconds 1.5 --rate 22050 --channels 1");
    MakeOgg(dir / "stereo.ogg", "--seconds 0.5 --rate 44100 --channels 2 --freq 1000");
    // long.ogg is long enough that a preloaded request still gives a streaming TOggDataSource
    // unless keepogguncompressed is set.
    MakeOgg(dir / "long.ogg", "--seconds 10 --rate 8000 --channels 1 --quality 0");
    MakeOgg(dir / "sfx/click.ogg", "--seconds 0.25");
    // Noise makes the PCM irregular, so a read at a wrong offset cannot match by chance. At 22050
    // Hz in stereo, 2.5 s gives 55125 frames × 2 channels × 2 bytes = 220500 bytes, well past the
    // 80000 bytes the offset test walks.
    MakeOgg(dir / "noise.ogg", "--kind noise --seconds 2.5 --rate 22050 --channels 2");
  }
  // Static, so the free helpers and the fixture can reach the folder; its destructor removes the
  // folder at program exit.
  static SoundTempFolder dir;
};
SoundTempFolder OggFiles::dir;
// gtest takes ownership of the environment; the pointer is kept only so that registration happens
// during static initialisation.
const auto* const kOggFiles = ::testing::AddGlobalTestEnvironment(new OggFiles);

// Names as the game gives them, through the file layer's "user:" root.
std::string Path(const std::string& rel) { return "user:" + rel; }
// The plain disk path, used to write or read raw bytes without going through the file layer.
std::string DiskPath(const std::string& rel) { return OggFiles::dir / rel; }

struct DataSourceFixture : ::testing::Test {
  DataSourceFixture() {
    // All three roots name the same folder, so every "user:" name resolves inside the generated
    // set.
    SetFileRoots(OggFiles::dir.path(), OggFiles::dir.path(), OggFiles::dir.path());
    RegisterOggDataSourceBuilder();
  }
  // Erasing the setting keeps the preload test's keepogguncompressed from changing source types in
  // later tests.
  ~DataSourceFixture() override {
    ClearSoundDataSourceBuilders();
    GetSettingsMap().erase("keepogguncompressed");
    ResetFileSystemForTests();
  }
};

// Sizes the string from GetDataSize, reads once from offset 0 and shrinks it to the count
// returned, so a short read shows up as a shorter string.
std::string ReadAll(TSoundDataSource& s) {
  std::string pcm(static_cast<size_t>(s.GetDataSize()), '\0');
  pcm.resize(s.Read(pcm.data(), 0, static_cast<uint32_t>(pcm.size())));
  return pcm;
}

TEST_F(DataSourceFixture, FormatAndSizeComeFromTheStream) {
  const struct {
    const char* file;
    int32_t rate, channels;
    int64_t frames;
  } cases[] = {{"mono.ogg", 22050, 1, 33075}, {"stereo.ogg", 44100, 2, 22050}};
  for (const auto& c : cases) {
    TOggDataSource s;
    ASSERT_TRUE(s.Open(Path(c.file), true)) << c.file;
    EXPECT_EQ(s.GetSampleRate(), c.rate);
    EXPECT_EQ(s.GetChannels(), c.channels);
    EXPECT_EQ(s.GetDataSize(), c.frames * c.channels * 2);
    EXPECT_NEAR(s.GetDuration(), double(c.frames) / c.rate, 1e-6);
    EXPECT_EQ(ReadAll(s).size(), size_t(s.GetDataSize()));
  }
}

TEST_F(DataSourceFixture, NameWithoutExtensionIsFoundThroughTheRegistry) {
  // A name without extension is resolved by the registry to sfx/click.ogg, and the test expects
  // about 0.25 s.
  auto source = CreateSoundDataSource(Path("sfx/click"), false);
  ASSERT_TRUE(source);
  EXPECT_NEAR(source->GetDuration(), 0.25, 1e-3);
  EXPECT_TRUE(CreateSoundDataSource(Path("sfx/click.ogg"), true));
  // A missing file and an extension with no registered builder both give a null source.
  EXPECT_FALSE(CreateSoundDataSource(Path("sfx/none"), true));
  EXPECT_FALSE(CreateSoundDataSource(Path("sfx/click.wav"), true));
}

TEST_F(DataSourceFixture, PreloadedShortSoundsAreDecodedIntoMemory) {
  // Preloading a short file decodes it into a TMemDataSource, while the 10 s file and any streamed
  // request stay TOggDataSource.
  auto shortOne = CreateSoundDataSource(Path("mono.ogg"), false);
  auto longOne = CreateSoundDataSource(Path("long.ogg"), false);
  auto streamed = CreateSoundDataSource(Path("mono.ogg"), true);
  EXPECT_TRUE(std::dynamic_pointer_cast<TMemDataSource>(shortOne));
  EXPECT_TRUE(std::dynamic_pointer_cast<TOggDataSource>(longOne));
  EXPECT_TRUE(std::dynamic_pointer_cast<TOggDataSource>(streamed));
  // With keepogguncompressed set to "1", even the long file is preloaded into memory, with the
  // same size and the same bytes as the streamed decode.
  GetSettingsMap()["keepogguncompressed"] = "1";
  auto kept = CreateSoundDataSource(Path("long.ogg"), false);
  EXPECT_TRUE(std::dynamic_pointer_cast<TMemDataSource>(kept));
  EXPECT_EQ(kept->GetDataSize(), longOne->GetDataSize());
  EXPECT_EQ(ReadAll(*kept), ReadAll(*longOne));
  // Memory reads are cut at the end and give nothing past it.
  char byte = 0;
  // An offset equal to the size reads nothing. An offset near the 32-bit limit, where offset plus
  // length would pass it, must also read nothing.
  EXPECT_EQ(kept->Read(&byte, static_cast<uint32_t>(kept->GetDataSize()), 1), 0u);
  EXPECT_EQ(kept->Read(&byte, 0xFFFFFFF0u, 100), 0u);
}

TEST_F(DataSourceFixture, ReadsAtAnyOffsetMatchOneSequentialDecode) {
  for (bool streamed : {true, false}) {
    TOggDataSource whole, parts;
    ASSERT_TRUE(whole.Open(Path("noise.ogg"), streamed));
    ASSERT_TRUE(parts.Open(Path("noise.ogg"), streamed));
    const std::string pcm = ReadAll(whole);
    ASSERT_EQ(pcm.size(), size_t(whole.GetDataSize()));
    // Interleaved readers at their own positions, as two playing copies would read.
    uint32_t a = 0, b = 40000;
    std::string chunk(4000, '\0');
    for (int i = 0; i < 20; ++i) {
      uint32_t& at = i % 2 ? b : a;
      const uint32_t got = parts.Read(chunk.data(), at, 4000);
      ASSERT_EQ(got, 4000u);
      ASSERT_EQ(chunk, pcm.substr(at, 4000)) << "offset " << at;
      at += got;
    }
    // For noise.ogg, 220500 − 100 = 220400, so asking for 4000 bytes there returns only the last
    // 100.
    const uint32_t nearEnd = static_cast<uint32_t>(pcm.size()) - 100;
    EXPECT_EQ(parts.Read(chunk.data(), nearEnd, 4000), 100u);
    EXPECT_EQ(chunk.substr(0, 100), pcm.substr(nearEnd));
  }
}

// Files that exist but are not Ogg (text, or empty) fail to open and are logged, and a failed
// source reads 0 bytes. A missing file fails without any OGG message.
TEST_F(DataSourceFixture, NotOggIsLoggedAndMissingIsQuiet) {
  LogCapture log;
  WriteWholeFile(DiskPath("text.ogg"), "this is not an ogg file at all");
  WriteWholeFile(DiskPath("empty.ogg"), "");
  for (bool streamed : {true, false}) {
    TOggDataSource s;
    EXPECT_FALSE(s.Open(Path("text.ogg"), streamed));
    EXPECT_FALSE(s.Open(Path("empty.ogg"), streamed));
    char out[16];
    EXPECT_EQ(s.Read(out, 0, sizeof out), 0u);
  }
  EXPECT_TRUE(log.Contains("OGG file could not be opened"));
  LogCapture quiet;
  TOggDataSource s;
  EXPECT_FALSE(s.Open(Path("absent"), true));
  EXPECT_FALSE(quiet.Contains("OGG"));
}

// Each damaged copy that still opens must reach the end of its data within 200 reads and 5
// seconds, without claiming more than 200 times the file's size.
TEST_F(DataSourceFixture, DamagedFilesEndTheirDataInsteadOfHanging) {
  const std::string good = ReadWholeFile(DiskPath("noise.ogg"));
  ASSERT_GT(good.size(), 8000u);
  std::vector<std::string> damaged;
  damaged.push_back(good.substr(0, good.size() / 2));  // truncated
  damaged.push_back(good.substr(0, 5000));             // headers and little else
  std::string flipped = good;
  // Inverts every 97th byte from offset 6000 on, leaving the first 6000 bytes intact.
  for (size_t i = 6000; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(~flipped[i]);
  damaged.push_back(flipped);
  std::string hole = good;
  hole.erase(good.size() / 3, 3000);  // a gap in the middle
  damaged.push_back(hole);
  for (size_t i = 0; i < damaged.size(); ++i) {
    WriteWholeFile(DiskPath("bad.ogg"), damaged[i]);
    for (bool streamed : {true, false}) {
      TOggDataSource s;
      // Rejection at Open is acceptable; only the sources that open are read.
      if (!s.Open(Path("bad.ogg"), streamed)) continue;
      const auto start = std::chrono::steady_clock::now();
      std::string out(1 << 20, '\0');
      uint32_t at = 0;
      for (int reads = 0; reads < 200; ++reads) {
        const uint32_t got = s.Read(out.data(), at, 65536);
        at += got;
        // A read shorter than requested marks the end of the data.
        if (got < 65536) break;
      }
      EXPECT_LE(at, uint32_t(good.size()) * 200) << i;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << i;
    }
  }
}

TEST_F(DataSourceFixture, InMemoryDecodeOfTheSameBytesMatchesTheFile) {
  TOggDataSource fromFile, fromMemory;
  ASSERT_TRUE(fromFile.Open(Path("stereo.ogg"), true));
  const std::string bytes = ReadWholeFile(DiskPath("stereo.ogg"));
  // OpenMemory over the file's own bytes must decode identically, and an empty byte vector must
  // fail.
  ASSERT_TRUE(fromMemory.OpenMemory(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  EXPECT_EQ(ReadAll(fromMemory), ReadAll(fromFile));
  EXPECT_FALSE(fromMemory.OpenMemory({}));
}

}  // namespace
