/*
 * Sums every buffer that is still alive into one stereo 16-bit period. Add stores weak references.
 * Each Render, under mutex_, drops the expired ones, keeps strong ones in live_ while each MixInto
 * adds into the float accumulator, then clamps and rounds into out. BufferCount takes the same
 * lock.
 */
#include "backend/audio/audiomixer.h"

#include <algorithm>

AudioMixer::AudioMixer(uint32_t periodFrames) : periodFrames_(std::max<uint32_t>(periodFrames, 1)) {
  // Reserves twice a period's samples, so assign in Render does not reallocate for periods up to
  // that length.
  acc_.reserve(static_cast<size_t>(periodFrames_) * kAudioOutputChannels * 2);
}

void AudioMixer::Add(const std::shared_ptr<AudioBuffer>& buffer) {
  if (!buffer) return;
  std::lock_guard<std::mutex> lock(mutex_);
  buffers_.push_back(buffer);
}

size_t AudioMixer::BufferCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts only buffers that still have an owner; expired entries stay in the list until the next
  // Render removes them.
  return static_cast<size_t>(std::count_if(buffers_.begin(), buffers_.end(),
                                           [](const auto& w) { return !w.expired(); }));
}

void AudioMixer::Render(int16_t* out, uint32_t frames) {
  if (!out || frames == 0) return;
  const size_t samples = static_cast<size_t>(frames) * kAudioOutputChannels;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    acc_.assign(samples, 0.0f);
    live_.clear();
    // Compacts the list in place and keeps the order of Add; a live entry already in its place is
    // not moved onto itself.
    auto keep = buffers_.begin();
    for (auto& weak : buffers_) {
      if (auto buffer = weak.lock()) {
        live_.push_back(std::move(buffer));
        if (&*keep != &weak) *keep = std::move(weak);
        ++keep;
      }
    }
    buffers_.erase(keep, buffers_.end());
    // Each MixInto takes the buffer's own lock while the mixer's lock is held, so these locks are
    // always taken mixer first, then buffer.
    for (auto& buffer : live_) buffer->MixInto(acc_.data(), frames);
    for (size_t i = 0; i < samples; ++i) {
      // Clamp, then round half away from zero.
      const float v = std::clamp(acc_[i], -32768.0f, 32767.0f);
      // Example: 1.5 becomes 2, -1.5 becomes -2, and 40000 is clamped to 32767.
      out[i] = static_cast<int16_t>(v + (v >= 0.0f ? 0.5f : -0.5f));
    }
    // A buffer whose owner let go meanwhile is freed here; it never calls back.
    live_.clear();
  }
}
