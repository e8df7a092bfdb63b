/*
 * Builds one cleared render-target texture per atlas and copies each particle picture into its
 * frame's rectangle, either from in-memory bytes or from a file under the texture folder.
 * LoadTexture remembers each record's place and file name, so Restore can copy the file-backed
 * pictures again later; pictures that came only from memory have an empty name and are not
 * restored.
 */
#include "game/particles/mpatlas.h"

#include <algorithm>
#include <cstdint>

#include "core/files/log.h"
#include "core/files/packfile.h"
#include "core/graphics/texture.h"

MP_Atlas_WRAP::MP_Atlas_WRAP(int32_t width, int32_t height) : width_(width), height_(height) {
  texture_ = TTexture::CreateRenderTarget(width, height, true);
  if (texture_) {
    texture_->Clear();
  } else {
    LogPrintf("MP_Atlas_WRAP: cannot make a %dx%d atlas", width, height);
  }
}

MAGIC_TEXTURE TexturePlace(const MAGIC_TEXTURE& record) {
  MAGIC_TEXTURE place = record;
  place.data = nullptr;
  place.length = 0;
  place.file = nullptr;
  return place;
}

void MP_Atlas_WRAP::LoadTexture(const MAGIC_TEXTURE* record, const std::string& textureFolder) {
  if (!record) return;
  const std::string file = record->file ? record->file : "";
  // The place is remembered even when nothing is copied, which keeps places_ and fileNames_ the
  // same length for Restore.
  places_.push_back(TexturePlace(*record));
  fileNames_.push_back(file);
  if (record->data && record->length > 0) {
    // The library's in-memory picture is read through a file name of its own
    // for as long as the load takes.
    const std::string name = textureFolder + "temp/" + file;
    RegisterMemoryFile(name, record->data, record->length);
    CopyIn(*record, name);
    RegisterMemoryFile(name, nullptr, 0);
  } else if (!file.empty()) {
    CopyIn(*record, textureFolder + file);
  }
}

void MP_Atlas_WRAP::Restore(const std::string& textureFolder) {
  for (std::size_t i = 0; i < places_.size(); ++i)
    if (!fileNames_[i].empty()) CopyIn(places_[i], textureFolder + fileNames_[i]);
}

// Nearest-neighbour scaling of the whole picture into the frame's place,
// clipped to the atlas.
void MP_Atlas_WRAP::CopyIn(const MAGIC_TEXTURE& record, const std::string& path) {
  if (!texture_) return;
  auto image = TTexture::GetSimple(TSharedString((path + "?alpha,slow").c_str()));
  if (!image) {
    LogPrintf("MP_Atlas_WRAP: cannot load %s", path.c_str());
    return;
  }
  const int32_t imageWidth = image->GetWidth(), imageHeight = image->GetHeight();
  const int32_t frameWidth = record.frame_width, frameHeight = record.frame_height;
  if (imageWidth < 1 || imageHeight < 1 || frameWidth < 1 || frameHeight < 1) return;
  // Record coordinates are fractions of the atlas: left 0.25 on a 512-wide atlas puts the frame at
  // x 128; min accepts the edges in either order.
  const int32_t x0 = static_cast<int32_t>(static_cast<float>(width_) * std::min(record.left, record.right));
  const int32_t y0 = static_cast<int32_t>(static_cast<float>(height_) * std::min(record.top, record.bottom));
  uint32_t* source = nullptr;
  int32_t sourcePitch = 0;
  if (!image->Lock(source, sourcePitch)) return;
  uint32_t* target = nullptr;
  int32_t targetPitch = 0;
  // When the atlas cannot be locked, the picture's lock is released before returning.
  if (!texture_->Lock(target, targetPitch)) {
    image->Unlock();
    return;
  }
  const float sx = static_cast<float>(frameWidth) / static_cast<float>(imageWidth);
  const float sy = static_cast<float>(frameHeight) / static_cast<float>(imageHeight);
  for (int32_t j = 0; j < frameHeight; ++j) {
    const int32_t y = y0 + j;
    if (y < 0 || y >= height_) continue;
    // Nearest source row: a 64-high picture in a 32-high frame gives sy 0.5, so frame row j reads
    // row 2j; min keeps rounding inside the picture.
    const int32_t from = std::min(imageHeight - 1, static_cast<int32_t>(static_cast<float>(j) / sy));
    for (int32_t i = 0; i < frameWidth; ++i) {
      const int32_t x = x0 + i;
      if (x < 0 || x >= width_) continue;
      const int32_t fromX = std::min(imageWidth - 1, static_cast<int32_t>(static_cast<float>(i) / sx));
      // Both pitches are used as counts of 32-bit pixels, not bytes.
      target[static_cast<std::size_t>(y) * static_cast<std::size_t>(targetPitch) + static_cast<std::size_t>(x)] =
          source[static_cast<std::size_t>(from) * static_cast<std::size_t>(sourcePitch) + static_cast<std::size_t>(fromX)];
    }
  }
  texture_->Unlock();
  image->Unlock();
}
