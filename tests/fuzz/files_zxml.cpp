// Compressed XML: any bytes behind a "ZXML" header.
#include <cstdint>
#include <string>

#include "core/files/log.h"
#include "core/files/xmlnode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (SetLogFolder(nullptr), true);
  (void)quiet;
  // The prefix takes every input past the header into the compressed path.
  std::string bytes = "ZXML" + std::string(reinterpret_cast<const char*>(data), size);
  std::string text, error;
  ExpandXml(bytes.data(), bytes.size(), text, error);
  TXmlNode root;
  // The prefixed bytes also go straight to the plain parser.
  root.ParseText(bytes);
  return 0;
}
