#include "backend/audio/audiobuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

AudioBuffer::AudioBuffer(const AudioFormat& format, uint32_t sizeBytes, uint32_t guardOutputFrames)
    : format_(format),
      size_(sizeBytes - sizeBytes % std::max<uint32_t>(format.BlockAlign(), 1)),
      frames_(size_ / std::max<uint32_t>(format.BlockAlign(), 1)),
      guardBytes_([&] {
        const uint64_t align = std::max<uint32_t>(format.BlockAlign(), 1);
        const uint64_t srcFrames =
            (static_cast<uint64_t>(guardOutputFrames) * format.sampleRate + kAudioOutputRate - 1) /
            kAudioOutputRate;
        const uint64_t bytes = srcFrames * align;
        // The guard must leave room for a writer; keep it below half the ring.
        const uint64_t cap = (sizeBytes / 2 / align) * align;
        return static_cast<uint32_t>(std::min(bytes, cap));
      }()),
      ring_(size_, 0),
      staging_(size_, 0),
      step_((static_cast<uint64_t>(format.sampleRate) << 32) / kAudioOutputRate) {}

bool AudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t p = static_cast<uint32_t>(position_ >> 32) * format_.BlockAlign();
  if (play) *play = p;
  if (write) *write = playing_ && size_ > 0 ? (p + guardBytes_) % size_ : p;
  return true;
}

bool AudioBuffer::SetCurrentPosition(uint32_t play) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (play >= size_) return false;
  position_ = static_cast<uint64_t>(play / format_.BlockAlign()) << 32;
  return true;
}

bool AudioBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** ptr1, uint32_t* len1,
                       uint8_t** ptr2, uint32_t* len2) {
  if (!ptr1 || !len1 || bytes == 0 || offset >= size_ || bytes > size_) return false;
  const uint32_t first = std::min(bytes, size_ - offset);
  *ptr1 = staging_.data() + offset;
  *len1 = first;
  if (ptr2) *ptr2 = bytes > first ? staging_.data() : nullptr;
  if (len2) *len2 = bytes - first;
  return true;
}

bool AudioBuffer::Unlock(uint8_t* ptr1, uint32_t len1, uint8_t* ptr2, uint32_t len2) {
  const uint8_t* base = staging_.data();
  auto inside = [&](const uint8_t* p, uint32_t len) {
    if (!p || len == 0) return true;
    if (p < base || p >= base + size_) return false;
    return static_cast<uint64_t>(p - base) + len <= size_;
  };
  if (!inside(ptr1, len1) || !inside(ptr2, len2)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (ptr1 && len1) std::memcpy(ring_.data() + (ptr1 - base), ptr1, len1);
  if (ptr2 && len2) std::memcpy(ring_.data() + (ptr2 - base), ptr2, len2);
  return true;
}

bool AudioBuffer::Play(bool looping) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (lost_ || frames_ == 0) return false;
  playing_ = true;
  looping_ = looping;
  return true;
}

bool AudioBuffer::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  playing_ = false;
  return true;
}

float AudioBuffer::GainFor(int32_t hundredthsDb) {
  if (hundredthsDb <= kVolumeSilent) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

bool AudioBuffer::SetVolume(int32_t hundredthsDb) {
  std::lock_guard<std::mutex> lock(mutex_);
  volume_ = std::clamp(hundredthsDb, kVolumeSilent, 0);
  gain_ = GainFor(volume_);
  return true;
}

int32_t AudioBuffer::GetVolume() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return volume_;
}

bool AudioBuffer::GetStatus(uint32_t* status) {
  if (!status) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  *status = (playing_ ? kStatusPlaying : 0) | (lost_ ? kStatusLost : 0) |
            (playing_ && looping_ ? kStatusLooping : 0);
  return true;
}

bool AudioBuffer::Restore() {
  std::lock_guard<std::mutex> lock(mutex_);
  lost_ = false;
  return true;
}

void AudioBuffer::MarkLost() {
  std::lock_guard<std::mutex> lock(mutex_);
  lost_ = true;
  playing_ = false;
}

float AudioBuffer::SampleAt(uint32_t frame, int channel) const {
  const size_t at = static_cast<size_t>(frame) * format_.BlockAlign() +
                    static_cast<size_t>(channel % format_.channels) * 2;
  const auto lo = static_cast<uint16_t>(ring_[at]);
  const auto hi = static_cast<uint16_t>(ring_[at + 1]);
  return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8))));
}

void AudioBuffer::MixInto(float* acc, uint32_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!playing_ || frames_ == 0) return;
  const uint64_t end = static_cast<uint64_t>(frames_) << 32;
  constexpr float kFraction = 1.0f / 4294967296.0f;
  for (uint32_t i = 0; i < frames; ++i) {
    if (gain_ > 0.0f) {
      const auto f = static_cast<uint32_t>(position_ >> 32);
      const float t = static_cast<float>(position_ & 0xFFFFFFFFu) * kFraction;
      uint32_t next = f + 1;
      if (next >= frames_) next = looping_ ? 0 : f;
      for (int ch = 0; ch < kAudioOutputChannels; ++ch) {
        const float a = SampleAt(f, ch);
        const float b = SampleAt(next, ch);
        acc[2 * i + ch] += (a + (b - a) * t) * gain_;
      }
    }
    position_ += step_;
    if (position_ >= end) {
      if (looping_) {
        position_ %= end;
      } else {
        // A finished one-shot rests at the start with both cursors at 0.
        position_ = 0;
        playing_ = false;
        return;
      }
    }
  }
}
