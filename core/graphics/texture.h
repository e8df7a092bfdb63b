#pragma once
// The image asset: a picture loaded from a file (with an optional separate
// alpha mask), an empty picture to draw into, or a plain pixel store. Shared
// and cached by key through the asset manager.

#include <cstdint>
#include <memory>
#include <utility>

#include "core/base/drawparams.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "core/graphics/asset.h"
#include "core/graphics/texturedata.h"

extern const TClassDescriptor kTextureClass;

class TTexture : public TAsset {
 public:
  // Flags of Get.
  enum : int32_t { kMipmap = 1, kAlpha = 2, kNoAlpha = 4 };

  TTexture();
  ~TTexture() override;

  static TClassId ClassId();
  const char* GetClassName() const override { return "TTexture"; }
  bool IsKindOf(TClassId id) const override { return ClassIsKindOf(ClassId(), id); }
  void Release() override;
  void Restore() override;

  // Draws the picture (or the draw parameters' source rectangle) centred on
  // the transform's position, or with the origin there (flag 8), mirrored by
  // flags 1 and 2; only inside a 2-D block.
  virtual void Draw(const TDrawParams& params);
  virtual void DrawAt(float x, float y, float alpha, float scale, float angle, int32_t flags);
  // Copies the (clamped) source rectangle, or the whole picture, to (x, y) of
  // the destination, or of the back buffer without one; not while drawing.
  virtual void CopyPixels(int32_t x, int32_t y, const TPixelRect* source, const std::shared_ptr<TTexture>& destination);
  // The picture's size (not the surface's).
  virtual int32_t GetWidth() const;
  virtual int32_t GetHeight() const;

  // The surface size requested for the picture: picture plus both margins,
  // rounded down to even.
  std::pair<int32_t, int32_t> GetSize() const;
  bool Lock(uint32_t*& pixels, int32_t& pitch);
  void Unlock();
  // One pixel as Lock would give it, read without locking the whole picture.
  bool ReadPixel(int32_t x, int32_t y, uint32_t& argb) const;
  void Clear();
  bool IsSimple() const;
  bool HasAlpha() const;
  // File name, ".", mask file name.
  TSharedString GetSourceName() const;
  TTextureData* GetData() const { return data_.get(); }

  static std::shared_ptr<TTexture> CastFromAsset(const std::shared_ptr<TAsset>& asset) {
    return CastAsset<TTexture>(asset);
  }

  // Factories. A key already in the asset manager gives the living texture
  // unchanged; a failed load gives null.
  static std::shared_ptr<TTexture> Create(const TSharedString& key);
  static std::shared_ptr<TTexture> FindTexture(const TSharedString& key);
  static std::shared_ptr<TTexture> Get(const TSharedString& name, int32_t flags = 0);
  static std::shared_ptr<TTexture> GetSimple(const TSharedString& name);
  static std::shared_ptr<TTexture> GetWithMask(const TSharedString& name, const TSharedString& maskName,
                                               int32_t flags = 0);
  static std::shared_ptr<TTexture> CreateRenderTarget(int32_t width, int32_t height, bool alpha);

 private:
  std::unique_ptr<TTextureData> data_;
};

// A picture by name; a null or empty name is none, not looked up.
inline std::shared_ptr<TTexture> GetTextureIfNamed(const char* name) {
  return name && *name ? TTexture::Get(name, 0) : nullptr;
}
// The size of a texture that may be missing: 0 then.
inline int32_t TextureWidth(const std::shared_ptr<TTexture>& texture) { return texture ? texture->GetWidth() : 0; }
inline int32_t TextureHeight(const std::shared_ptr<TTexture>& texture) { return texture ? texture->GetHeight() : 0; }

// "/" becomes "\", then ":a", ":m", ":s" as flagged, then ":tex".
TSharedString MakeTextureKey(const TSharedString& name, bool alpha, bool mipmaps, bool simple);
// name + ":" + mask name, then ":m", ":s" as flagged, then ":tex"; slashes kept.
TSharedString MakeMaskTextureKey(const TSharedString& name, const TSharedString& maskName, bool mipmaps,
                                 bool simple);
// "%x:tex:r" with the texture's address.
TSharedString MakeRenderTargetKey(const TTexture* texture);
