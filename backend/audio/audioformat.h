// PCM layout of one sound buffer and of the output.
#pragma once

#include <cstdint>

struct AudioFormat {
  uint32_t sampleRate = 44100;
  uint16_t channels = 2;
  uint16_t bitsPerSample = 16;

  uint32_t BlockAlign() const { return static_cast<uint32_t>(bitsPerSample / 8) * channels; }
  uint32_t BytesPerSecond() const { return BlockAlign() * sampleRate; }
  // The mixer reads signed 16-bit samples, mono or stereo, at any rate.
  bool IsSupported() const {
    return bitsPerSample == 16 && (channels == 1 || channels == 2) && sampleRate >= 1000 &&
           sampleRate <= 192000;
  }
};

// The output every buffer is converted to: 44100 Hz, stereo, signed 16-bit.
inline constexpr uint32_t kAudioOutputRate = 44100;
inline constexpr int kAudioOutputChannels = 2;
