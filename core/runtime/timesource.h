#pragma once
// The framework's millisecond clock and sleep, replaceable so that every
// timed rule can be tested without waiting.

#include <cstdint>
#include <functional>

// The platform's time (TPlatform::GetTime) while the platform exists, else
// the process clock; wraps like a 32-bit tick counter.
uint32_t GetFrameworkTime();
// A null function restores the platform's clock.
void SetFrameworkTimeSource(std::function<uint32_t()> source);

void FrameworkSleep(uint32_t ms);
// A null function restores the real sleep.
void SetFrameworkSleep(std::function<void(uint32_t)> sleeper);
