/*
 * Provides a replaceable millisecond clock and sleep. Each replacement is kept in a function-local
 * static; while it is empty, the steady clock or a real thread sleep is used instead.
 */
#include "core/platform/timesource.h"

#include <chrono>
#include <thread>

namespace {

std::function<uint32_t()>& TimeSource() {
  static std::function<uint32_t()> source;
  return source;
}

std::function<void(uint32_t)>& Sleeper() {
  static std::function<void(uint32_t)> sleeper;
  return sleeper;
}

uint32_t MonotonicMs() {
  // Fixed on the first call of MonotonicMs, so that call returns 0. The cast to 32 bits wraps
  // about every 49.7 days of milliseconds.
  static const auto start = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

uint32_t GetFrameworkTime() {
  auto& source = TimeSource();
  // An installed source fully replaces the steady clock.
  return source ? source() : MonotonicMs();
}

void SetFrameworkTimeSource(std::function<uint32_t()> source) { TimeSource() = std::move(source); }

void FrameworkSleep(uint32_t ms) {
  auto& sleeper = Sleeper();
  if (sleeper) {
    // An installed sleeper returns at once if it likes, which lets tests skip waiting.
    sleeper(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetFrameworkSleep(std::function<void(uint32_t)> sleeper) { Sleeper() = std::move(sleeper); }
