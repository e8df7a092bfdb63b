#pragma once
// The one monotonic millisecond clock of the process. It wraps at 2^32 like
// the clock the framework was designed for. Tests replace the source.

#include <cstdint>
#include <functional>

namespace posixclock {

uint32_t NowMs();
// Replaces the source; an empty function restores the real clock.
void SetSource(std::function<uint32_t()> source);
// Waits about ms milliseconds (through the replaceable sleeper).
void SleepMs(uint32_t ms);
void SetSleeper(std::function<void(uint32_t)> sleeper);

}  // namespace posixclock
