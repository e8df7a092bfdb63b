// The XML reader, and writing back what it read.
#include <cstdint>
#include <string>

#include "core/files/log.h"
#include "core/files/xmlnode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (SetLogFolder(nullptr), true);
  (void)quiet;
  TXmlNode root;
  root.ParseText(reinterpret_cast<const char*>(data), size);
  TSharedString text = root.ToString();
  TXmlNode again;
  again.ParseText(text.CStr(), static_cast<size_t>(text.Length()));
  return 0;
}
