#pragma once
// Small helpers shared by text layout and drawing.

#include <cstdint>

// Half away from zero, saturated to the int32 range (NaN gives 0).
int32_t RoundHalfAway(float value);
// The code point at text[pos] (length bytes in all) and its byte count. A
// sequence cut short by the end or by a byte that does not continue it gives
// U+FFFD and counts one byte; a byte below 0xC0 stands for itself.
uint32_t DecodeUtf8Bounded(const char* text, int32_t length, int32_t pos, int32_t& count);
