// One sound buffer of the mixer: a ring of PCM in its own format with a play
// cursor, a write cursor a little ahead of it, one-shot or looping play and a
// volume in hundredths of a decibel.
//
// The mixer reads the ring on the audio thread; writers fill a staging copy
// between Lock and Unlock, and Unlock commits it under the buffer's own lock,
// so the two never touch the same bytes at the same time.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "backend/audio/audioformat.h"

class AudioBuffer {
 public:
  // Status bits, as the sound system reads them.
  static constexpr uint32_t kStatusPlaying = 1;
  static constexpr uint32_t kStatusLost = 2;
  static constexpr uint32_t kStatusLooping = 4;

  static constexpr int32_t kVolumeSilent = -10000;  // hundredths of a dB

  // sizeBytes must be a whole number of frames; the ring starts silent.
  AudioBuffer(const AudioFormat& format, uint32_t sizeBytes, uint32_t guardOutputFrames);
  virtual ~AudioBuffer() = default;
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  const AudioFormat& Format() const { return format_; }
  uint32_t Size() const { return size_; }

  // Byte offsets; the write cursor runs one mixer period ahead while playing.
  virtual bool GetCurrentPosition(uint32_t* play, uint32_t* write);
  virtual bool SetCurrentPosition(uint32_t play);

  // Region [offset, offset + bytes) of the ring, split in two at its end.
  // The pointers stay valid until Unlock, which commits what was written.
  virtual bool Lock(uint32_t offset, uint32_t bytes, uint8_t** ptr1, uint32_t* len1,
                    uint8_t** ptr2, uint32_t* len2);
  virtual bool Unlock(uint8_t* ptr1, uint32_t len1, uint8_t* ptr2, uint32_t len2);

  virtual bool Play(bool looping);
  // Stops and keeps the position: a later Play continues from it.
  virtual bool Stop();
  virtual bool SetVolume(int32_t hundredthsDb);
  virtual int32_t GetVolume() const;
  virtual bool GetStatus(uint32_t* status);
  virtual bool Restore();

  // Mixes frames output frames (44100 Hz stereo) of this buffer into acc.
  // Called by the mixer on the audio thread.
  void MixInto(float* acc, uint32_t frames);

  // Gain for a volume: 10^(mB/2000), exactly 0 at -10000 and below.
  static float GainFor(int32_t hundredthsDb);

 protected:
  void MarkLost();  // for fakes that test the restore path

 private:
  const AudioFormat format_;
  const uint32_t size_;
  const uint32_t frames_;
  const uint32_t guardBytes_;
  mutable std::mutex mutex_;
  std::vector<uint8_t> ring_;     // read by the mixer, guarded by mutex_
  std::vector<uint8_t> staging_;  // written by the owner between Lock and Unlock
  uint64_t position_ = 0;         // in frames, 32.32 fixed point
  uint64_t step_ = 0;             // source frames per output frame, 32.32
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
  int32_t volume_ = 0;
  float gain_ = 1.0f;
};
