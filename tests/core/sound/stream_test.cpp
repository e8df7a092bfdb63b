/*
 * Tests TSoundStream, which plays a data source through a ring buffer on the fake device, and
 * TStreamSpooler, which fills blocks of that ring from the source. MakeStream builds a two-second
 * buffer at the source's own rate and channel count. RunUntilFinished advances device, clock and
 * manager in 50 ms steps until the manager has no active stream, collecting what the device
 * output. Ramp sources make every byte predictable, so the output is checked sample by sample
 * against frame numbers. Other tests cover volume conversion, pause across deactivation, double
 * stop, device failures and streams with no device at all.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/sound/soundstream.h"
#include "core/sound/streamnotify.h"
#include "core/sound/streamspooler.h"
#include "tests/core/sound/soundtestutil.h"

namespace {

struct NotifySpy : TStreamNotify {
  void OnStreamFinished(TSoundStream*) override { ++calls; }
  int calls = 0;
};

struct StreamFixture : ::testing::Test {
  // The fixture's NotifySpy is passed to every stream, so finish reports can be counted.
  std::shared_ptr<TSoundStream> MakeStream(std::shared_ptr<TSoundDataSource> source, bool loop,
                                           int32_t group = 0) {
    auto s = TSoundStream::Create(sys.manager.get(), std::make_unique<TStreamSpooler>(source), loop,
                                  group, notify);
    s->CreateBuffer(static_cast<uint32_t>(source->GetSampleRate()),
                    static_cast<uint16_t>(source->GetChannels()), 16, 2.0f);
    return s;
  }

  // Runs until the stream leaves the active list; returns the time it took.
  uint64_t RunUntilFinished(uint32_t limitMs, std::vector<int16_t>* out = nullptr) {
    const uint64_t start = sys.now;
    while (sys.manager->GetStreamCount() > 0 && sys.now - start < limitMs) {
      // Advance returns the samples the device played in those 50 ms.
      auto chunk = sys.device->Advance(50);
      if (out) out->insert(out->end(), chunk.begin(), chunk.end());
      sys.now += 50;
      sys.manager->Update(1);
    }
    return sys.now - start;
  }

  FakeSoundSystem sys;
  std::shared_ptr<NotifySpy> notify = std::make_shared<NotifySpy>();
};

// 22050 Hz × 1 channel × 2 bytes × 2 s = 88200 bytes. The initial fill covers the first 44100
// bytes with source data, and the rest stays zero.
TEST_F(StreamFixture, BufferIsTwoSecondsOfTheSourceFormatWithItsFirstHalfFilled) {
  auto source = std::make_shared<RampSource>(22050, 1, 22050 * 5);
  auto s = MakeStream(source, false);
  ASSERT_TRUE(s->HasBuffer());
  EXPECT_EQ(s->GetBufferSize(), 88200u);
  EXPECT_FLOAT_EQ(s->GetBufferLength(), 2.0f);
  // The initial fill wrote the first half from the data's start.
  uint8_t *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // Locking the whole buffer from 0 gives it in one region, p1.
  ASSERT_TRUE(s->GetBuffer()->Lock(0, 88200, &p1, &n1, &p2, &n2));
  for (uint32_t i = 0; i < 44100; ++i) ASSERT_EQ(p1[i], source->ByteAt(i)) << i;
  for (uint32_t i = 44100; i < 88200; ++i) ASSERT_EQ(p1[i], 0) << i;
  s->GetBuffer()->Unlock(p1, n1, p2, n2);
}

TEST_F(StreamFixture, BufferSizeIsRoundedUpToEightBytes) {
  auto source = std::make_shared<RampSource>(11025, 1, 100);
  auto s = TSoundStream::Create(sys.manager.get(), std::make_unique<TStreamSpooler>(source), false,
                                0, notify);
  ASSERT_TRUE(s->CreateBuffer(11025, 1, 16, 1.0f));
  // 11025 × 1 × 2 × 1 s = 22050; since 22050 / 8 = 2756.25, the size rounds up to 2757 × 8 =
  // 22056.
  EXPECT_EQ(s->GetBufferSize(), 22056u);  // 22050 rounded up to a multiple of 8
}

TEST_F(StreamFixture, StreamedSoundPlaysEveryFrameOnceThenEndsAfterOneSilentHalf) {
  auto source = std::make_shared<RampSource>(22050, 1, 22050 * 3);
  auto s = MakeStream(source, false);
  s->Play(false);
  EXPECT_FALSE(s->IsPlayOnce());
  // Dropping the test's reference does not stop the stream: the manager keeps playing it to the
  // end.
  s.reset();
  std::vector<int16_t> out;
  const uint64_t took = RunUntilFinished(8000, &out);
  // The data lasts 3 s; the window up to 4700 ms leaves room for the trailing silent half and the
  // step granularity.
  EXPECT_GE(took, 3000u);
  EXPECT_LE(took, 4700u);
  EXPECT_EQ(sys.manager->GetFinishedCount(), 1u);
  // Every source frame appears at every second output frame, in order, once.
  for (uint32_t k = 0; k < 22050 * 3; ++k) {
    ASSERT_EQ(out[size_t(k) * 4], static_cast<int16_t>(k % 30000)) << "frame " << k;
  }
  for (size_t i = size_t(22050 * 3) * 4; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_EQ(notify->calls, 0);
  // The finish is counted at once but delivered only by the dispatch, which also empties the
  // finished list.
  sys.manager->DispatchStreamNotifications();
  EXPECT_EQ(notify->calls, 1);
  EXPECT_EQ(sys.manager->GetFinishedCount(), 0u);
}

// A 1 s one-shot should end between 2000 and 2700 ms.
TEST_F(StreamFixture, OneShotEndsWhenThePlayCursorHasReachedTheWriteCursor) {
  auto source = std::make_shared<RampSource>(22050, 1, 22050);  // 1 s
  auto s = MakeStream(source, false);
  s->Play(true);
  EXPECT_TRUE(s->IsPlayOnce());
  s.reset();
  std::vector<int16_t> out;
  const uint64_t took = RunUntilFinished(6000, &out);
  EXPECT_GE(took, 2000u);
  EXPECT_LE(took, 2700u);
  size_t lastSound = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    if (out[i] != 0) lastSound = i / 2;
  }
  // At two output frames per source frame, the 22050 source frames should last sound near output
  // frame 44100.
  EXPECT_NEAR(double(lastSound), 44100.0, 4.0);
}

TEST_F(StreamFixture, LoopingStreamKeepsPlayingAcrossTheDataEnd) {
  auto source = std::make_shared<RampSource>(22050, 1, 22050 / 2);  // 0.5 s
  auto s = MakeStream(source, true);
  s->Play(false);
  std::vector<int16_t> out;
  // A looping stream never leaves the list, so the run uses its whole 5000 ms.
  EXPECT_EQ(RunUntilFinished(5000, &out), 5000u);
  EXPECT_EQ(sys.manager->GetStreamCount(), 1u);
  for (uint32_t k = 0; k < 22050 * 4; ++k) {
    // 11025 frames form one 0.5 s pass, so the ramp restarts every 11025 frames with no gap.
    ASSERT_EQ(out[size_t(k) * 4], static_cast<int16_t>((k % 11025) % 30000)) << "frame " << k;
  }
}

TEST(Spooler, LoopWrapsInsideOneBlockAndStraightPlayLeavesSilence) {
  // 100 mono frames are 200 bytes, so a 300-byte block covers the data once and half again.
  auto source = std::make_shared<RampSource>(22050, 1, 100);  // 200 bytes
  std::vector<uint8_t> block(300, 0xAA);
  uint32_t written = 0;
  TStreamSpooler looping(source);
  // Looping writes all 300 bytes, wrapping after 200 back to the data's start, and reports true.
  EXPECT_TRUE(looping.FillBuffer(300, block.data(), &written, true));
  EXPECT_EQ(written, 300u);
  for (uint32_t i = 0; i < 300; ++i) ASSERT_EQ(block[i], source->ByteAt(i % 200)) << i;

  TStreamSpooler once(source);
  // A straight fill writes the 200 data bytes, zeroes the rest and reports false.
  EXPECT_FALSE(once.FillBuffer(300, block.data(), &written, false));
  EXPECT_EQ(written, 200u);
  for (uint32_t i = 200; i < 300; ++i) ASSERT_EQ(block[i], 0) << i;
  // The next fill is silence from the end of the data.
  std::fill(block.begin(), block.end(), 0xAA);
  EXPECT_FALSE(once.FillBuffer(300, block.data(), &written, false));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(std::count(block.begin(), block.end(), 0), 300);
}

TEST(Spooler, LoopingOverEmptyDataLeavesTheBlockSilentInsteadOfSpinning) {
  auto empty = std::make_shared<RampSource>(22050, 1, 0);
  std::vector<uint8_t> block(64, 0xAA);
  uint32_t written = 7;
  TStreamSpooler spooler(empty);
  // Looping over no data still returns true, writes 0 bytes, zeroes the block and needs at most
  // two reads.
  EXPECT_TRUE(spooler.FillBuffer(64, block.data(), &written, true));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(std::count(block.begin(), block.end(), 0), 64);
  EXPECT_LE(empty->reads, 2);
}

TEST(StreamVolume, HundredthsOfADecibel) {
  const struct {
    float v;
    int32_t mB;
  } cases[] = {{0.0f, -10000}, {1.0f, 0}, {0.5f, -2500}, {-0.2f, -5000}, {2.0f, 0}, {0.45f, -2750}};
  for (const auto& c : cases) EXPECT_EQ(TSoundStream::VolumeToHundredthsDb(c.v), c.mB) << c.v;
}

// A game pause made before deactivation stays set and is not marked as suspended, so reactivation
// does not resume it. After unpausing, 100 ms at 22050 Hz moves the cursor 2205 frames × 2 bytes.
TEST_F(StreamFixture, GamePauseSurvivesDeactivationAndResumesWhereItStopped) {
  auto s = MakeStream(std::make_shared<RampSource>(22050, 1, 22050 * 10), true);
  s->Play(false);
  sys.Run(300);
  s->Pause(true);
  uint32_t pausedAt = 0;
  s->GetBuffer()->GetCurrentPosition(&pausedAt, nullptr);
  sys.manager->SetActive(false);
  sys.manager->SetActive(true);
  EXPECT_TRUE(s->IsPaused());
  EXPECT_FALSE(s->IsSuspended());
  sys.Run(500);
  uint32_t at = 0, status = 0;
  s->GetBuffer()->GetCurrentPosition(&at, nullptr);
  EXPECT_EQ(at, pausedAt);
  s->Pause(false);
  sys.device->Advance(100);
  s->GetBuffer()->GetCurrentPosition(&at, nullptr);
  EXPECT_EQ(at, pausedAt + 2205 * 2);
  s->GetBuffer()->GetStatus(&status);
  EXPECT_TRUE(status & AudioBuffer::kStatusPlaying);
}

// Deactivation both pauses and suspends a playing stream and stops its device buffer. A stream
// started while inactive is suspended at once, and activation resumes both.
TEST_F(StreamFixture, DeactivationSuspendsAndActivationResumes) {
  auto s = MakeStream(std::make_shared<RampSource>(22050, 1, 22050 * 10), true);
  s->Play(false);
  sys.manager->SetActive(false);
  EXPECT_TRUE(s->IsPaused());
  EXPECT_TRUE(s->IsSuspended());
  uint32_t status = 0;
  s->GetBuffer()->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  // Started while inactive: held back until activation.
  auto later = MakeStream(std::make_shared<RampSource>(22050, 1, 22050 * 10), true);
  later->Play(false);
  EXPECT_TRUE(later->IsSuspended());
  sys.manager->SetActive(true);
  for (auto* x : {s.get(), later.get()}) {
    EXPECT_FALSE(x->IsPaused());
    EXPECT_FALSE(x->IsSuspended());
    x->GetBuffer()->GetStatus(&status);
    EXPECT_TRUE(status & AudioBuffer::kStatusPlaying);
  }
}

TEST_F(StreamFixture, StoppingTwiceHasNoFurtherEffect) {
  auto s = MakeStream(std::make_shared<RampSource>(22050, 1, 22050 * 10), true);
  s->Play(false);
  // Stop removes the stream from the manager at once, but no finish is reported while the test
  // still holds it.
  s->Stop();
  EXPECT_TRUE(s->IsStopped());
  EXPECT_EQ(sys.manager->GetStreamCount(), 0u);
  s->Stop();
  EXPECT_EQ(notify->calls, 0);
  s.reset();  // the last reference: the stream dies now and tells its owner
  EXPECT_EQ(notify->calls, 1);
}

TEST_F(StreamFixture, DeviceFailuresAreLoggedAndHandled) {
  LogCapture log;
  auto s = MakeStream(std::make_shared<RampSource>(22050, 1, 22050 * 10), true);
  s->Play(false);
  auto* buffer = static_cast<FakeAudioBuffer*>(s->GetBuffer());
  // While positions fail, each pass is skipped and logged, and the stream stays active.
  buffer->failPosition = true;
  sys.Run(600);
  EXPECT_EQ(sys.manager->GetStreamCount(), 1u);  // a pass without cursors is skipped
  EXPECT_TRUE(log.Contains("DX Error:  (0x80004005), File .\\soundstream, Line 346"));
  buffer->failPosition = false;

  // A lost buffer is restored when the next volume change reaches it.
  buffer->Lose();
  s->SetVolume(0.5f);
  EXPECT_EQ(buffer->restoreCalls, 1);

  // A failed lock ends the stream.
  buffer->failLock = true;
  sys.Run(1200);
  EXPECT_EQ(sys.manager->GetStreamCount(), 0u);  // a failed lock ends the stream
  EXPECT_TRUE(log.Contains("Line 409"));
}

// Without a device, CreateBuffer fails and the stream is timed only by the manager's clock. Even
// though it was created looping, it ends after its 1 s of play. The 2000 ms spent paused do not
// count: 400 + 500 ms leaves it running, and 700 ms more ends it.
TEST(StreamWithoutDevice, EndsOnItsClockAfterTheDurationAndPauseStopsTheClock) {
  FakeSoundSystem sys(/*deviceWorks=*/false);
  EXPECT_FALSE(sys.initialised);
  auto notify = std::make_shared<NotifySpy>();
  auto source = std::make_shared<RampSource>(22050, 1, 22050);  // 1 s
  auto s = TSoundStream::Create(sys.manager.get(), std::make_unique<TStreamSpooler>(source), true,
                                0, notify);
  EXPECT_FALSE(s->CreateBuffer(22050, 1, 16, 2.0f));
  s->Play(false);
  sys.Run(400);
  s->Pause(true);
  sys.Run(2000);
  EXPECT_EQ(sys.manager->GetStreamCount(), 1u);
  s->Pause(false);
  sys.Run(500);
  EXPECT_EQ(sys.manager->GetStreamCount(), 1u);
  sys.Run(700);
  EXPECT_EQ(sys.manager->GetStreamCount(), 0u);
  EXPECT_EQ(sys.manager->GetFinishedCount(), 1u);
}

}  // namespace
