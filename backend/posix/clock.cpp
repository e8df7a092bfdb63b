/*
 * Reads a monotonic millisecond clock and sleeps, each through a hook a test can replace. One
 * mutex guards both hooks; each call copies its hook out under the lock and runs it unlocked, so a
 * hook may itself call the setters without deadlock.
 */
#include "backend/posix/clock.h"

#include <time.h>

#include <mutex>

namespace posixclock {
namespace {

struct TClockHooks {
  std::mutex lock;
  std::function<uint32_t()> source;
  std::function<void(uint32_t)> sleeper;
};

TClockHooks& Hooks() {
  // A function-local static is built on first use, so callers running during other files' static
  // initialisation still find it.
  static TClockHooks hooks;
  return hooks;
}

uint32_t RealNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  // Cut to 32 bits, so the count wraps about every 49.7 days.
  return static_cast<uint32_t>(ms);
}

void RealSleep(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // When a signal interrupts nanosleep, it writes the time left into ts, so each retry sleeps only
  // the remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace

uint32_t NowMs() {
  std::function<uint32_t()> source;
  {
    std::lock_guard<std::mutex> guard(Hooks().lock);
    source = Hooks().source;
  }
  return source ? source() : RealNow();
}

void SetSource(std::function<uint32_t()> source) {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  Hooks().source = std::move(source);
}

void SleepMs(uint32_t ms) {
  std::function<void(uint32_t)> sleeper;
  {
    std::lock_guard<std::mutex> guard(Hooks().lock);
    sleeper = Hooks().sleeper;
  }
  if (sleeper) {
    sleeper(ms);
  } else {
    RealSleep(ms);
  }
}

void SetSleeper(std::function<void(uint32_t)> sleeper) {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  Hooks().sleeper = std::move(sleeper);
}

}  // namespace posixclock
