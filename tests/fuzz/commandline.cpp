// Any command line parses without reading past its end.
#include <cstdint>
#include <string>

#include "core/runtime/commandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const TCommandLineSwitches s = ParseCommandLine(line);
  (void)s;
  (void)ParseOptions(line);
  return 0;
}
