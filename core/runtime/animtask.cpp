/*
 * Runs a task on a due time plus a period, read from a TClock or from the framework time.
 * ShouldRun decides each pass, and Run advances the due time before calling Tick. A stall longer
 * than a second drops the missed ticks, while shorter gaps can be made up in one run when catch-up
 * is on. Schedule sets the timing rules, and SetClock moves a task between clocks without changing
 * how late or early it is.
 */
#include "core/runtime/animtask.h"

#include "core/runtime/clock.h"
#include "core/runtime/timesource.h"

namespace {

// The longest stall that is made up for by extra ticks.
constexpr int32_t kMaxCatchUp = 1000;
// Catch-up ticks in one run are bounded so that a zero period cannot spin.
constexpr int kMaxTicksPerRun = 1000;

}  // namespace

TAnimTask::TAnimTask(TClock* clock) : mClock(clock) { mDueTime = GetTime(); }

uint32_t TAnimTask::GetTime() const { return mClock ? mClock->GetTime() : GetFrameworkTime(); }

bool TAnimTask::ShouldRun(int32_t pass) {
  // Pass 1 is the draw pass, which ignores the due time.
  if (pass == 1) return mDrawPass;
  // Comparing the signed difference survives wraparound: due 0xFFFFFFF0 and now 0x10 give +0x20,
  // so the task is due.
  return IsScheduled() && static_cast<int32_t>(GetTime() - mDueTime) >= 0;
}

bool TAnimTask::Run() {
  uint32_t now = GetTime();
  // After a stall of more than kMaxCatchUp ms, the missed ticks are dropped and the schedule
  // starts again from now.
  if (static_cast<int32_t>(now - mDueTime) > kMaxCatchUp) mDueTime = now;
  bool result;
  int ticks = 0;
  do {
    // fromNow keeps each tick a full period after this run; otherwise the phase is kept. Example:
    // period 100, due 1000, now 1250 with catch-up on gives ticks with due times 1100, 1200 and
    // 1300, then the loop stops.
    mDueTime = mRestartFromNow ? now + mPeriod : mDueTime + mPeriod;
    result = Tick();
    ++ticks;
  } while (result && mCatchUp && mDueTime < now && mPeriod != 0 && ticks < kMaxTicksPerRun);
  return result;
}

void TAnimTask::Schedule(uint32_t delay, bool repeat, bool fromNow, bool catchUp) {
  mRestartFromNow = fromNow;
  mCatchUp = catchUp;
  // Rescheduling a task that is already scheduled, without fromNow, counts the delay from its
  // current due time and so keeps its phase.
  uint32_t base = (fromNow || !IsScheduled()) ? GetTime() : mDueTime;
  mDueTime = base + delay;
  // A period of 0 marks a one-shot task, and the run loop never repeats it.
  mPeriod = repeat ? delay : 0;
}

int32_t TAnimTask::GetElapsed() const {
  if (!IsScheduled()) return -1;
  return static_cast<int32_t>(GetTime() - mDueTime);
}

void TAnimTask::Cancel() {
  mDueTime = kNotScheduled;
  mDrawPass = false;
}

void TAnimTask::SetClock(TClock* clock) {
  if (IsScheduled()) {
    int32_t elapsed = GetElapsed();
    mClock = clock;
    // The time already elapsed (or still to wait, if negative) is carried onto the new clock's
    // time.
    mDueTime = GetTime() - static_cast<uint32_t>(elapsed);
  } else {
    mClock = clock;
  }
}
