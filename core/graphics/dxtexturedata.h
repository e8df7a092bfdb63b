#pragma once
// Texture data over a surface of the drawing device: a texture in the
// display's depth (16 or 32 bits, with or without alpha) or, for "simple"
// data, a plain lockable surface.

#include <memory>
#include <vector>

#include "core/graphics/texturedata.h"

struct TDecodedImage;

class TDxTextureData : public TTextureData {
 public:
  TDxTextureData() = default;
  ~TDxTextureData() override;

  // True also when the device could not make the surface yet: the next
  // restore makes it.
  bool LoadFromFile(const TSharedString& name, const TSharedString& maskName) override;

  void Release() override;
  bool Restore() override;
  bool UploadPixels(uint32_t bufferWidth, uint32_t bufferHeight, const uint8_t* pixels) override;
  bool CreateSurface(uint32_t width, uint32_t height, bool clear) override;
  void Blit(int32_t x, int32_t y, const TPixelRect* source, const std::shared_ptr<TTexture>& destination) override;
  void ClearPixels() override;
  bool Lock(uint32_t*& pixels, int32_t& pitch) override;
  void Unlock() override;
  bool ReadPixel(int32_t x, int32_t y, uint32_t& argb) override;
  GfxSurfacePtr GetSurface() const override { return surface_; }

 private:
  bool Decode(const TSharedString& name, TDecodedImage& out, bool decidesAlpha);
  // Writes rows x columns of 32-bit pixels (stride in pixels) into the locked surface.
  bool WritePixels(const uint8_t* pixels, uint32_t stride, uint32_t columns, uint32_t rows);
  // Uploads a picture decoded for this texture; may change its bytes.
  void UploadDecoded(uint32_t bufferWidth, uint32_t bufferHeight, uint8_t* pixels);

  GfxSurfacePtr surface_;
  std::vector<uint32_t> lockBuffer_;
  bool lockedDirect_ = false;
};
