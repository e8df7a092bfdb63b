#pragma once
// The pixel store behind a texture: loads pictures and masks, keeps them in a
// device surface in the display's pixel format, gives 32-bit access to the
// pixels and rebuilds itself after the device was lost.

#include <cstdint>
#include <memory>

#include "backend/gfxdevice.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"

class TTexture;

// Bits of TTextureData::flags.
enum : uint8_t {
  kTextureAlpha = 0x02,         // "alpha": the picture has alpha
  kTextureAlphaFromFile = 0x04, // the decoded file decides kTextureAlpha
  kTextureMipmap = 0x08,        // "mipmap": a full mip chain
  kTextureSimple = 0x10,        // "simple": a plain surface, never drawn
  kTextureSlow = 0x20,          // "slow" (sets 0x30): pictures above 1024 accepted
  kTextureRenderTarget = 0x80,  // surface creation succeeds while the device is not ready
};

// Largest side loaded without "slow".
constexpr int32_t kMaxFastTextureSide = 1024;

// What texture data needs of the display handler, which installs a link to
// itself when it is made (tests may install a fake first).
class TTextureDisplay {
 public:
  virtual ~TTextureDisplay() = default;
  // Null until the display has a device.
  virtual GfxDevice* GetDevice() = 0;
  virtual bool IsDeviceValid() = 0;
  virtual void MarkBrokenThrottled() = 0;
  virtual void OutOfVideoMemory() = 0;
  virtual bool NeedsSquareTextures() = 0;
};

// Null while no display is installed.
TTextureDisplay* GetTextureDisplay();
void SetTextureDisplay(TTextureDisplay* display);

class TTextureData;
// The platform's texture-data factory.
std::unique_ptr<TTextureData> CreateTextureData();

class TTextureData {
 public:
  TTextureData() = default;
  TTextureData(const TTextureData&) = delete;
  TTextureData& operator=(const TTextureData&) = delete;
  virtual ~TTextureData() = default;

  // Loads the picture file (its "?" options set flags) and the mask file
  // (empty for none). The caller sets the flags first.
  virtual bool LoadFromFile(const TSharedString& name, const TSharedString& maskName) = 0;
  virtual void Release() = 0;
  virtual bool Restore() = 0;
  // Pixels: buffer width x buffer height, 4 bytes each (blue, green, red, alpha).
  virtual bool UploadPixels(uint32_t bufferWidth, uint32_t bufferHeight, const uint8_t* pixels) = 0;
  virtual bool CreateSurface(uint32_t width, uint32_t height, bool clear) = 0;
  // Copies the source rectangle (whole picture when null) to (x, y) of the
  // destination texture, or of the back buffer without one.
  virtual void Blit(int32_t x, int32_t y, const TPixelRect* source, const std::shared_ptr<TTexture>& destination) = 0;
  virtual void ClearPixels() = 0;
  // 32-bit pixels (blue, green, red, alpha) and the pitch in pixels.
  virtual bool Lock(uint32_t*& pixels, int32_t& pitch) = 0;
  virtual void Unlock() = 0;
  // The pixel at (x, y) as Lock gives it, without the lock's round trip of
  // the whole picture: hit tests read one pixel on every pointer move.
  // False when the pixel cannot be read.
  virtual bool ReadPixel(int32_t x, int32_t y, uint32_t& argb) = 0;

  // The device surface, null when there is none.
  virtual GfxSurfacePtr GetSurface() const = 0;

  TSharedString fileName;      // as given to LoadFromFile, with its "?" options
  TSharedString maskFileName;  // the mask actually used
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  uint32_t surfaceWidth = 0;
  uint32_t surfaceHeight = 0;
  int32_t marginX = 0;
  int32_t marginY = 0;
  uint8_t flags = 0;
};

// Number of set bits; trailing zero bits (0 for 0); the smallest power of
// two, at least 2, not below the value.
int CountBits(uint32_t mask);
int CountTrailingZeros(uint32_t mask);
uint32_t NextPowerOfTwo(uint32_t value);
