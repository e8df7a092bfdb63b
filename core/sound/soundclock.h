// A pausable millisecond clock over a replaceable time source: the play time
// of a stream and the pacing of the refill passes.
#pragma once

#include <cstdint>
#include <functional>

class TSoundClock {
 public:
  using TimeSource = std::function<uint64_t()>;

  // Starts stopped at 0; without a source it reads the monotonic clock.
  explicit TSoundClock(TimeSource source = nullptr);

  uint64_t GetTime() const;  // elapsed ms, frozen while paused
  void Stop();               // back to 0 and paused
  void Start();              // start, or resume a paused clock
  void Pause();
  void Restart() { Stop(); Start(); }
  bool IsRunning() const { return running_; }

 private:
  uint64_t Now() const;

  TimeSource source_;
  uint64_t startedAt_ = 0;
  uint64_t banked_ = 0;
  bool running_ = false;
};
