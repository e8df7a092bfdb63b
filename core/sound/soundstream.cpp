/*
 * Implements one streaming sound. Create registers the stream with its manager. CreateBuffer sizes
 * a device ring buffer and fills its first half, and Refill, run on repeated passes, writes
 * spooler data into whichever half the cursors show to be idle. Play, Pause and SetSuspended start
 * and stop both the device buffer and a clock, and the clock alone times a stream that has no
 * buffer. Buffer work runs under TSoundLock, whose mutex is re-entrant, so Pause can call Play and
 * Play can call SetVolume while holding it.
 */
#include "core/sound/soundstream.h"

#include <algorithm>
#include <cmath>

#include "backend/audio/audiodevice.h"
#include "core/sound/soundinstance.h"
#include "core/sound/soundmanager.h"
#include "core/sound/streamnotify.h"
#include "core/sound/streamspooler.h"

namespace {

constexpr const char* kReportSource = ".\\soundstream";

void Report(int line) { ReportSoundDeviceError(kSoundDeviceFailure, kReportSource, line); }

}  // namespace

std::shared_ptr<TSoundStream> TSoundStream::Create(TSoundManager* manager,
                                                   std::unique_ptr<TStreamSpooler> spooler,
                                                   bool loop, int32_t group,
                                                   std::weak_ptr<TStreamNotify> notify) {
  // The stream is complete before AddStream receives its first shared reference, so the manager
  // never sees a half-built stream.
  std::shared_ptr<TSoundStream> stream(
      new TSoundStream(manager, std::move(spooler), loop, group, std::move(notify)));
  if (manager) manager->AddStream(stream);
  return stream;
}

TSoundStream::TSoundStream(TSoundManager* manager, std::unique_ptr<TStreamSpooler> spooler,
                           bool loop, int32_t group, std::weak_ptr<TStreamNotify> notify)
    : manager_(manager),
      spooler_(std::move(spooler)),
      notify_(std::move(notify)),
      group_(group),
      loop_(loop) {}

TSoundStream::~TSoundStream() {
  // Order on destruction: the spooler is released, then the notify target and the instance are
  // told (each only if still alive), and the device buffer is stopped last.
  spooler_.reset();
  if (auto notify = notify_.lock()) notify->OnStreamFinished(this);
  if (auto instance = instance_.lock()) instance->ClearStream(this);
  if (buffer_ && !buffer_->Stop()) Report(83);
  buffer_.reset();
}

bool TSoundStream::CreateBuffer(uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                                float seconds) {
  // Without an initialised manager and a device no buffer is made, and Refill then ends the stream
  // by its clock.
  if (!manager_ || !manager_->IsInitialized() || !manager_->GetDevice()) return false;
  TSoundLock lock;
  AudioFormat format;
  format.sampleRate = sampleRate;
  format.channels = channels;
  format.bitsPerSample = bitsPerSample;
  // For example, if BlockAlign is 4 (stereo, 16-bit), 44100 Hz gives 176400 bytes per second.
  const uint64_t bytesPerSecond = static_cast<uint64_t>(format.BlockAlign()) * sampleRate;
  if (bytesPerSecond == 0 || !(seconds > 0)) {
    Report(233);
    return false;
  }
  // The size is rounded to the nearest byte and clamped to 4..0x0FFFFFFF, then rounded up to a
  // multiple of 8 so each half is a multiple of 4. For example, 176400 * 2.0 s = 352800, which is
  // already a multiple of 8.
  double size = std::floor(static_cast<double>(bytesPerSecond) * seconds + 0.5);
  size = std::clamp(size, 4.0, static_cast<double>(0x0FFFFFFF));
  auto bytes = static_cast<uint32_t>(size);
  // This cap is needed because rounding 0x0FFFFFFF up would reach 0x10000000.
  bytes = std::min<uint32_t>((bytes + 7u) & ~7u, 0x0FFFFFF8u);
  buffer_ = manager_->GetDevice()->CreateBuffer(format, bytes);
  if (!buffer_) {
    Report(233);
    return false;
  }
  bufferSize_ = bytes;
  // The ring's true length in seconds, for example 352800 / 176400 = 2.0.
  bufferLength_ = static_cast<float>(static_cast<double>(bytes) / bytesPerSecond);
  // Counts the bytes still to play once the spooler has run dry. It starts at one full ring.
  remaining_ = bytes;
  endReached_ = false;
  Refill(true);
  return true;
}

bool TSoundStream::Refill(bool initial) {
  TSoundLock lock;
  const uint32_t half = bufferSize_ / 2;
  if (!buffer_) {
    if (spooler_ && spooler_->GetDuration() < clock_.GetTime() / 1000.0) return false;
    return true;
  }
  uint32_t play = 0, write = 0;
  if (!buffer_->GetCurrentPosition(&play, &write)) {
    // Without cursors no half is known to be idle: wait for the next pass.
    Report(346);
    return true;
  }
  uint32_t offset = 0;
  int32_t number = 0;
  // Half 1 is [0, half) and half 2 is [half, size). A write cursor in half 1 means half 2 is idle,
  // and a play cursor past the middle means half 1 is idle. Otherwise nothing is written. For
  // example, with half 176400 and write 1000, the method fills at offset 176400.
  if (initial) {
    offset = 0;
    number = 1;
  } else if (write < half) {
    offset = half;
    number = 2;
  } else if (play > half) {
    offset = 0;
    number = 1;
  } else {
    return true;
  }
  // Each half is filled once per lap, so choosing the same half again writes nothing. A play-once
  // stream reports its end here once play has caught up with write.
  if (number == lastHalf_) {
    return !(playOnce_ && play >= write);
  }
  lastHalf_ = number;
  // After the data ends, each newly idle half counts as half a ring played. For example, 352800
  // drops to 176400 and then to 0, which stops the buffer and returns false.
  if (endReached_) {
    remaining_ -= half;
    if (remaining_ <= 0) {
      if (!buffer_->Stop()) Report(392);
      spooler_.reset();
      return false;
    }
  }
  uint8_t *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // Lock may return two regions, but only the first (p1, n1) is filled.
  if (!buffer_->Lock(offset, half, &p1, &n1, &p2, &n2)) {
    Report(409);
    return false;
  }
  uint32_t written = 0;
  const bool more = spooler_ ? spooler_->FillBuffer(n1, p1, &written, loop_) : false;
  if (!spooler_) std::fill(p1, p1 + n1, uint8_t{0});
  endReached_ = !more;
  if (!buffer_->Unlock(p1, n1, p2, n2)) Report(439);
  return true;
}

void TSoundStream::Play(bool playOnce) {
  TSoundLock lock;
  if (playOnce) playOnce_ = true;
  if (buffer_) {
    // The group volume is reapplied on every start, so group changes made while stopped take
    // effect.
    SetVolume(manager_ ? manager_->GetGroupVolume(group_) : 1.0f);
    if (manager_ && !manager_->IsActive()) {
      // Started while the application is in the background: it starts on activation.
      paused_ = true;
      suspended_ = true;
    } else if (!buffer_->Play(!playOnce_)) {
      Report(playOnce_ ? 559 : 561);
    }
  }
  // The clock restarts from zero on every call, including a resume through Pause.
  clock_.Stop();
  clock_.Start();
}

void TSoundStream::Pause(bool pause) {
  TSoundLock lock;
  // Without a buffer only the clock is paused or resumed.
  if (!buffer_) {
    if (pause) clock_.Pause();
    else clock_.Start();
    return;
  }
  if (pause) {
    paused_ = true;
    if (!buffer_->Stop()) Report(477);
    // Clearing suspended_ here lets SetSuspended mark the pause as its own afterwards.
    suspended_ = false;
    clock_.Pause();
  } else {
    paused_ = false;
    Play(playOnce_);
    clock_.Start();
  }
}

void TSoundStream::SetSuspended(bool suspend) {
  TSoundLock lock;
  if (suspend) {
    // Only a stream that is not already paused is suspended, and resuming undoes only a
    // suspension. A stream the caller paused stays paused across both.
    if (!paused_) {
      Pause(true);
      suspended_ = true;
    }
  } else if (suspended_) {
    Pause(false);
    suspended_ = false;
  }
}

int32_t TSoundStream::VolumeToHundredthsDb(float volume) {
  // Zero gives -10000. Otherwise the result is linear from -5000 up to 0 at 1; for example, 0.5
  // gives -2500. A negative volume clamps to 0 but gives -5000.
  if (volume == 0.0f) return -10000;
  const float v = std::clamp(volume, 0.0f, 1.0f);
  return static_cast<int32_t>(-(1.0f - v) * 5000.0f);
}

void TSoundStream::SetVolume(float volume) {
  TSoundLock lock;
  if (std::isnan(volume)) volume = 0.0f;
  deviceVolume_ = VolumeToHundredthsDb(volume);
  if (!buffer_) return;
  uint32_t status = 0;
  // A lost buffer is restored before its volume is set. A failed status query is reported, but the
  // volume is still applied.
  if (!buffer_->GetStatus(&status)) {
    Report(639);
  } else if (status == AudioBuffer::kStatusLost && !buffer_->Restore()) {
    Report(643);
  }
  if (!buffer_->SetVolume(deviceVolume_)) Report(645);
}

void TSoundStream::Stop() {
  TSoundLock lock;
  // This flag keeps a second Stop from removing the stream from the manager twice.
  if (stopped_) return;
  stopped_ = true;
  // The manager drops its references now; keep this stream alive to the end
  // of the call. It dies with its caller's last reference.
  std::shared_ptr<TSoundStream> self = weak_from_this().lock();
  if (buffer_ && !buffer_->Stop()) Report(591);
  if (manager_) manager_->RemoveStream(this);
}

void TSoundStream::SetInstance(std::weak_ptr<TSoundInstance> instance) {
  instance_ = std::move(instance);
}

std::shared_ptr<TSoundInstance> TSoundStream::GetInstance() const { return instance_.lock(); }

std::shared_ptr<TStreamNotify> TSoundStream::GetNotifyTarget() const { return notify_.lock(); }
