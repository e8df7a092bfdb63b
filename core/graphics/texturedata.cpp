#include "core/graphics/texturedata.h"

#include "core/graphics/displayhandler.h"

namespace {

TTextureDisplay* gTextureDisplay = nullptr;

class THandlerTextureDisplay : public TTextureDisplay {
 public:
  GfxDevice* GetDevice() override { return GetDisplayHandler()->GetDevice(); }
  bool IsDeviceValid() override { return GetDisplayHandler()->IsDeviceValid(); }
  void MarkBrokenThrottled() override { GetDisplayHandler()->MarkBrokenThrottled(); }
  void OutOfVideoMemory() override { GetDisplayHandler()->OutOfVideoMemory(); }
  bool NeedsSquareTextures() override { return GetDisplayHandler()->NeedsSquareTextures(); }
};

}  // namespace

TTextureDisplay* GetTextureDisplay() {
  if (gTextureDisplay) return gTextureDisplay;
  static THandlerTextureDisplay handlerDisplay;
  return GetDisplayHandler() ? &handlerDisplay : nullptr;
}
void SetTextureDisplay(TTextureDisplay* display) { gTextureDisplay = display; }

int CountBits(uint32_t mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

int CountTrailingZeros(uint32_t mask) {
  if (mask == 0) return 0;
  int n = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++n;
  }
  return n;
}

uint32_t NextPowerOfTwo(uint32_t value) {
  uint32_t p = 2;
  while (p < value && p < 0x80000000u) p <<= 1;
  return p;
}
