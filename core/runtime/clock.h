#pragma once
// A pausable millisecond clock on top of the framework time. It is created
// paused; its first start resets it to 0.

#include <cstdint>

class TClock {
 public:
  TClock() = default;
  virtual ~TClock() = default;

  uint32_t GetTime() const;
  void Reset(int32_t value);
  void Start();
  // True when the clock was already paused.
  bool Pause();
  void Stop();
  bool IsPaused() const { return mPaused; }

 private:
  uint32_t RunningTime() const;

  uint32_t mStart = 0;
  int32_t mOffset = 0;
  uint32_t mFrozen = 0;
  uint32_t mPausedTotal = 0;
  bool mPaused = true;
  bool mStarted = false;
};
