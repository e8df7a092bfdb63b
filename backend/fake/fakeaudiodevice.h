// An audio device for unit tests: nothing is played; the test moves time by
// rendering output itself, and can make the device or a buffer fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/audio/audiodevice.h"
#include "backend/audio/audiomixer.h"

class FakeAudioBuffer : public AudioBuffer {
 public:
  using AudioBuffer::AudioBuffer;

  bool Lock(uint32_t offset, uint32_t bytes, uint8_t** ptr1, uint32_t* len1, uint8_t** ptr2,
            uint32_t* len2) override;
  bool SetVolume(int32_t hundredthsDb) override;
  bool GetCurrentPosition(uint32_t* play, uint32_t* write) override;
  bool Restore() override;

  void Lose() { MarkLost(); }

  std::vector<int32_t> volumeCalls;  // every SetVolume, in order
  int restoreCalls = 0;
  bool failLock = false;
  bool failPosition = false;
};

class FakeAudioDevice : public AudioDevice {
 public:
  static constexpr uint32_t kPeriodFrames = 441;  // 10 ms

  bool Open() override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  std::string LastError() const override { return failOpen ? "fake device refused" : ""; }
  std::shared_ptr<AudioBuffer> CreateBuffer(const AudioFormat& format, uint32_t sizeBytes) override;

  // Plays ms milliseconds of output and returns it (interleaved stereo).
  std::vector<int16_t> Advance(uint32_t ms);
  std::vector<int16_t> RenderFrames(uint32_t frames);

  // Buffers created so far that are still alive, oldest first.
  std::vector<std::shared_ptr<FakeAudioBuffer>> LiveBuffers() const;

  bool failOpen = false;
  bool failCreateBuffer = false;
  int openCalls = 0;

 private:
  bool open_ = false;
  AudioMixer mixer_{kPeriodFrames};
  std::vector<std::weak_ptr<FakeAudioBuffer>> created_;
};
