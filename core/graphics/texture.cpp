#include "core/graphics/texture.h"

#include <cstdint>

#include "core/graphics/assetmanager.h"

constinit const TClassDescriptor kTextureClass{"TTexture", &kAssetClass, nullptr};

TClassId TTexture::ClassId() { return &kTextureClass; }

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
  TSharedString key = name + ":" + maskName;
  if (mipmaps) key += ":m";
  if (simple) key += ":s";
  key += ":tex";
  return key;
}

TSharedString MakeRenderTargetKey(const TTexture* texture) {
  return TSharedString::Printf("%jx:tex:r", uintmax_t(reinterpret_cast<uintptr_t>(texture)));
}

TTexture::TTexture() : data_(CreateTextureData()) {}

TTexture::~TTexture() {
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
  return {(data_->imageWidth + 2 * data_->marginX + 1) & ~1, (data_->imageHeight + 2 * data_->marginY + 1) & ~1};
}

bool TTexture::Lock(uint32_t*& pixels, int32_t& pitch) {
  if (!data_) return false;
  return data_->Lock(pixels, pitch);
}

void TTexture::Unlock() {
  if (data_) data_->Unlock();
}

void TTexture::Clear() {
  if (data_) data_->ClearPixels();
}

bool TTexture::IsSimple() const { return data_ && (data_->flags & kTextureSimple); }
bool TTexture::HasAlpha() const { return data_ && (data_->flags & kTextureAlpha); }

TSharedString TTexture::GetSourceName() const {
  if (!data_) return ".";
  return data_->fileName + "." + data_->maskFileName;
}

std::shared_ptr<TTexture> TTexture::Create(const TSharedString& key) {
  auto texture = std::make_shared<TTexture>();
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
  if (auto found = TTexture::FindTexture(key)) return found;
  auto texture = TTexture::Create(key);
  TTextureData* data = texture->GetData();
  data->flags = flags;
  if (!data->LoadFromFile(name, mask)) return nullptr;
  return texture;
}

}  // namespace

std::shared_ptr<TTexture> TTexture::Get(const TSharedString& name, int32_t flags) {
  uint8_t dataFlags = (flags & kMipmap) ? kTextureMipmap : 0;
  if (flags & kAlpha) {
    dataFlags |= kTextureAlpha;
  } else if (!(flags & kNoAlpha)) {
    dataFlags |= kTextureAlphaFromFile;
  }
  return Load(MakeTextureKey(name, flags & kAlpha, flags & kMipmap, false), name, TSharedString(), dataFlags);
}

std::shared_ptr<TTexture> TTexture::GetSimple(const TSharedString& name) {
  return Load(MakeTextureKey(name, false, false, true), name, TSharedString(), kTextureSimple | kTextureAlphaFromFile);
}

std::shared_ptr<TTexture> TTexture::GetWithMask(const TSharedString& name, const TSharedString& maskName,
                                                int32_t flags) {
  const uint8_t dataFlags = kTextureAlpha | ((flags & kMipmap) ? kTextureMipmap : 0);
  return Load(MakeMaskTextureKey(name, maskName, flags & kMipmap, false), name, maskName, dataFlags);
}

std::shared_ptr<TTexture> TTexture::CreateRenderTarget(int32_t width, int32_t height, bool alpha) {
  auto texture = Create(TSharedString());
  TTextureData* data = texture->GetData();
  data->flags = uint8_t((alpha ? kTextureAlpha : 0) | kTextureRenderTarget);
  if (width <= 0 || height <= 0 || !data->CreateSurface(uint32_t(width), uint32_t(height), true)) return nullptr;
  return texture;
}
