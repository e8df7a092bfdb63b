// Sums every playing buffer into 44100 Hz stereo 16-bit output. It holds only
// its own short lock; it never calls back into the sound system.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "backend/audio/audiobuffer.h"

class AudioMixer {
 public:
  // periodFrames: output frames per device period; it sets the write guard.
  explicit AudioMixer(uint32_t periodFrames = 1024);

  uint32_t PeriodFrames() const { return periodFrames_; }

  // The mixer keeps a weak reference: a buffer leaves the mix when its last
  // owner releases it.
  void Add(const std::shared_ptr<AudioBuffer>& buffer);
  size_t BufferCount();

  // Writes frames stereo frames (2 x frames samples) to out.
  void Render(int16_t* out, uint32_t frames);

 private:
  const uint32_t periodFrames_;
  std::mutex mutex_;
  std::vector<std::weak_ptr<AudioBuffer>> buffers_;
  std::vector<std::shared_ptr<AudioBuffer>> live_;  // reused each render
  std::vector<float> acc_;
};
