/*
 * Builds a pausable clock on the framework time. Its running time is counted from a start mark
 * plus an offset, minus all time spent paused; while paused it reads a frozen value.
 */
#include "core/runtime/clock.h"

#include "core/runtime/timesource.h"

uint32_t TClock::RunningTime() const {
  // Unsigned arithmetic keeps the result right across a wrap of the framework time.
  return static_cast<uint32_t>(mOffset) + GetFrameworkTime() - mPausedTotal - mStart;
}

uint32_t TClock::GetTime() const { return mPaused ? mFrozen : RunningTime(); }

void TClock::Reset(int32_t value) {
  mStart = GetFrameworkTime();
  mOffset = value;
  mFrozen = static_cast<uint32_t>(value);
  mPausedTotal = 0;
}

void TClock::Start() {
  if (!mPaused) return;
  mPaused = false;
  if (!mStarted) {
    Reset(0);
    mStarted = true;
    return;
  }
  // Carry on from where the clock stopped.
  mPausedTotal += RunningTime() - mFrozen;
}

bool TClock::Pause() {
  if (mPaused) return true;
  mFrozen = GetTime();
  mPaused = true;
  return false;
}

void TClock::Stop() {
  // mStarted stays set, so the next Start resumes from 0 instead of resetting again.
  Reset(0);
  mPaused = true;
}
