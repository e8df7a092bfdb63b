#pragma once
// The log line of a failed device call, one form for every caller.

#include "backend/gfxdevice.h"

// "DX Error: ..." with the result code, the calling part and its line.
void LogDxError(GfxResult r, const char* source, int line);
