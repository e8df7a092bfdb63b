/*
 * Provides the framework clock and sleep. Each goes through a replaceable function-local static.
 * An empty function falls back to the platform's time or the POSIX clock, and to the POSIX sleep.
 */
#include "core/runtime/timesource.h"

#include "backend/posix/clock.h"
#include "core/runtime/platform.h"

namespace {

std::function<uint32_t()>& TimeSource() {
  static std::function<uint32_t()> source;
  return source;
}

std::function<void(uint32_t)>& Sleeper() {
  static std::function<void(uint32_t)> sleeper;
  return sleeper;
}

// The platform's clock once it exists, else the process clock.
uint32_t DefaultTime() {
  // Checked on every call, so the clock switches over as soon as the platform is set or cleared.
  if (TPlatform* platform = TPlatform::Get()) return platform->GetTime();
  return posixclock::NowMs();
}

}  // namespace

uint32_t GetFrameworkTime() {
  auto& source = TimeSource();
  // An installed source wins even while a platform exists.
  return source ? source() : DefaultTime();
}

void SetFrameworkTimeSource(std::function<uint32_t()> source) { TimeSource() = std::move(source); }

void FrameworkSleep(uint32_t ms) {
  auto& sleeper = Sleeper();
  if (sleeper) {
    sleeper(ms);
    return;
  }
  posixclock::SleepMs(ms);
}

void SetFrameworkSleep(std::function<void(uint32_t)> sleeper) { Sleeper() = std::move(sleeper); }
