// Any bytes as an Ogg Vorbis file: opening and decoding must end, stay in
// bounds and never loop on damaged data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/files/log.h"
#include "core/sound/memdatasource.h"
#include "core/sound/oggdatasource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (SetLogFolder(nullptr), true);  // failures are expected here
  (void)quiet;
  auto source = std::make_shared<TOggDataSource>();
  if (!source->OpenMemory(std::vector<uint8_t>(data, data + size))) return 0;
  std::vector<uint8_t> out(1 << 16);
  // Sequential reads, then reads at offsets taken from the input.
  uint32_t at = 0;
  for (int i = 0; i < 32; ++i) {
    const uint32_t got = source->Read(out.data(), at, static_cast<uint32_t>(out.size()));
    if (got > out.size()) __builtin_trap();
    at += got;
    if (got < out.size()) break;
  }
  for (size_t i = 0; i + 4 <= size && i < 64; i += 16) {
    const uint32_t offset = (uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16) & ~3u;
    source->Read(out.data(), offset, 4096);
  }
  if (source->GetDataSize() <= (1 << 20)) {
    TMemDataSource memory(source);
    if (memory.GetDataSize() > source->GetDataSize()) __builtin_trap();
    memory.Read(out.data(), 0, static_cast<uint32_t>(out.size()));
  }
  return 0;
}
