/*
 * Keeps one sound's PCM in two equal byte arrays: writers fill staging_ between Lock and Unlock,
 * Unlock copies the written ranges into ring_ under mutex_, and MixInto reads ring_ on the audio
 * thread. The play cursor position_ is a 32.32 frame count that MixInto moves by step_ per output
 * frame, where step_ is the source rate over 44100. GetCurrentPosition turns that cursor into
 * bytes and adds guardBytes_ to get the write cursor. Play, Stop, SetVolume, Restore and MarkLost
 * only change flags and the gain under the same lock, and MixInto reads them on its next call.
 */
#include "backend/audio/audiobuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// size_ is rounded down to whole frames: 1001 bytes of 16-bit stereo (BlockAlign 4) give size_
// 1000 and frames_ 250. The max with 1 keeps a zero BlockAlign from dividing by zero.
AudioBuffer::AudioBuffer(const AudioFormat& format, uint32_t sizeBytes, uint32_t guardOutputFrames)
    : format_(format),
      size_(sizeBytes - sizeBytes % std::max<uint32_t>(format.BlockAlign(), 1)),
      frames_(size_ / std::max<uint32_t>(format.BlockAlign(), 1)),
      guardBytes_([&] {
        const uint64_t align = std::max<uint32_t>(format.BlockAlign(), 1);
        // The guard converts output frames to source frames, rounded up: 441 output frames at
        // 22050 Hz give (9724050 + 44099) / 44100 = 221 source frames, which is 884 bytes in
        // stereo.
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
  // Only the whole-frame part of the cursor counts, so the byte offset is always at the start of a
  // frame.
  const uint32_t p = static_cast<uint32_t>(position_ >> 32) * format_.BlockAlign();
  if (play) *play = p;
  // While playing, the write cursor is the play cursor plus the guard, wrapped: size 1000, play
  // 800 and guard 500 give 300. When stopped, both cursors are equal.
  if (write) *write = playing_ && size_ > 0 ? (p + guardBytes_) % size_ : p;
  return true;
}

bool AudioBuffer::SetCurrentPosition(uint32_t play) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (play >= size_) return false;
  // The offset is rounded down to its frame and the fractional part of the cursor is cleared. A
  // zero-size buffer rejects every offset at the check above.
  position_ = static_cast<uint64_t>(play / format_.BlockAlign()) << 32;
  return true;
}

bool AudioBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** ptr1, uint32_t* len1,
                       uint8_t** ptr2, uint32_t* len2) {
  // A request as large as the whole ring is allowed; anything larger, empty or starting past the
  // end is refused.
  if (!ptr1 || !len1 || bytes == 0 || offset >= size_ || bytes > size_) return false;
  // The region is split at the ring's end: size 1000, offset 900 and 300 bytes give 100 bytes at
  // 900 and 200 bytes at 0. The pointers go into staging_, so no lock is needed while writing.
  const uint32_t first = std::min(bytes, size_ - offset);
  *ptr1 = staging_.data() + offset;
  *len1 = first;
  if (ptr2) *ptr2 = bytes > first ? staging_.data() : nullptr;
  // len2 is set to 0 when the region does not wrap.
  if (len2) *len2 = bytes - first;
  return true;
}

bool AudioBuffer::Unlock(uint8_t* ptr1, uint32_t len1, uint8_t* ptr2, uint32_t len2) {
  const uint8_t* base = staging_.data();
  // A null or empty part passes. Any other part must lie wholly inside staging_, or nothing at all
  // is copied.
  auto inside = [&](const uint8_t* p, uint32_t len) {
    if (!p || len == 0) return true;
    if (p < base || p >= base + size_) return false;
    return static_cast<uint64_t>(p - base) + len <= size_;
  };
  if (!inside(ptr1, len1) || !inside(ptr2, len2)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Each part is copied to the same offset in ring_ while the mixer is locked out, so MixInto
  // never reads a half-copied range.
  if (ptr1 && len1) std::memcpy(ring_.data() + (ptr1 - base), ptr1, len1);
  if (ptr2 && len2) std::memcpy(ring_.data() + (ptr2 - base), ptr2, len2);
  return true;
}

bool AudioBuffer::Play(bool looping) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A lost or empty buffer will not play. The cursor is kept, so Play resumes where Stop left it.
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
  // 10^(mB/2000): -2000 gives 0.1 and -600 gives about 0.501. Levels at or below -10000 give
  // exactly 0, which sends MixInto down its silent path.
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

bool AudioBuffer::SetVolume(int32_t hundredthsDb) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Values are clamped to the range [-10000, 0], so GetVolume reports the clamped value rather
  // than the one that was asked for.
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
  // Clears the lost flag only; it does not restart play or refill the ring.
  lost_ = false;
  return true;
}

void AudioBuffer::MarkLost() {
  std::lock_guard<std::mutex> lock(mutex_);
  lost_ = true;
  // A lost buffer also stops, and Play refuses it until Restore is called.
  playing_ = false;
}

namespace {

// Little-endian signed 16-bit sample i of a ring.
inline float Sample(const uint8_t* ring, size_t i) {
  const auto lo = static_cast<uint16_t>(ring[2 * i]);
  const auto hi = static_cast<uint16_t>(ring[2 * i + 1]);
  // The two bytes are joined and then reinterpreted as signed, so the bytes 0xFF 0xFF read as -1.
  return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8))));
}

// 2^-32 turns the low 32 bits of a cursor into a fraction in [0, 1).
constexpr float kFraction = 1.0f / 4294967296.0f;

// n output frames by linear interpolation from position; returns the new position.
template <int Channels>
uint64_t MixRun(const uint8_t* ring, uint64_t position, uint64_t step, uint32_t n, float gain,
                float* out) {
  // Each output frame blends frame f and frame f+1 by the fraction t and adds the result to out,
  // so buffers sum. The caller must keep f+1 inside the ring for every step.
  for (uint32_t i = 0; i < n; ++i) {
    const size_t f = static_cast<size_t>(position >> 32);
    const float t = static_cast<float>(position & 0xFFFFFFFFu) * kFraction;
    if constexpr (Channels == 2) {
      // In stereo, frame f's left sample is at index 2f and its right at 2f+1; the next frame's
      // samples are at 2f+2 and 2f+3.
      const float l0 = Sample(ring, 2 * f), l1 = Sample(ring, 2 * f + 2);
      const float r0 = Sample(ring, 2 * f + 1), r1 = Sample(ring, 2 * f + 3);
      out[2 * i] += (l0 + (l1 - l0) * t) * gain;
      out[2 * i + 1] += (r0 + (r1 - r0) * t) * gain;
    } else {
      const float a = Sample(ring, f), b = Sample(ring, f + 1);
      const float v = (a + (b - a) * t) * gain;
      out[2 * i] += v;
      out[2 * i + 1] += v;
    }
    position += step;
  }
  return position;
}

// n frames at the output rate: a plain scaled copy.
template <int Channels>
void MixRunSameRate(const uint8_t* ring, size_t f0, uint32_t n, float gain, float* out) {
  // The cursor is whole and step_ is one frame here, so t would always be 0; a scaled copy gives
  // the same result without interpolating.
  for (uint32_t i = 0; i < n; ++i) {
    if constexpr (Channels == 2) {
      out[2 * i] += Sample(ring, 2 * (f0 + i)) * gain;
      out[2 * i + 1] += Sample(ring, 2 * (f0 + i) + 1) * gain;
    } else {
      const float v = Sample(ring, f0 + i) * gain;
      out[2 * i] += v;
      out[2 * i + 1] += v;
    }
  }
}

// One frame whose following frame is given explicitly. It is used for the last frame, where f+1
// would be past the end of the ring.
void MixFrame(const uint8_t* ring, bool stereo, uint64_t position, uint32_t f, uint32_t next,
              float gain, float* out) {
  const float t = static_cast<float>(position & 0xFFFFFFFFu) * kFraction;
  for (int ch = 0; ch < 2; ++ch) {
    // Mono reads channel 0 for both outputs.
    const size_t c = stereo ? static_cast<size_t>(ch) : 0;
    const size_t width = stereo ? 2 : 1;
    const float a = Sample(ring, f * width + c), b = Sample(ring, next * width + c);
    out[ch] += (a + (b - a) * t) * gain;
  }
}

}  // namespace

void AudioBuffer::MixInto(float* acc, uint32_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!playing_ || frames_ == 0) return;
  const uint64_t end = static_cast<uint64_t>(frames_) << 32;
  if (gain_ <= 0.0f) {
    // Silent: only the cursor moves.
    const uint64_t advance = step_ * frames;
    if (position_ + advance < end) {
      position_ += advance;
    } else if (looping_) {
      // A looping buffer wraps and keeps any fraction; a one-shot that reaches the end stops at 0,
      // as the loud path does.
      position_ = (position_ + advance) % end;
    } else {
      position_ = 0;
      playing_ = false;
    }
    return;
  }
  const uint8_t* ring = ring_.data();
  const bool stereo = format_.channels == 2;
  const float gain = gain_;
  // safeEnd is the start of the last frame. Below it, frame f+1 always exists. frames_ is at least
  // 1 here because of the check at the top.
  const uint64_t safeEnd = static_cast<uint64_t>(frames_ - 1) << 32;
  uint32_t i = 0;
  while (i < frames) {
    if (position_ < safeEnd) {
      // A run in which the next frame is always inside the ring.
      const uint64_t steps = (safeEnd - position_ + step_ - 1) / step_;
      const auto n = static_cast<uint32_t>(std::min<uint64_t>(steps, frames - i));
      float* out = acc + 2 * static_cast<size_t>(i);
      // The plain copy is used only at the output rate with a whole cursor, which gives the same
      // samples as interpolating with t = 0.
      if (step_ == (uint64_t{1} << 32) && (position_ & 0xFFFFFFFFu) == 0) {
        const size_t f0 = static_cast<size_t>(position_ >> 32);
        if (stereo) {
          MixRunSameRate<2>(ring, f0, n, gain, out);
        } else {
          MixRunSameRate<1>(ring, f0, n, gain, out);
        }
        position_ += static_cast<uint64_t>(n) << 32;
      } else if (stereo) {
        position_ = MixRun<2>(ring, position_, step_, n, gain, out);
      } else {
        position_ = MixRun<1>(ring, position_, step_, n, gain, out);
      }
      i += n;
      continue;
    }
    // The last frame: it blends into the start of a loop, or is held.
    const uint32_t next = looping_ ? 0 : frames_ - 1;
    MixFrame(ring, stereo, position_, frames_ - 1, next, gain, acc + 2 * static_cast<size_t>(i));
    ++i;
    position_ += step_;
    if (position_ >= end) {
      if (looping_) {
        // A step larger than one frame can overshoot the end, so the wrap is taken modulo the
        // length rather than set to 0.
        position_ %= end;
      } else {
        // A finished one-shot rests at the start with both cursors at 0.
        position_ = 0;
        playing_ = false;
        // The rest of acc is left as it was, so this buffer adds silence for the remainder of the
        // period.
        return;
      }
    }
  }
}
