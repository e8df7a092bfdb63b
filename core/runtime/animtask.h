#pragma once
// A task with a due time and a period on a clock: the base of script
// coroutines, window animations and effects.

#include <cstdint>

#include "core/runtime/task.h"

class TClock;

class TAnimTask : public TTask {
 public:
  static constexpr uint32_t kNotScheduled = 0xFFFFFFFFu;

  // A null clock means the framework time. The task is due at once.
  explicit TAnimTask(TClock* clock = nullptr);

  bool ShouldRun(int32_t pass) override;
  bool Run() override;
  // The work of one period; false ends the task.
  virtual bool Tick() = 0;

  uint32_t GetTime() const;
  void Schedule(uint32_t delay, bool repeat, bool fromNow, bool catchUp);
  // Now minus the due time, or -1 when not scheduled.
  int32_t GetElapsed() const;
  void SetDrawPass(bool drawPass) { mDrawPass = drawPass; }
  void Cancel();
  // Keeps the time still to run when moving to another clock.
  void SetClock(TClock* clock);
  TClock* GetClock() const { return mClock; }

  uint32_t GetDueTime() const { return mDueTime; }
  uint32_t GetPeriod() const { return mPeriod; }
  bool IsScheduled() const { return mDueTime != kNotScheduled; }

 private:
  bool mDrawPass = false;
  uint32_t mDueTime = kNotScheduled;
  uint32_t mPeriod = 0;
  bool mRestartFromNow = false;
  bool mCatchUp = false;
  TClock* mClock = nullptr;
};
