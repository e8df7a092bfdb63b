#pragma once
// The pictures of one scene: the parsed "Pict" element and the live set built
// from it, placed on the screen with one scale and origin.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/base/rect.h"
#include "game/play/object.h"
#include "game/pictures/pictsmall.h"

class SpecPictDetector_t;

struct PictMixDesc_t {
  PictMixDesc_t() = default;
  ~PictMixDesc_t();
  PictMixDesc_t(const PictMixDesc_t&) = delete;
  PictMixDesc_t& operator=(const PictMixDesc_t&) = delete;

  // Loads the atlases named by "atlas_xml" first, so items may name frames.
  void Load(const TiXmlElement& element);
  void AddItem(PictSmallDesc_t* item) { items.push_back(item); }

  std::vector<PictSmallDesc_t*> items;
  const TiXmlElement* element = nullptr;
  std::string name;
  std::string startEffectForLastPict;
  bool useMask = false;
};

class PictMix_t final : public Object_t {
 public:
  PictMix_t(const PictMixDesc_t* desc, int32_t originX, int32_t originY, float scale, int32_t deferredCount,
            PictAnimationListener_t* listener);
  ~PictMix_t();
  PictMix_t(const PictMix_t&) = delete;
  PictMix_t& operator=(const PictMix_t&) = delete;

  void Draw() override;
  void Update(float dt) override;

  void LoadDeferred(int32_t lastIndex, float scale);
  void ApplyScale(float scale);
  PictSmall_t* FindPict(const std::string& pictName) const;
  PictSmall_t* GetPict(int32_t index) const;
  int32_t IndexOfPict(const std::string& pictName) const;
  // The topmost picture hit at (x, y) on `screen`. `cover` (may be null) is
  // the open close-up's rectangle: the scene's pictures beneath it are hidden.
  bool PictAt(int32_t x, int32_t y, int32_t& index, int32_t& screen, const TPixelRect* cover = nullptr) const;
  bool PointHitsPict(int32_t x, int32_t y, const PictSmall_t& pict) const;
  int32_t TakeHotspotScreen(PictSmall_t* pict);
  void ClearQuestDetectors();
  // Takes ownership of a quest entry's detector.
  void AddQuestDetector(SpecPictDetector_t* detector) { questDetectors.push_back(detector); }

  int32_t Count() const { return static_cast<int32_t>(pictures.size()); }

  TPixelRect sourceRect;
  TPixelRect destRect;
  TPixelRect destRectAtStart;
  std::string name;
  std::vector<PictSmall_t*> pictures;
  std::vector<PictSmall_t*> hotspots;
  std::vector<SpecPictDetector_t*> portalDetectors;
  std::vector<SpecPictDetector_t*> questDetectors;
  const PictMixDesc_t* description = nullptr;
  float scale = 1.0f;
  bool loaded = false;
  bool useMask = false;
};
