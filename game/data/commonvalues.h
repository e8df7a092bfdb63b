#pragma once
// The values of the "Common" element of the game's main data table, as the
// shared windows and sounds read them. The data tables install the reader at
// start-up; without one every value is its default.

#include <cstdint>
#include <functional>

using TCommonFloatReader = std::function<float(const char* key, float defaultValue)>;

void SetCommonFloatReader(TCommonFloatReader reader);
float GetCommonFloat(const char* key, float defaultValue);
// "animrate": the period of the game windows' animation in milliseconds
// (16 by default). A value that is no usable period is logged and 16 used.
int32_t GetCommonFrameStepMs();
