#pragma once
// The framework's millisecond clock and sleep, replaceable so that every
// timed rule can be tested without waiting.

#include <cstdint>
#include <functional>

// Milliseconds since the first call; wraps like a 32-bit tick counter.
uint32_t GetFrameworkTime();
// A null function restores the monotonic clock.
void SetFrameworkTimeSource(std::function<uint32_t()> source);

void FrameworkSleep(uint32_t ms);
// A null function restores the real sleep.
void SetFrameworkSleep(std::function<void(uint32_t)> sleeper);
