/*
 * Banks elapsed time in banked_ across pauses and, while running, adds the live span since the
 * last Start, so GetTime freezes on Pause and Stop resets it to 0.
 */
#include "core/sound/soundclock.h"

#include "core/sound/soundservices.h"

TSoundClock::TSoundClock(TimeSource source) : source_(std::move(source)) {}

uint64_t TSoundClock::Now() const { return source_ ? source_() : SoundNowMs(); }

uint64_t TSoundClock::GetTime() const {
  if (!running_) return banked_;
  const uint64_t now = Now();
  // A source that steps backwards adds nothing rather than wrapping the unsigned difference.
  return banked_ + (now > startedAt_ ? now - startedAt_ : 0);
}

void TSoundClock::Stop() {
  running_ = false;
  banked_ = 0;
}

void TSoundClock::Start() {
  if (running_) return;
  startedAt_ = Now();
  running_ = true;
}

void TSoundClock::Pause() {
  if (!running_) return;
  banked_ = GetTime();
  running_ = false;
}
