#pragma once
// Pictures packed into atlas textures, described by an XML file, and the
// image handle that treats an atlas frame and a whole texture alike. Each
// atlas carries a one-bit mask of its alpha for cheap hit tests.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/base/drawparams.h"
#include "core/base/sharedstring.h"

class TRenderer;
class TTexture;
struct AtlasEntry_t;

struct AtlasFrame_t {
  AtlasEntry_t* atlas = nullptr;
  TSharedString atlasName;
  TSharedString frameName;
  int32_t atlasX = 0, atlasY = 0;
  int32_t W = 0, H = 0;
};

// Orders names as the framework compares them.
struct SharedStringOrder {
  bool operator()(const TSharedString& a, const TSharedString& b) const { return a.Compare(b) < 0; }
};

struct AtlasEntry_t {
  TSharedString name;
  std::shared_ptr<TTexture> texture;
  std::map<TSharedString, std::unique_ptr<AtlasFrame_t>, SharedStringOrder> frames;
  // Mask rows are maskRowBits pixels long, each row starting on a byte; the
  // first pixel of a byte is its most significant bit.
  int32_t maskRowBits = 0;
  int32_t maskRows = 0;
  std::vector<uint8_t> mask;

  // The mask bit of atlas pixel (x, y); false outside the mask.
  bool MaskBit(int64_t x, int64_t y) const;
};

// Builds the mask of 32-bit pixels (alpha in the top byte), `pitch` pixels per row.
void BuildAlphaMask(const uint32_t* pixels, int32_t pitch, int32_t rows, AtlasEntry_t& entry);

struct AtlasSet_t {
  std::map<TSharedString, std::unique_ptr<AtlasEntry_t>, SharedStringOrder> atlases;
};

// The process-wide set.
AtlasSet_t& GetAtlasSet();

class AtlasImage_t {
 public:
  bool IsValid() const { return frame_ != nullptr || texture_ != nullptr; }
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  void SetTexture(const std::shared_ptr<TTexture>& texture);
  void SetFrame(AtlasFrame_t* frame, bool useMask);
  void Draw(const TDrawParams& params) const;
  bool LockPixels(uint32_t*& pixels, int32_t& pitch) const;
  void UnlockPixels() const;
  // Outside the image nothing is opaque.
  bool IsOpaqueAt(int32_t x, int32_t y, uint8_t threshold) const;
  void MapTexCoord(float& u, float& v) const;
  std::pair<int32_t, int32_t> GetTextureSize() const;
  void ApplyTexture(TRenderer& renderer) const;
  void Assign(const AtlasImage_t& other) { *this = other; }

  // The texture that holds the image: the atlas's for a frame.
  const std::shared_ptr<TTexture>& GetHoldingTexture() const;
  const std::shared_ptr<TTexture>& GetTexture() const { return texture_; }
  AtlasFrame_t* GetFrame() const { return frame_; }
  bool UsesMask() const { return useMask_; }

 private:
  std::shared_ptr<TTexture> texture_;
  AtlasFrame_t* frame_ = nullptr;
  bool useMask_ = true;
};

// Reads <name>.xml and loads each atlas it lists with its frames.
void LoadAtlases(AtlasSet_t& set, const TSharedString& name);
// Removes the atlases <name>.xml lists; images of their frames must not be used afterwards.
void UnloadAtlases(AtlasSet_t& set, const TSharedString& name);
// A frame of that name from the first atlas in name order, else a texture.
AtlasImage_t GetAtlasImage(AtlasSet_t& set, const TSharedString& name, bool tryMaskPair, bool simple);
