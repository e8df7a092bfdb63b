/*
 * Loads atlas descriptions from XML into the process-wide set. The root's "atlases" attribute
 * lists atlas pictures separated by ';', and each "frame" element places a named rectangle in one
 * of them. Each atlas texture is locked once to build its one-bit alpha mask. AtlasImage_t holds
 * either a raw pointer to a frame owned by the set or a shared texture; drawing, pixel access, hit
 * tests and texture coordinates translate frame-local positions into the holding atlas.
 */
#include "game/pictures/atlasimage.h"

#include <tinyxml.h>

#include "core/files/file.h"
#include "core/files/log.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "game/util/stringutil.h"
#include "game/pictures/texturequad.h"
#include "game/data/xmldocs.h"

namespace {

// Lives for the whole program, so GetHoldingTexture can return a reference even when a frame has
// no atlas.
const std::shared_ptr<TTexture> kNoTexture;

// Rounds up to whole bytes, so 10 pixels take 2 bytes.
size_t MaskRowBytes(int32_t rowBits) { return (static_cast<size_t>(rowBits) + 7) / 8; }

std::vector<TSharedString> AtlasNames(const TiXmlDocument& document) {
  std::vector<TSharedString> names;
  const TiXmlElement* root = document.RootElement();
  if (root) SplitString(root->Attribute("atlases"), ';', names);
  return names;
}

std::shared_ptr<TTexture> LoadAtlasTexture(const TSharedString& name) {
  const TSharedString maskName = name + "_a.png";
  // With "<name>_a.png" present, colour comes from "<name>.jpg" and alpha from that mask;
  // otherwise the name is loaded as given.
  if (!FileExists(maskName.CStr())) return TTexture::Get(name, 0);
  return TTexture::GetWithMask(name + ".jpg", maskName, 0);
}

void BuildMaskOf(AtlasEntry_t& entry) {
  if (!entry.texture) return;
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!entry.texture->Lock(pixels, pitch)) {
    LogPrintf("ERROR: atlas %s cannot be locked; it has no hit mask", entry.name.CStr());
    return;
  }
  const int32_t rows = entry.texture->GetHeight();
  // Rows then span the full pitch, padding included; after a failed lock or a short pitch the mask
  // stays empty and MaskBit is false everywhere.
  if (pitch >= entry.texture->GetWidth()) BuildAlphaMask(pixels, pitch, rows, entry);
  entry.texture->Unlock();
}

void AddFrame(AtlasSet_t& set, const TiXmlElement* e) {
  auto frame = std::make_unique<AtlasFrame_t>();
  frame->atlasName = ReadTextAttr(e, "atlas");
  frame->frameName = ReadTextAttr(e, "name");
  const bool complete = ReadIntAttr(e, "atlasX", frame->atlasX) && ReadIntAttr(e, "atlasY", frame->atlasY) &&
                        ReadIntAttr(e, "W", frame->W) && ReadIntAttr(e, "H", frame->H);
  if (!complete || frame->W < 0 || frame->H < 0 || frame->atlasX < 0 || frame->atlasY < 0) {
    LogPrintf("ERROR: atlas frame %s (line %d) has a missing or bad position or size; skipped",
              frame->frameName.CStr(), e->Row());
    return;
  }
  // A frame can join only an atlas already in the set, which is why LoadAtlases loads every listed
  // atlas before reading frames.
  auto atlas = set.atlases.find(frame->atlasName);
  if (atlas == set.atlases.end()) {
    LogPrintf("ERROR: atlas frame %s names atlas %s, which is not loaded; skipped", frame->frameName.CStr(),
              frame->atlasName.CStr());
    return;
  }
  frame->atlas = atlas->second.get();
  // The key is copied first because the right side of the assignment is evaluated before the map
  // lookup, which would leave frame moved-from; a repeated name replaces the earlier frame.
  const TSharedString key = frame->frameName;
  atlas->second->frames[key] = std::move(frame);
}

}  // namespace

bool AtlasEntry_t::MaskBit(int64_t x, int64_t y) const {
  if (x < 0 || y < 0 || x >= maskRowBits || y >= maskRows) return false;
  // With maskRowBits 20 (3 bytes a row), pixel (10, 2) is byte 2*3+1 = 7, bit 7-2 = 5.
  const size_t index = static_cast<size_t>(y) * MaskRowBytes(maskRowBits) + static_cast<size_t>(x / 8);
  if (index >= mask.size()) return false;
  return (mask[index] >> (7 - x % 8)) & 1;
}

void BuildAlphaMask(const uint32_t* pixels, int32_t pitch, int32_t rows, AtlasEntry_t& entry) {
  entry.mask.clear();
  entry.maskRowBits = 0;
  entry.maskRows = 0;
  if (!pixels || pitch <= 0 || rows <= 0) return;
  const size_t rowBytes = MaskRowBytes(pitch);
  entry.mask.assign(rowBytes * static_cast<size_t>(rows), 0);
  entry.maskRowBits = pitch;
  entry.maskRows = rows;
  for (int32_t y = 0; y < rows; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    uint8_t* out = entry.mask.data() + static_cast<size_t>(y) * rowBytes;
    // Any nonzero alpha sets the bit; x = 9 sets 0x40 in byte 1.
    for (int32_t x = 0; x < pitch; ++x)
      if (row[x] >> 24) out[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
  }
}

AtlasSet_t& GetAtlasSet() {
  static AtlasSet_t set;
  return set;
}

void LoadAtlases(AtlasSet_t& set, const TSharedString& name) {
  if (name.IsEmpty()) return;
  TiXmlDocument document;
  if (!LoadXmlFile(document, name + ".xml")) return;
  for (const TSharedString& atlasName : AtlasNames(document)) {
    auto entry = std::make_unique<AtlasEntry_t>();
    entry->name = atlasName;
    entry->texture = LoadAtlasTexture(atlasName);
    if (!entry->texture) LogPrintf("ERROR: atlas picture %s cannot be loaded", atlasName.CStr());
    BuildMaskOf(*entry);
    // An atlas whose picture failed still enters the set, with an empty mask, and replaces any
    // earlier atlas of that name.
    set.atlases[atlasName] = std::move(entry);
  }
  for (const TiXmlElement* e = document.RootElement()->FirstChildElement("frame"); e;
       e = e->NextSiblingElement("frame"))
    AddFrame(set, e);
}

void UnloadAtlases(AtlasSet_t& set, const TSharedString& name) {
  if (name.IsEmpty()) return;
  TiXmlDocument document;
  if (!LoadXmlFile(document, name + ".xml")) return;
  // The XML is read again to learn which names to erase; their frames go with them.
  for (const TSharedString& atlasName : AtlasNames(document)) set.atlases.erase(atlasName);
}

AtlasImage_t GetAtlasImage(AtlasSet_t& set, const TSharedString& name, bool tryMaskPair, bool simple) {
  AtlasImage_t image;
  // Atlases are searched in name order and the first one holding the frame name wins; only then is
  // a plain texture tried.
  for (auto& [atlasName, entry] : set.atlases) {
    auto frame = entry->frames.find(name);
    if (frame != entry->frames.end()) {
      image.SetFrame(frame->second.get(), true);
      return image;
    }
  }
  std::shared_ptr<TTexture> texture;
  if (tryMaskPair) {
    texture = TTexture::GetWithMask(name + ".jpg", name + ".png", 0);
    if (!texture) texture = TTexture::Get(name, 0);
  } else {
    texture = TTexture::Get(simple ? name + "?simple" : name, 0);
  }
  image.SetTexture(texture);
  return image;
}

const std::shared_ptr<TTexture>& AtlasImage_t::GetHoldingTexture() const {
  if (frame_) return frame_->atlas ? frame_->atlas->texture : kNoTexture;
  return texture_;
}

int32_t AtlasImage_t::GetWidth() const {
  if (frame_) return frame_->W;
  return texture_ ? texture_->GetWidth() : 0;
}

int32_t AtlasImage_t::GetHeight() const {
  if (frame_) return frame_->H;
  return texture_ ? texture_->GetHeight() : 0;
}

void AtlasImage_t::SetTexture(const std::shared_ptr<TTexture>& texture) {
  frame_ = nullptr;
  texture_ = texture;
}

void AtlasImage_t::SetFrame(AtlasFrame_t* frame, bool useMask) {
  texture_.reset();
  frame_ = frame;
  useMask_ = useMask;
}

void AtlasImage_t::Draw(const TDrawParams& params) const {
  if (!frame_) {
    if (texture_) texture_->Draw(params);
    return;
  }
  const std::shared_ptr<TTexture>& atlas = GetHoldingTexture();
  if (!atlas) return;
  const float tw = static_cast<float>(atlas->GetWidth()), th = static_cast<float>(atlas->GetHeight());
  if (tw <= 0 || th <= 0) return;
  const float w = static_cast<float>(frame_->W), h = static_cast<float>(frame_->H);
  const float x0 = static_cast<float>(frame_->atlasX), y0 = static_cast<float>(frame_->atlasY);
  // The quad is centred on the origin, so params.transform alone places, scales and rotates it; of
  // params only transform and alpha are used.
  const TVec3 positions[4] = {{-w / 2, -h / 2, 0}, {-w / 2, h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}};
  // A 64 by 32 frame at (256, 0) in a 1024 atlas spans u 0.25 to 0.3125 and v 0 to 0.03125.
  const TVec2 coords[4] = {{x0 / tw, y0 / th}, {x0 / tw, (y0 + h) / th}, {(x0 + w) / tw, y0 / th},
                           {(x0 + w) / tw, (y0 + h) / th}};
  DrawTexturedQuad(atlas, positions, coords, params.transform, params.alpha, 0);
}

bool AtlasImage_t::LockPixels(uint32_t*& pixels, int32_t& pitch) const {
  pixels = nullptr;
  pitch = 0;
  const std::shared_ptr<TTexture>& texture = GetHoldingTexture();
  if (!texture || !texture->Lock(pixels, pitch)) return false;
  // Moving the pointer to the frame's corner lets callers index frame-local pixels with the atlas
  // pitch; a successful lock must be followed by UnlockPixels.
  if (frame_) pixels += static_cast<size_t>(frame_->atlasY) * static_cast<size_t>(pitch) + static_cast<size_t>(frame_->atlasX);
  return true;
}

void AtlasImage_t::UnlockPixels() const {
  if (const std::shared_ptr<TTexture>& texture = GetHoldingTexture()) texture->Unlock();
}

bool AtlasImage_t::IsOpaqueAt(int32_t x, int32_t y, uint8_t threshold) const {
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return false;
  // The mask path ignores threshold and counts any nonzero alpha; the pixel path below needs alpha
  // strictly above it.
  if (frame_ && useMask_) {
    if (!frame_->atlas) return false;
    return frame_->atlas->MaskBit(int64_t{frame_->atlasX} + x, int64_t{frame_->atlasY} + y);
  }
  const std::shared_ptr<TTexture>& texture = GetHoldingTexture();
  if (!texture) return false;
  // The pixel must lie inside the picture that holds it.
  const int64_t px = (frame_ ? frame_->atlasX : 0) + int64_t{x};
  const int64_t py = (frame_ ? frame_->atlasY : 0) + int64_t{y};
  if (px >= texture->GetWidth() || py >= texture->GetHeight()) return false;
  uint32_t argb = 0;
  return texture->ReadPixel(static_cast<int32_t>(px), static_cast<int32_t>(py), argb) && (argb >> 24) > threshold;
}

void AtlasImage_t::MapTexCoord(float& u, float& v) const {
  const std::shared_ptr<TTexture>& texture = GetHoldingTexture();
  if (!texture) return;
  const float tw = static_cast<float>(texture->GetWidth()), th = static_cast<float>(texture->GetHeight());
  if (frame_ && tw > 0 && th > 0) {
    u = (static_cast<float>(frame_->W) * u + static_cast<float>(frame_->atlasX)) / tw;
    v = (static_cast<float>(frame_->H) * v + static_cast<float>(frame_->atlasY)) / th;
  }
  const TTextureData* data = texture->GetData();
  // After mapping into the frame's rectangle, coordinates are scaled to the surface: a 100 pixel
  // wide texture on a 128 surface maps u 1 to 0.78125.
  if (data && data->surfaceWidth > 0 && data->surfaceHeight > 0) {
    u *= tw / static_cast<float>(data->surfaceWidth);
    v *= th / static_cast<float>(data->surfaceHeight);
  }
}

// The surface size, which can differ from the image or frame size.
std::pair<int32_t, int32_t> AtlasImage_t::GetTextureSize() const {
  const TTexture* texture = GetHoldingTexture().get();
  const TTextureData* data = texture ? texture->GetData() : nullptr;
  if (!data) return {0, 0};
  return {static_cast<int32_t>(data->surfaceWidth), static_cast<int32_t>(data->surfaceHeight)};
}

void AtlasImage_t::ApplyTexture(TRenderer& renderer) const { renderer.SetRenderTexture(GetHoldingTexture()); }
