// Text mark-up laid out at several widths and flags, with its bounds, links
// and scroll limit, in the built-in font (which lacks many characters, so the
// fallback path runs too).
#include <cstdint>
#include <string>

#include "core/files/log.h"
#include "core/text/textblock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (SetLogFolder(nullptr), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TSharedString markup(text.c_str(), static_cast<int>(text.size()));
  for (int32_t width : {0, 37, 400}) {
    auto block = CreateTextBlock(markup, width, 100, width % 16, "__DEFAULT", 16, TRgbaColor(1, 1, 1, 1));
    block->GetBounds(1.0f);
    block->GetBounds(0.5f);
    block->GetScrollLimit(1.0f, 3);
    for (int y = -10; y < 120; y += 7) block->GetLinkAt({width / 2, y}, 2);
    block->SetRotation(45, 10, 10);
    block->SetScroll(1.5f);
    block->GetBounds(1.0f);
  }
  return 0;
}
