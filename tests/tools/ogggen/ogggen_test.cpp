#include <gtest/gtest.h>

#include <cmath>

#include "core/files/filepath.h"
#include "core/sound/oggdatasource.h"
#include "tests/core/sound/soundtestutil.h"

namespace {

struct Decoded {
  int32_t rate = 0, channels = 0;
  std::vector<int16_t> pcm;
  int16_t At(size_t frame, int ch) const { return pcm[frame * channels + ch]; }
  size_t Frames() const { return channels ? pcm.size() / channels : 0; }
};

Decoded Generate(const std::string& args) {
  SoundTempFolder dir;
  Decoded d;
  MakeOgg(dir / "out.ogg", args);
  SetFileRoots(dir.path(), dir.path(), dir.path());
  TOggDataSource s;
  EXPECT_TRUE(s.Open("user:out.ogg", true));
  d.rate = s.GetSampleRate();
  d.channels = s.GetChannels();
  d.pcm.resize(static_cast<size_t>(s.GetDataSize() / 2));
  d.pcm.resize(s.Read(d.pcm.data(), 0, static_cast<uint32_t>(d.pcm.size() * 2)) / 2);
  ResetFileSystemForTests();
  return d;
}

double Rms(const Decoded& d, int ch, size_t from, size_t to) {
  double sum = 0;
  for (size_t f = from; f < to; ++f) sum += double(d.At(f, ch)) * d.At(f, ch);
  return std::sqrt(sum / double(to - from));
}

TEST(Ogggen, ToneHasTheAskedLengthFormatAndLevel) {
  const Decoded d = Generate("--seconds 0.75 --rate 22050 --channels 2 --freq 500 --amplitude 0.5");
  EXPECT_EQ(d.rate, 22050);
  EXPECT_EQ(d.channels, 2);
  EXPECT_EQ(d.Frames(), 16538u);  // 0.75 s, rounded
  EXPECT_NEAR(Rms(d, 0, 1000, 15000), 0.5 * 32767 / std::sqrt(2.0), 400);
  EXPECT_NEAR(Rms(d, 1, 1000, 15000), 0.25 * 32767 / std::sqrt(2.0), 250);  // right at half
}

TEST(Ogggen, LoopsJoinTheirEndToTheirStart) {
  for (const char* args : {"--loop --seconds 0.5 --freq 441.3 --amplitude 0.8",
                           "--loop --kind noise --seconds 0.5 --amplitude 0.5"}) {
    const Decoded d = Generate(args);
    ASSERT_GT(d.Frames(), 1000u);
    // The step from the last sample to the first is like the steps inside.
    int maxStep = 0;
    for (size_t f = 1; f < d.Frames(); ++f) maxStep = std::max(maxStep, std::abs(d.At(f, 0) - d.At(f - 1, 0)));
    // Lossy coding disturbs the first and last block a little: allow half a step more.
    EXPECT_LE(std::abs(d.At(0, 0) - d.At(d.Frames() - 1, 0)), maxStep * 3 / 2) << args;
  }
}

TEST(Ogggen, ChordsFollowEachOtherAndFadeBetween) {
  // Two chords of one second each: a chord is loud in its middle and quiet
  // where it meets the next one, and the file starts and ends quietly.
  const Decoded d = Generate("--kind chords --chords 220,277,330/196,247,294 --seconds 2 --rate 22050 --amplitude 0.5");
  ASSERT_EQ(d.Frames(), 44100u);
  const size_t chord = 22050, window = 1000;
  for (size_t middle : {chord / 2, chord + chord / 2}) EXPECT_GT(Rms(d, 0, middle - window, middle + window), 3000.0);
  EXPECT_LT(Rms(d, 0, chord - window / 2, chord + window / 2), 300.0);
  EXPECT_LT(Rms(d, 0, 0, window / 2), 300.0);
  EXPECT_LT(Rms(d, 0, d.Frames() - window / 2, d.Frames()), 300.0);
}

TEST(Ogggen, SilenceIsSilentAndBadArgumentsAreRefused) {
  const Decoded d = Generate("--kind silence --seconds 0.2");
  EXPECT_LT(Rms(d, 0, 0, d.Frames()), 2.0);
  SoundTempFolder dir;
  for (const char* args : {"--kind square", "--kind chords", "--kind chords --chords 220,,330",
                           "--kind chords --chords 220/", "--kind chords --chords -5", "--channels 3", "--seconds -1", "--freq x", "--amplitude 2"}) {
    const std::string cmd = std::string(QX_BINARY_DIR) + "/bin/ogggen " + args + " '" + (dir / "x.ogg") +
                            "' >/dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0) << args;
  }
}

}  // namespace
