/*
 * Wraps a platform pixel store, made by CreateTextureData at construction, as a cached asset. The
 * instance methods forward to that store and give zero, false or nothing when it is absent.
 * Factories turn a file name and flags into a key and return the asset manager's texture for that
 * key when there is one. Otherwise they create, register and load a new one, so callers asking
 * with the same key share one object. Draw builds a four-vertex quad in 2-D mode, may cull it
 * against the clip rectangle, and submits it with this texture bound. Textures without a file are
 * keyed by their address, and the destructor removes that entry.
 */
#include "core/graphics/texture.h"

#include <cstdint>

#include <algorithm>

#include "core/graphics/assetmanager.h"
#include "core/graphics/renderer.h"
#include "core/graphics/vertexset.h"
#include "core/runtime/settings.h"

// Names kAssetClass as the parent; ClassId returns this descriptor's address, which IsKindOf hands
// to ClassIsKindOf.
constinit const TClassDescriptor kTextureClass{"TTexture", &kAssetClass, nullptr};

TClassId TTexture::ClassId() { return &kTextureClass; }

// Each flag adds its own suffix, so the same file loaded with different options is a separate
// cache entry. Per the header, Get("fx/spark.png", kAlpha | kMipmap) looks up
// "fx\spark.png:a:m:tex".
TSharedString MakeTextureKey(const TSharedString& name, bool alpha, bool mipmaps, bool simple) {
  TSharedString key = name;
  key.Replace("/", "\\", 2);
  if (alpha) key += ":a";
  if (mipmaps) key += ":m";
  if (simple) key += ":s";
  key += ":tex";
  return key;
}

TSharedString MakeMaskTextureKey(const TSharedString& name, const TSharedString& maskName, bool mipmaps,
                                 bool simple) {
  // There is no alpha suffix because GetWithMask always sets kTextureAlpha. Example: "a.png" and
  // "m.png" with mipmaps give "a.png:m.png:m:tex".
  TSharedString key = name + ":" + maskName;
  if (mipmaps) key += ":m";
  if (simple) key += ":s";
  key += ":tex";
  return key;
}

TSharedString MakeRenderTargetKey(const TTexture* texture) {
  // The address makes the key unique among living textures; the destructor rebuilds the same key
  // from this to drop the entry.
  return TSharedString::Printf("%jx:tex:r", uintmax_t(reinterpret_cast<uintptr_t>(texture)));
}

// The instance methods below check data_, so a factory that yields null leaves a texture that
// draws nothing and reports size 0.
TTexture::TTexture() : data_(CreateTextureData()) {}

void TTexture::Draw(const TDrawParams& params) {
  TRenderer* renderer = PeekRenderer();
  // Simple textures are plain pixel stores and are never drawn; outside a 2-D block nothing is
  // drawn either.
  if (!data_ || !renderer || !renderer->IsIn2d() || (data_->flags & kTextureSimple)) return;
  // Guards the divisions by the surface size that compute uv below.
  if (data_->surfaceWidth == 0 || data_->surfaceHeight == 0) return;
  // Covers the whole picture in image pixels unless a source rectangle is given.
  float l = 0, t = 0, r = float(data_->imageWidth), b = float(data_->imageHeight);
  if (params.flags & TDrawParams::kUseSource) {
    l = float(params.source.left), t = float(params.source.top);
    r = float(params.source.right), b = float(params.source.bottom);
  }
  const float w = r - l, h = b - t;
  // With kUseOrigin the origin point lands on the transform's position; otherwise the rectangle is
  // centred there. Example: source 0..64 by 0..32 without an origin gives c = (-32, -16) and
  // corners (-32,-16), (32,-16), (32,16), (-32,16).
  const TVec2 c = (params.flags & TDrawParams::kUseOrigin) ? TVec2(-params.origin.x, -params.origin.y)
                                                           : TVec2((l - r) * 0.5f, (t - b) * 0.5f);
  TVec2 corners[4] = {c, TVec2(c.x + w, c.y), TVec2(c.x + w, c.y + h), TVec2(c.x, c.y + h)};
  // Corners run top-left, top-right, bottom-right, bottom-left and keep their uv by index, so
  // swapping their coordinates flips the image; here the top and bottom rows trade places.
  if (params.flags & TDrawParams::kMirrorY) {
    std::swap(corners[0].y, corners[2].y);
    std::swap(corners[1].y, corners[3].y);
  }
  if (params.flags & TDrawParams::kMirrorX) {
    std::swap(corners[0].x, corners[1].x);
    std::swap(corners[2].x, corners[3].x);
  }
  const float sw = float(data_->surfaceWidth), sh = float(data_->surfaceHeight);
  // Image pixels are divided by the surface size, since the surface can be larger than the
  // picture: right edge 100 on a 128-wide surface gives u = 0.78125.
  const float uv[4] = {l / sw, t / sh, r / sw, b / sh};
  TLVertex vertices[4];
  // Transforms the corners by params.transform with no extra offset and fills colour, alpha and
  // uv.
  BuildSpriteQuad(TVec2(0, 0), vertices, corners, uv, params.transform, params.alpha, params.colour);

  const TPixelRect clip = renderer->GetClipRect();
  // Culling runs only with a non-empty clip rectangle and the "softwaretextureculling" setting.
  // The clip is shifted by the viewport origin before it is compared with vertex positions.
  if (clip.right > clip.left && GetSettingFlag("softwaretextureculling")) {
    TPixelRect viewport;
    renderer->GetViewport(viewport);
    const float cl = float(clip.left - viewport.left), cr = float(clip.right - viewport.left);
    const float ct = float(clip.top - viewport.top), cb = float(clip.bottom - viewport.top);
    float minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
    for (const TLVertex& v : vertices) {
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    // Skips the draw only when the transformed quad's bounding box lies wholly beyond one clip
    // edge; partly visible quads are still drawn.
    if (minX > cr || maxX < cl || minY > cb || maxY < ct) return;
  }
  // The renderer takes a shared_ptr; a texture not owned by one fails to lock and draws nothing.
  std::shared_ptr<TTexture> self = std::static_pointer_cast<TTexture>(weak_from_this().lock());
  if (!self) return;
  renderer->SetRenderTexture(self);
  // -1 keeps the renderer's current blend mode.
  if (params.blendMode != -1) renderer->SetBlendMode(params.blendMode);
  TVertexSet set;
  set.InitFormat2(reinterpret_cast<float*>(vertices), 4);
  renderer->DrawVertices(6, set);
}

void TTexture::DrawAt(float x, float y, float alpha, float scale, float angle, int32_t flags) {
  TRenderer* renderer = PeekRenderer();
  if (!data_ || !renderer || !renderer->IsIn2d()) return;
  // Rotation is added to the transform built from position, alpha, scale and flags before Draw,
  // which repeats the renderer checks.
  TDrawParams params(TVec2(x, y), alpha, scale, flags);
  params.transform.Rotate(angle);
  Draw(params);
}

void TTexture::CopyPixels(int32_t x, int32_t y, const TPixelRect* source, const std::shared_ptr<TTexture>& destination) {
  TRenderer* renderer = PeekRenderer();
  // Refused while the renderer is drawing; without a renderer the copy still goes ahead.
  if (!data_ || (renderer && renderer->IsDrawing())) return;
  if (!source) {
    data_->Blit(x, y, nullptr, destination);
    return;
  }
  // Clamps the source to the picture without moving the destination point: {-10, -5, 300, 50} on a
  // 256x64 picture becomes {0, 0, 256, 50}. An empty result copies nothing.
  const TPixelRect rect(std::max(source->left, 0), std::max(source->top, 0), std::min(source->right, data_->imageWidth),
                        std::min(source->bottom, data_->imageHeight));
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  data_->Blit(x, y, &rect, destination);
}

TTexture::~TTexture() {
  // Only textures with no file name are removed here, under their address key.
  if (data_ && data_->fileName.IsEmpty()) {
    if (TAssetManager* manager = GetAssetManager()) manager->RemoveAsset(MakeRenderTargetKey(this));
  }
}

void TTexture::Release() {
  if (data_) data_->Release();
}

void TTexture::Restore() {
  if (data_) data_->Restore();
}

int32_t TTexture::GetWidth() const { return data_ ? data_->imageWidth : 0; }
int32_t TTexture::GetHeight() const { return data_ ? data_->imageHeight : 0; }

std::pair<int32_t, int32_t> TTexture::GetSize() const {
  if (!data_) return {0, 0};
  // Adds both margins and rounds up to even by adding 1 and clearing the low bit. Width 101 with
  // margin 2 gives 101 + 4 + 1 = 106, so 106; width 100 gives 105, so 104.
  return {(data_->imageWidth + 2 * data_->marginX + 1) & ~1, (data_->imageHeight + 2 * data_->marginY + 1) & ~1};
}

bool TTexture::Lock(uint32_t*& pixels, int32_t& pitch) {
  if (!data_) return false;
  return data_->Lock(pixels, pitch);
}

void TTexture::Unlock() {
  if (data_) data_->Unlock();
}

bool TTexture::ReadPixel(int32_t x, int32_t y, uint32_t& argb) const {
  // Cleared first so a failed or data-less read leaves 0.
  argb = 0;
  return data_ && data_->ReadPixel(x, y, argb);
}

void TTexture::Clear() {
  if (data_) data_->ClearPixels();
}

bool TTexture::IsSimple() const { return data_ && (data_->flags & kTextureSimple); }
bool TTexture::HasAlpha() const { return data_ && (data_->flags & kTextureAlpha); }

TSharedString TTexture::GetSourceName() const {
  // Without data the result has the shape of two empty names joined by ".".
  if (!data_) return ".";
  return data_->fileName + "." + data_->maskFileName;
}

std::shared_ptr<TTexture> TTexture::Create(const TSharedString& key) {
  auto texture = std::make_shared<TTexture>();
  // An empty key gets the address key, so a created texture is registered whenever a manager
  // exists.
  const TSharedString k = key.IsEmpty() ? MakeRenderTargetKey(texture.get()) : key;
  if (TAssetManager* manager = GetAssetManager()) manager->AddAsset(k, texture);
  return texture;
}

std::shared_ptr<TTexture> TTexture::FindTexture(const TSharedString& key) {
  TAssetManager* manager = GetAssetManager();
  if (!manager) return nullptr;
  // Only textures use texture keys.
  return std::static_pointer_cast<TTexture>(manager->FindAsset(key));
}

namespace {

std::shared_ptr<TTexture> Load(const TSharedString& key, const TSharedString& name, const TSharedString& mask,
                               uint8_t flags) {
  // A cached texture is returned as it is. Otherwise the new texture is registered before loading,
  // and its flags are set first, as LoadFromFile needs; a failed load gives null.
  if (auto found = TTexture::FindTexture(key)) return found;
  auto texture = TTexture::Create(key);
  TTextureData* data = texture->GetData();
  data->flags = flags;
  if (!data->LoadFromFile(name, mask)) return nullptr;
  return texture;
}

}  // namespace

std::shared_ptr<TTexture> TTexture::Get(const TSharedString& name, int32_t flags) {
  // kAlpha forces alpha, kNoAlpha without kAlpha leaves it off, and neither lets the file decide.
  // The key records only kAlpha and kMipmap, so Get("x.png") and Get("x.png", kNoAlpha) both use
  // "x.png:tex" and share whichever loaded first.
  uint8_t dataFlags = (flags & kMipmap) ? kTextureMipmap : 0;
  if (flags & kAlpha) {
    dataFlags |= kTextureAlpha;
  } else if (!(flags & kNoAlpha)) {
    dataFlags |= kTextureAlphaFromFile;
  }
  return Load(MakeTextureKey(name, flags & kAlpha, flags & kMipmap, false), name, TSharedString(), dataFlags);
}

std::shared_ptr<TTexture> TTexture::GetSimple(const TSharedString& name) {
  // Never mipmapped, with alpha taken from the file; ":s" keeps it apart from drawable textures of
  // the same file.
  return Load(MakeTextureKey(name, false, false, true), name, TSharedString(), kTextureSimple | kTextureAlphaFromFile);
}

std::shared_ptr<TTexture> TTexture::GetWithMask(const TSharedString& name, const TSharedString& maskName,
                                                int32_t flags) {
  // Mask textures carry alpha whatever the flags say; only kMipmap is honoured.
  const uint8_t dataFlags = kTextureAlpha | ((flags & kMipmap) ? kTextureMipmap : 0);
  return Load(MakeMaskTextureKey(name, maskName, flags & kMipmap, false), name, maskName, dataFlags);
}

std::shared_ptr<TTexture> TTexture::CreateRenderTarget(int32_t width, int32_t height, bool alpha) {
  auto texture = Create(TSharedString());
  TTextureData* data = texture->GetData();
  // Flags go in before CreateSurface, where kTextureRenderTarget lets creation succeed while the
  // device is not ready. Non-positive sizes give null.
  data->flags = uint8_t((alpha ? kTextureAlpha : 0) | kTextureRenderTarget);
  if (width <= 0 || height <= 0 || !data->CreateSurface(uint32_t(width), uint32_t(height), true)) return nullptr;
  return texture;
}
