// The whole chain on SDL's audio drivers: a generated Ogg file played by the
// real manager and its thread into the "disk" driver's capture file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/files/filepath.h"
#include "core/graphics/assetmanager.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/sound.h"
#include "core/sound/soundinstance.h"
#include "core/sound/soundmanager.h"
#include "tests/core/sound/soundtestutil.h"

namespace {

// Outcome of one playback: whether the manager initialised, whether every instance was gone within
// the wait, and the milliseconds after Play when that was seen.
struct Played {
  bool initialised = false;
  bool ended = false;
  double endedAfterMs = 0;
};

// Plays user:tone.ogg once at group volume 0.5 and pumps the notifications
// on this thread until the copy has been handed back.
Played PlayTone(const SoundTempFolder& dir) {
  Played result;
  TAssetManager assets;
  SetAssetManager(&assets);
  SetFileRoots(dir.path(), dir.path(), dir.path());
  RegisterOggDataSourceBuilder();
  {
    // The manager lives in its own block, so it is destroyed before the builders, file roots and
    // asset manager it used are cleared below.
    TSoundManager manager;
    // Recorded rather than asserted: the no-device test needs playback to go on after Initialize
    // fails.
    result.initialised = manager.Initialize();
    manager.SetGroupVolume(0, 0.5f);
    auto sound = TSound::Get("user:tone.ogg", true, 0);
    EXPECT_TRUE(sound);
    if (sound) {
      auto copy = sound->Play(false);
      const auto start = std::chrono::steady_clock::now();
      while (std::chrono::steady_clock::now() - start < std::chrono::seconds(6)) {
        manager.DispatchStreamNotifications();
        // The sound counts as ended once no instance remains. Polling every 10 ms makes
        // endedAfterMs up to about one sleep late.
        if (sound->GetInstanceCount() == 0) {
          result.ended = true;
          result.endedAfterMs = std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(copy->GetStream(), nullptr);
    }
  }
  ClearSoundDataSourceBuilders();
  ResetFileSystemForTests();
  SetAssetManager(nullptr);
  return result;
}

TEST(SoundOutput, ToneReachesTheDiskDriverAtItsLevelAndLength) {
  SoundTempFolder dir;
  MakeOgg(dir / "tone.ogg", "--seconds 1 --freq 440 --amplitude 0.5 --rate 44100 --channels 1");
  const std::string capture = dir / "out.raw";
  // Set before PlayTone because SDL picks its driver when the manager initialises. The disk driver
  // writes the mixed output to the capture file.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  const Played played = PlayTone(dir);
  ASSERT_TRUE(played.initialised);
  EXPECT_TRUE(played.ended);

  const std::string raw = ReadWholeFile(capture);
  // Four bytes a frame, as sample() reads them: two 16-bit little-endian samples, channel 0 first.
  const size_t frames = raw.size() / 4;
  // More than 66150 frames (1.5 s), so the capture holds the one-second tone and some silence
  // after it.
  ASSERT_GT(frames, 44100u * 3 / 2);
  auto sample = [&](size_t frame, int ch) {
    const size_t at = frame * 4 + ch * 2;
    return static_cast<int16_t>(static_cast<uint8_t>(raw[at]) | (static_cast<uint8_t>(raw[at + 1]) << 8));
  };
  // 10 ms blocks; the tone's blocks are those above half the expected level.
  const double gain = std::pow(10.0, -2500 / 2000.0);
  // The RMS of a sine is its peak over √2: 0.5 × 32767 × 10^-1.25 ≈ 921.3, and dividing by 1.414
  // gives ≈ 651.5. Blocks above ≈ 325.7 count as tone.
  const double expected = 0.5 * 32767 * gain / std::sqrt(2.0);
  std::vector<double> rms;
  // 441 frames is 10 ms at 44100 Hz; a partial block at the end is dropped.
  for (size_t b = 0; (b + 1) * 441 <= frames; ++b) {
    double sum = 0;
    for (size_t f = b * 441; f < (b + 1) * 441; ++f) sum += double(sample(f, 0)) * sample(f, 0);
    rms.push_back(std::sqrt(sum / 441));
  }
  size_t first = rms.size(), last = 0, loud = 0;
  double loudSum = 0;
  for (size_t b = 0; b < rms.size(); ++b) {
    if (rms[b] > expected / 2) {
      first = std::min(first, b);
      last = b;
      ++loud;
      loudSum += rms[b];
    }
  }
  ASSERT_GT(loud, 0u);
  std::printf("tone: %zu ms at rms %.1f (expected %.1f)\n", (last - first + 1) * 10, loudSum / loud, expected);
  // The loud span must last 1000 ± 60 ms, i.e. 94 to 106 blocks.
  EXPECT_NEAR(double(last - first + 1) * 10.0, 1000.0, 60.0);
  EXPECT_EQ(loud, last - first + 1);  // no gaps
  EXPECT_NEAR(loudSum / loud, expected, expected * 0.1);
  // One block after the tone is skipped as its edge. Every later block must be near silent, under
  // RMS 2.
  for (size_t b = last + 2; b < rms.size(); ++b) ASSERT_LT(rms[b], 2.0) << "block " << b;
  // Both channels carry the mono source.
  for (size_t f = first * 441; f < last * 441; ++f) ASSERT_EQ(sample(f, 0), sample(f, 1));
}

TEST(SoundOutput, WithoutAnAudioDeviceSoundsStillEndAfterTheirDuration) {
  SoundTempFolder dir;
  MakeOgg(dir / "tone.ogg", "--seconds 1 --freq 440");
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const Played played = PlayTone(dir);
  EXPECT_FALSE(played.initialised);
  EXPECT_TRUE(played.ended);
  // Even without a device, the sound takes at least its one-second length to end.
  EXPECT_GE(played.endedAfterMs, 1000.0);
  EXPECT_LT(played.endedAfterMs, 4000.0);  // passes come about every 550 ms
}

}  // namespace
