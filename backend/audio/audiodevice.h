// The audio output: opened once at 44100 Hz stereo 16-bit, it creates the
// buffers that its mixer plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backend/audio/audiobuffer.h"

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // False when there is no usable output; the device then creates no buffers.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Why the last Open failed, for the caller's log.
  virtual std::string LastError() const = 0;
  // A ring of sizeBytes in the given format, or null on failure.
  virtual std::shared_ptr<AudioBuffer> CreateBuffer(const AudioFormat& format,
                                                    uint32_t sizeBytes) = 0;
};

// The SDL audio output (backend/sdl).
std::unique_ptr<AudioDevice> CreateSdlAudioDevice();
