#pragma once
// A particle atlas: one render-target texture holding the pictures of the
// particle types that share it.

#include <memory>
#include <string>
#include <vector>

#include "backend/fxlib/magicapi.h"

class TTexture;

// A texture record's place in its atlas without the loader's picture bytes and
// file name, safe to keep after the library has freed the record.
MAGIC_TEXTURE TexturePlace(const MAGIC_TEXTURE& record);

class MP_Atlas {
 public:
  virtual ~MP_Atlas() = default;
  virtual void LoadTexture(const MAGIC_TEXTURE* record, const std::string& textureFolder) = 0;
};

class MP_Atlas_WRAP : public MP_Atlas {
 public:
  MP_Atlas_WRAP(int32_t width, int32_t height);
  void LoadTexture(const MAGIC_TEXTURE* record, const std::string& textureFolder) override;
  // Copies every remembered picture again from the folder.
  void Restore(const std::string& textureFolder);

  const std::shared_ptr<TTexture>& GetTexture() const { return texture_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }

 private:
  void CopyIn(const MAGIC_TEXTURE& record, const std::string& path);

  int32_t width_, height_;
  std::shared_ptr<TTexture> texture_;
  // Places and file names are copied: a restore can come after the emitter
  // whose records they were read from has been unloaded.
  std::vector<MAGIC_TEXTURE> places_;
  std::vector<std::string> fileNames_;
};
