/*
 * Exercises the audio mixer end to end. Each test fills AudioBuffers with a sine through
 * WriteTone, adds them to an AudioMixer, starts them with Play, then pulls interleaved 16-bit
 * stereo output through Render and measures it with Rms and Frequency. Buffers are held by
 * shared_ptr, and the mixer only mixes what was added before Render. Other tests call the buffer
 * directly, without a mixer, to check cursor positions, Lock and Unlock regions, and lost state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "backend/audio/audiobuffer.h"
#include "backend/audio/audiomixer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fills a buffer with a sine of freq Hz on the given channels (others silent).
void WriteTone(AudioBuffer& b, double freq, double amplitude, int onlyChannel = -1) {
  const AudioFormat& f = b.Format();
  uint8_t* p1 = nullptr;
  uint8_t* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // The whole buffer is locked from offset 0, so it must come back as one region; the write loop
  // below only uses p1.
  ASSERT_TRUE(b.Lock(0, b.Size(), &p1, &n1, &p2, &n2));
  ASSERT_EQ(n1, b.Size());
  // A frame holds one sample per channel. For example, a 44100-byte mono 16-bit buffer has a
  // BlockAlign of 2 and so 22050 frames.
  const uint32_t frames = b.Size() / f.BlockAlign();
  for (uint32_t i = 0; i < frames; ++i) {
    // The phase advances at the buffer's own sample rate, so the tone is freq Hz at the source
    // rate, before the mixer resamples it.
    const auto s = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * kPi * freq * i / f.sampleRate)));
    for (int ch = 0; ch < f.channels; ++ch) {
      const int16_t v = (onlyChannel < 0 || onlyChannel == ch) ? s : 0;
      // The step of ch * 2 bytes within a frame assumes 16-bit samples, which every format in
      // these tests uses.
      uint8_t* at = p1 + i * f.BlockAlign() + ch * 2;
      at[0] = static_cast<uint8_t>(v & 0xFF);
      // Casting to uint16_t before the shift keeps negative samples from sign-extending, so the
      // high byte is the plain two's-complement byte, stored little-endian.
      at[1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
    }
  }
  ASSERT_TRUE(b.Unlock(p1, n1, p2, n2));
}

// `from` is a frame index into interleaved stereo, so the first sample read is from * 2 + channel,
// stepping by 2. An empty range gives 0 rather than dividing by zero.
double Rms(const std::vector<int16_t>& out, int channel, size_t from = 0) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from * 2 + channel; i < out.size(); i += 2, ++n) sum += double(out[i]) * out[i];
  return n ? std::sqrt(sum / n) : 0;
}

// Frequency from rising zero crossings over the rendered span.
double Frequency(const std::vector<int16_t>& out, int channel) {
  std::vector<double> crossings;
  for (size_t i = 2 + channel; i < out.size(); i += 2) {
    const double a = out[i - 2], b = out[i];
    // The crossing is placed between frames i/2 - 1 and i/2 by linear interpolation. For a = -100
    // and b = 300 it lands a quarter of the way along.
    if (a < 0 && b >= 0) crossings.push_back(double(i / 2 - 1) + (-a) / (b - a));
  }
  if (crossings.size() < 2) return 0;
  // n crossings span n - 1 cycles. The span is measured in output frames, so dividing by
  // kAudioOutputRate turns it into seconds.
  return (crossings.size() - 1) * double(kAudioOutputRate) / (crossings.back() - crossings.front());
}

// Output is rendered in chunks of at most 512 frames. For 44100 frames that is 86 full chunks and
// one of 68.
std::vector<int16_t> Render(AudioMixer& m, uint32_t frames) {
  std::vector<int16_t> out(frames * 2);
  for (uint32_t done = 0; done < frames; done += 512) {
    m.Render(out.data() + done * 2, std::min<uint32_t>(512, frames - done));
  }
  return out;
}

struct VolumeCase {
  // The gains in the cases below follow 10^(mB / 2000). For example, -2500 gives 10^-1.25 =
  // 0.0562341. Both -10000 and -20000 are expected to be silent, and +300 is expected at unity.
  int32_t mB;
  double gain;
};

class MixerVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(MixerVolume, MonoToneIsResampledToStereoAtTheVolumesLevel) {
  const VolumeCase c = GetParam();
  AudioMixer mixer(1024);
  AudioFormat mono{22050, 1, 16};
  // A 22050 * 2 byte buffer is one second of mono 16-bit audio at 22050 Hz, which the one second
  // of output rendered below covers once.
  auto b = std::make_shared<AudioBuffer>(mono, 22050 * 2, 1024);
  WriteTone(*b, 440, 20000);
  mixer.Add(b);
  ASSERT_TRUE(b->SetVolume(c.mB));
  ASSERT_TRUE(b->Play(true));
  const auto out = Render(mixer, 44100);
  // A sine of peak A has an RMS of A / sqrt(2). The tolerance adds half a sample step so that the
  // near-silent cases still pass.
  const double expected = 20000 * c.gain / std::sqrt(2.0);
  EXPECT_NEAR(Rms(out, 0), expected, expected * 0.01 + 0.5);
  EXPECT_NEAR(Rms(out, 1), Rms(out, 0), 1e-9);
  // The pitch is checked only for the two loudest cases, 0 mB and +300 mB.
  if (c.gain > 0.01) {
    EXPECT_NEAR(Frequency(out, 0), 440.0, 1.0);
  }
  // Mono input must be copied to both output channels sample for sample.
  for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]);
}

INSTANTIATE_TEST_SUITE_P(Steps, MixerVolume,
                         ::testing::Values(VolumeCase{0, 1.0}, VolumeCase{-2500, 0.0562341},
                                           VolumeCase{-5000, 0.0031623}, VolumeCase{-10000, 0.0},
                                           VolumeCase{-20000, 0.0}, VolumeCase{300, 1.0}));

TEST(Mixer, StereoChannelsStaySeparate) {
  AudioMixer mixer;
  // 44100 * 4 bytes is one second of 16-bit stereo. Only the left channel carries the tone, so the
  // right must render exactly zero.
  auto b = std::make_shared<AudioBuffer>(AudioFormat{44100, 2, 16}, 44100 * 4, 1024);
  WriteTone(*b, 1000, 10000, /*onlyChannel=*/0);
  mixer.Add(b);
  b->Play(true);
  const auto out = Render(mixer, 22050);
  EXPECT_NEAR(Rms(out, 0), 10000 / std::sqrt(2.0), 70);
  EXPECT_EQ(Rms(out, 1), 0);
  EXPECT_NEAR(Frequency(out, 0), 1000.0, 1.0);
}

TEST(Mixer, LoopWrapsWithoutAClick) {
  // Half a second of 440 Hz holds exactly 220 cycles, so the ring joins smoothly.
  AudioMixer mixer;
  // 22050 bytes is 11025 mono frames, which is half a second at 22050 Hz.
  auto b = std::make_shared<AudioBuffer>(AudioFormat{22050, 1, 16}, 22050, 1024);
  WriteTone(*b, 440, 16000);
  mixer.Add(b);
  b->Play(true);
  const auto out = Render(mixer, 44100 * 2);  // four passes round the ring
  int maxJump = 0;
  for (size_t i = 2; i < out.size(); i += 2) maxJump = std::max(maxJump, std::abs(out[i] - out[i - 2]));
  // The steepest step of this sine at 44100 Hz is 16000 * 2 pi 440 / 44100 ~ 1003.
  EXPECT_LT(maxJump, 1100);
  EXPECT_NEAR(Rms(out, 0), 16000 / std::sqrt(2.0), 120);
  uint32_t status = 0;
  b->GetStatus(&status);
  // A looping buffer never ends, so after four passes it still reports both playing and looping.
  EXPECT_EQ(status, AudioBuffer::kStatusPlaying | AudioBuffer::kStatusLooping);
}

TEST(Mixer, OneShotPlaysOnceThenRestsAtZero) {
  AudioMixer mixer;
  // 17640 bytes is 4410 stereo frames at 44100 Hz. Rendering 8820 frames runs 100 ms past its end.
  auto b = std::make_shared<AudioBuffer>(AudioFormat{44100, 2, 16}, 44100 * 4 / 10, 1024);  // 100 ms
  WriteTone(*b, 441, 12000);
  mixer.Add(b);
  b->Play(false);
  const auto out = Render(mixer, 44100 / 5);
  // Sound for exactly the buffer's 4410 frames, silence after.
  EXPECT_GT(Rms(std::vector<int16_t>(out.begin() + 4000 * 2, out.begin() + 4410 * 2), 0), 5000);
  EXPECT_EQ(Rms(out, 0, 4410), 0);
  uint32_t play = 1, write = 1, status = 99;
  b->GetCurrentPosition(&play, &write);
  b->GetStatus(&status);
  // When a one-shot buffer ends, both cursors return to 0 and every status bit clears.
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
  EXPECT_EQ(status, 0u);
}

TEST(Mixer, StopKeepsThePositionAndPlayResumesThere) {
  AudioMixer mixer;
  auto b = std::make_shared<AudioBuffer>(AudioFormat{22050, 1, 16}, 22050 * 2, 1024);
  WriteTone(*b, 440, 8000);
  mixer.Add(b);
  b->Play(true);
  Render(mixer, 4410);  // 100 ms
  uint32_t play = 0, write = 0;
  b->GetCurrentPosition(&play, &write);
  // 4410 output frames is 100 ms, which is 2205 source frames at 22050 Hz, or 4410 bytes of mono
  // 16-bit audio.
  EXPECT_EQ(play, 2205u * 2);
  EXPECT_GT(write, play);
  b->Stop();
  uint32_t stoppedPlay = 0, stoppedWrite = 0;
  b->GetCurrentPosition(&stoppedPlay, &stoppedWrite);
  EXPECT_EQ(stoppedPlay, play);
  // Stop pulls the write cursor back onto the play cursor.
  EXPECT_EQ(stoppedWrite, play);
  EXPECT_EQ(Rms(Render(mixer, 4410), 0), 0);
  b->GetCurrentPosition(&stoppedPlay, nullptr);
  EXPECT_EQ(stoppedPlay, play);
  b->Play(true);
  Render(mixer, 4410);
  b->GetCurrentPosition(&stoppedPlay, nullptr);
  // Resuming plays another 100 ms from where it stopped, so the play cursor reaches 8820 bytes.
  EXPECT_EQ(stoppedPlay, play * 2);
}

TEST(Mixer, WriteCursorRunsOnePeriodAheadAndWraps) {
  AudioFormat fmt{22050, 1, 16};
  AudioBuffer b(fmt, 22050 * 2, 1024);  // guard: 512 source frames = 1024 bytes
  b.Play(true);
  uint32_t play = 0, write = 0;
  b.GetCurrentPosition(&play, &write);
  EXPECT_EQ(write - play, 1024u);
  // Setting the position to 44098 puts the write cursor 1024 bytes ahead, which wraps past the
  // 44100-byte end to 1022.
  b.SetCurrentPosition(b.Size() - 2);
  b.GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, b.Size() - 2);
  EXPECT_EQ(write, 1022u);
}

TEST(Mixer, LockSplitsAtTheEndAndRejectsBadRegions) {
  AudioBuffer b(AudioFormat{44100, 2, 16}, 400, 64);
  uint8_t *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // A 200-byte region starting at 300 in a 400-byte buffer splits into 100 bytes up to the end and
  // 100 bytes from the start. p2 is therefore the buffer start and p1 is p2 + 300.
  ASSERT_TRUE(b.Lock(300, 200, &p1, &n1, &p2, &n2));
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 100u);
  EXPECT_EQ(p2 + 300, p1);
  EXPECT_TRUE(b.Unlock(p1, n1, p2, n2));
  // A lock is refused when its offset is at or past the end, when it runs longer than the buffer,
  // or when its length is zero.
  EXPECT_FALSE(b.Lock(400, 4, &p1, &n1, &p2, &n2));
  EXPECT_FALSE(b.Lock(0, 401, &p1, &n1, &p2, &n2));
  EXPECT_FALSE(b.Lock(0, 0, &p1, &n1, &p2, &n2));
  uint8_t outside[8];
  EXPECT_FALSE(b.Unlock(outside, 8, nullptr, 0));
  // An unlock is refused for a pointer outside the buffer and for a region that runs past its end,
  // here 390 + 20 > 400.
  EXPECT_FALSE(b.Unlock(p2 + 390, 20, nullptr, 0));
}

TEST(Mixer, SumIsClampedAndReleasedBuffersLeaveTheMix) {
  AudioMixer mixer;
  std::vector<std::shared_ptr<AudioBuffer>> buffers;
  for (int i = 0; i < 3; ++i) {
    auto b = std::make_shared<AudioBuffer>(AudioFormat{44100, 1, 16}, 44100, 512);
    // Three in-phase tones of 30000 peak add up to about 90000, far beyond int16, so the mix must
    // saturate at both ends.
    WriteTone(*b, 100, 30000);
    mixer.Add(b);
    b->Play(true);
    buffers.push_back(b);
  }
  auto out = Render(mixer, 4410);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32768);
  EXPECT_EQ(mixer.BufferCount(), 3u);
  // Dropping the test's shared_ptrs is enough for the mixer to stop counting the buffers once it
  // renders again, and then it outputs silence.
  buffers.clear();
  out = Render(mixer, 441);
  EXPECT_EQ(mixer.BufferCount(), 0u);
  EXPECT_EQ(Rms(out, 0), 0);
}

TEST(Mixer, LostBufferRefusesToPlayUntilRestored) {
  // Inheriting the constructors and re-exposing MarkLost lets the test put a buffer into the lost
  // state.
  struct Losable : AudioBuffer {
    using AudioBuffer::AudioBuffer;
    using AudioBuffer::MarkLost;
  } b(AudioFormat{44100, 2, 16}, 4000, 64);
  b.MarkLost();
  uint32_t status = 0;
  b.GetStatus(&status);
  EXPECT_EQ(status, AudioBuffer::kStatusLost);
  // A lost buffer refuses Play until Restore succeeds.
  EXPECT_FALSE(b.Play(true));
  EXPECT_TRUE(b.Restore());
  EXPECT_TRUE(b.Play(true));
}

}  // namespace
