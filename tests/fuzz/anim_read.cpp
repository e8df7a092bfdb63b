// Animation files: any bytes as the binary form and as the XML form; a read
// that succeeds must leave frames that describe themselves consistently.
#include <cstdint>
#include <cstdlib>

#include "core/files/log.h"
#include "core/files/xmlnode.h"
#include "core/graphics/animationdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (SetLogFolder(nullptr), true);
  (void)quiet;
  TAnimationData binary;
  binary.fileName = "fuzz.anm";
  if (ReadAnimationBinary(data, size, binary)) {
    for (const TAnimationFrame& f : binary.frames) {
      if (f.width > binary.maxFrameWidth || f.height > binary.maxFrameHeight) std::abort();
    }
  }
  TXmlNode document;
  document.ParseText(reinterpret_cast<const char*>(data), size);
  TAnimationData xml;
  xml.fileName = "fuzz.xml";
  if (ReadAnimationXml(document, xml) && xml.frames.empty()) std::abort();
  return 0;
}
