// Saved-progress records: any bytes decoded, and what decodes encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/log.h"
#include "game/gameprogress.h"
#include "game/progressstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetLogFolder(nullptr), true);
  (void)ready;
  GameProgress_t progress;
  if (!DecodeLocInfoPass(data, size, progress)) {
    if (!progress.carriedTools.empty() || !progress.locations.empty()) std::abort();
    return 0;
  }
  const std::string again = EncodeLocInfoPass(progress);
  if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0) std::abort();
  return 0;
}
