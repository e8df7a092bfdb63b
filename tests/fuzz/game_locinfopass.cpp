// Saved-progress records: any bytes decoded; what decodes re-encodes to a
// record that decodes and encodes to itself (texts end at a NUL byte, so the
// first pass may shorten them).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/files/log.h"
#include "game/data/gameprogress.h"
#include "game/data/progressstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetLogFolder(nullptr), true);
  (void)ready;
  GameProgress_t progress;
  if (!DecodeLocInfoPass(data, size, progress)) {
    if (!progress.carriedTools.empty() || !progress.locations.empty()) std::abort();
    return 0;
  }
  const std::string once = EncodeLocInfoPass(progress);
  GameProgress_t second;
  if (!DecodeLocInfoPass(reinterpret_cast<const uint8_t*>(once.data()), once.size(), second)) std::abort();
  if (EncodeLocInfoPass(second) != once) std::abort();
  return 0;
}
