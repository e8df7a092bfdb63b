/*
 * A device and buffers for unit tests. FakeAudioBuffer's overrides record calls or fail on the
 * test's flags, then defer to AudioBuffer. FakeAudioDevice adds each buffer it creates to its own
 * AudioMixer and keeps weak references. Tests move time with Advance or RenderFrames, which render
 * through that mixer in chunks of kPeriodFrames.
 */
#include "backend/fake/fakeaudiodevice.h"

#include <algorithm>

bool FakeAudioBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** ptr1, uint32_t* len1,
                           uint8_t** ptr2, uint32_t* len2) {
  if (failLock) return false;
  return AudioBuffer::Lock(offset, bytes, ptr1, len1, ptr2, len2);
}

bool FakeAudioBuffer::SetVolume(int32_t hundredthsDb) {
  volumeCalls.push_back(hundredthsDb);
  return AudioBuffer::SetVolume(hundredthsDb);
}

bool FakeAudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  if (failPosition) return false;
  return AudioBuffer::GetCurrentPosition(play, write);
}

bool FakeAudioBuffer::Restore() {
  ++restoreCalls;
  return AudioBuffer::Restore();
}

bool FakeAudioDevice::Open() {
  ++openCalls;
  // A refused Open also closes a device that was open.
  open_ = !failOpen;
  return open_;
}

std::shared_ptr<AudioBuffer> FakeAudioDevice::CreateBuffer(const AudioFormat& format,
                                                           uint32_t sizeBytes) {
  // Refuses when the device is closed, when failCreateBuffer is set, for an unsupported format, or
  // for a size smaller than one frame.
  if (!open_ || failCreateBuffer || !format.IsSupported() || sizeBytes < format.BlockAlign()) {
    return nullptr;
  }
  // The guard is one period, so the write cursor runs 10 ms ahead of the play cursor.
  auto buffer = std::make_shared<FakeAudioBuffer>(format, sizeBytes, kPeriodFrames);
  // The mixer and created_ hold only weak references, so the caller's pointer is the only owner;
  // dropping it takes the buffer out of the next Render.
  mixer_.Add(buffer);
  created_.push_back(buffer);
  return buffer;
}

std::vector<int16_t> FakeAudioDevice::RenderFrames(uint32_t frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * kAudioOutputChannels);
  uint32_t done = 0;
  while (done < frames) {
    // Renders in period-sized chunks, as a device does: 1000 frames render as 441, 441 and 118.
    const uint32_t n = std::min(kPeriodFrames, frames - done);
    mixer_.Render(out.data() + static_cast<size_t>(done) * kAudioOutputChannels, n);
    done += n;
  }
  return out;
}

std::vector<int16_t> FakeAudioDevice::Advance(uint32_t ms) {
  // The conversion truncates: 10 ms is 441 frames but 1 ms is 44, so ten calls of Advance(1)
  // render 440 frames.
  return RenderFrames(static_cast<uint32_t>(static_cast<uint64_t>(ms) * kAudioOutputRate / 1000));
}

std::vector<std::shared_ptr<FakeAudioBuffer>> FakeAudioDevice::LiveBuffers() const {
  std::vector<std::shared_ptr<FakeAudioBuffer>> live;
  for (const auto& weak : created_) {
    if (auto b = weak.lock()) live.push_back(std::move(b));
  }
  return live;
}
