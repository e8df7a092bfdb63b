/*
 * Writes one log line for a failed device call.
 */
#include "core/graphics/gfxerror.h"

#include "core/files/log.h"

void LogDxError(GfxResult r, const char* source, int line) {
  LogPrintf("DX Error: %s (0x%x), File %s, Line %d", "", static_cast<unsigned>(r), source, line);
}
