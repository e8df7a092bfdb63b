/*
 * Tests the sound manager on the fake device: group volumes, reapplying volumes to live streams,
 * opening or failing to open the device, the refill interval, finished-stream notification and
 * shutdown. Most tests use FakeSoundSystem, whose manager has no thread and whose time moves only
 * when the test adds to sys.now. One test runs the real thread over a device that fails to open.
 * StartStream wraps a ramp source in a spooler, gives it a two-second 16-bit buffer at 22050 Hz
 * and starts it without play-once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/sound/soundservices.h"
#include "core/sound/soundstream.h"
#include "core/sound/streamnotify.h"
#include "core/sound/streamspooler.h"
#include "tests/core/sound/soundtestutil.h"

namespace {

// Records how often a finish is reported and on which thread, so a test can check that delivery
// happens on the dispatching thread.
struct ThreadSpy : TStreamNotify {
  void OnStreamFinished(TSoundStream*) override {
    ++calls;
    thread = std::this_thread::get_id();
  }
  int calls = 0;
  std::thread::id thread;
};

// By default the stream is 22050 × 10 frames, 10 s of mono, so it outlasts any test; notify may be
// null.
std::shared_ptr<TSoundStream> StartStream(TSoundManager* m, int32_t group,
                                          std::shared_ptr<TStreamNotify> notify = nullptr,
                                          uint32_t frames = 22050 * 10) {
  auto source = std::make_shared<RampSource>(22050, 1, frames);
  auto s = TSoundStream::Create(m, std::make_unique<TStreamSpooler>(source), false, group, notify);
  s->CreateBuffer(22050, 1, 16, 2.0f);
  s->Play(false);
  return s;
}

TEST(SoundManager, GroupVolumeIsMasterTimesGroup) {
  FakeSoundSystem sys;
  TSoundManager& m = *sys.manager;
  // An unknown group starts at 1.0 while the master is at its initial value.
  EXPECT_FLOAT_EQ(m.GetGroupVolume(1001), 1.0f);
  m.SetVolume(0.8f);
  EXPECT_FLOAT_EQ(m.GetGroupVolume(1001), 0.8f);  // never set: the master alone
  m.SetGroupVolume(1001, 0.5f);
  // 0.8 master × 0.5 group = 0.4.
  EXPECT_FLOAT_EQ(m.GetGroupVolume(1001), 0.4f);
  // Group -1 gets the master value alone.
  EXPECT_FLOAT_EQ(m.GetGroupVolume(-1), 0.8f);
  m.SetVolume(0.0f);  // the mute switch
  EXPECT_FLOAT_EQ(m.GetGroupVolume(1001), 0.0f);
}

TEST(SoundManager, SettingAVolumeReappliesItToEveryStreamNudgedThenExact) {
  FakeSoundSystem sys;
  auto music = StartStream(sys.manager.get(), 1001);
  auto effect = StartStream(sys.manager.get(), 0);
  auto buffers = sys.device->LiveBuffers();
  ASSERT_EQ(buffers.size(), 2u);
  for (auto& b : buffers) b->volumeCalls.clear();
  // Each call reapplies volume to every live stream as two device calls, first 0.05 off and then
  // exact. Music gets 0.8 and then 0.4, while the group-0 effect gets 0.8 both times, because the
  // group call touches streams of other groups too.
  sys.manager->SetVolume(0.8f);
  sys.manager->SetGroupVolume(1001, 0.5f);
  auto mB = [](float v) { return TSoundStream::VolumeToHundredthsDb(v); };
  // music: 0.8 -> (0.75, 0.8); then 0.4 -> (0.45, 0.4)
  EXPECT_EQ(buffers[0]->volumeCalls, (std::vector<int32_t>{mB(0.8f - 0.05f), mB(0.8f), mB(0.4f + 0.05f), mB(0.4f)}));
  // effects: 0.8 twice
  EXPECT_EQ(buffers[1]->volumeCalls, (std::vector<int32_t>{mB(0.8f - 0.05f), mB(0.8f), mB(0.8f - 0.05f), mB(0.8f)}));
  // The music stream's 0.4 should come out near -3000 hundredths of a decibel.
  EXPECT_NEAR(music->GetDeviceVolume(), -3000, 1);
  sys.manager->SetVolume(0.0f);
  // A zero master drives the device to -10000, the floor of the scale.
  EXPECT_EQ(buffers[0]->GetVolume(), -10000);
}

TEST(SoundManager, InitializeOpensTheDeviceOnce) {
  FakeSoundSystem sys;
  EXPECT_TRUE(sys.initialised);
  // A second Initialize reports success without opening the device again.
  EXPECT_TRUE(sys.manager->Initialize());
  EXPECT_EQ(sys.device->openCalls, 1);
}

TEST(SoundManager, WithoutADeviceInitializeFailsAndLogs) {
  LogCapture log;
  FakeSoundSystem sys(/*deviceWorks=*/false);
  EXPECT_FALSE(sys.initialised);
  EXPECT_FALSE(sys.manager->IsInitialized());
  EXPECT_TRUE(log.Contains("DX Error:  (0x80004005), File .\\soundmanager, Line 163"));
}

// Play's initial fill is counted in reads. After exactly 500 ms no refill happens; after 501 ms
// one does, so the interval must be strictly exceeded.
TEST(SoundManager, RefillsAtMostOncePerHalfSecond) {
  FakeSoundSystem sys;
  auto source = std::make_shared<RampSource>(22050, 1, 22050 * 10);
  auto s = TSoundStream::Create(sys.manager.get(), std::make_unique<TStreamSpooler>(source), false,
                                0, std::weak_ptr<TStreamNotify>());
  s->CreateBuffer(22050, 1, 16, 2.0f);
  s->Play(false);
  const int initialReads = source->reads;
  sys.now += 500;
  sys.manager->Update(1);
  EXPECT_EQ(source->reads, initialReads);  // 500 ms is not more than 500 ms
  sys.now += 1;
  sys.manager->Update(1);
  EXPECT_GT(source->reads, initialReads);
}

// A stream without a device buffer ends after its duration, measured by the thread; 2205 frames at
// 22050 Hz is 0.1 s. The loop polls for up to 5 s, and the owner is told only when
// DispatchStreamNotifications runs on this thread.
TEST(SoundManager, EndedStreamIsDeletedOnTheNextDispatchOnTheMainThread) {
  // The real thread, without a device: the stream ends on its clock.
  auto d = std::make_unique<FakeAudioDevice>();
  d->failOpen = true;
  TSoundManager::Options o;
  o.device = std::move(d);
  TSoundManager m(std::move(o));
  EXPECT_FALSE(m.Initialize());
  // The thread runs even though Initialize failed.
  EXPECT_TRUE(m.IsThreadRunning());
  auto spy = std::make_shared<ThreadSpy>();
  // The returned pointer is dropped at once, and the test still expects the stream to finish and
  // be counted.
  StartStream(&m, 0, spy, 2205);  // 0.1 s
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (m.GetFinishedCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(m.GetFinishedCount(), 1u);
  EXPECT_EQ(spy->calls, 0);
  m.DispatchStreamNotifications();
  EXPECT_EQ(spy->calls, 1);
  EXPECT_EQ(spy->thread, std::this_thread::get_id());
}

// Leaving the block destroys the manager, which must release both live streams, notify the owner
// of each, and clear the current-manager pointer. Lock and unlock with no manager then do nothing.
TEST(SoundManager, ShutdownReleasesLiveStreamsAndTheirOwnersHearOfIt) {
  auto spy = std::make_shared<ThreadSpy>();
  {
    FakeSoundSystem sys;
    StartStream(sys.manager.get(), 0, spy);
    StartStream(sys.manager.get(), 0, spy);
    EXPECT_EQ(GetCurrentSoundManager(), sys.manager.get());
  }
  EXPECT_EQ(spy->calls, 2);
  EXPECT_EQ(GetCurrentSoundManager(), nullptr);
  LockSoundManager();  // no manager: nothing to take
  UnlockSoundManager();
}

}  // namespace
