#pragma once
// A picture's running effect, described by name in the main data document's
// "PictEffects" section. This is the part the scene pictures rely on: the
// shared state, the overall time limit, the end report and drawing from the
// state; the elementary effects come with the full effect library.

#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "core/base/vec.h"
#include "game/atlasimage.h"

class PictSmall_t;

// Told when a picture's effect ends; may clear keep to leave the finished
// effect attached and drawing.
class TEffHolder_t {
 public:
  virtual void OnEffect(PictSmall_t* pict, const std::string& effectName, bool& keep) {
    (void)pict;
    (void)effectName;
    (void)keep;
  }

 protected:
  ~TEffHolder_t() = default;
};

class PictEff_t {
 public:
  PictEff_t() = default;
  PictEff_t(const PictEff_t&) = delete;
  PictEff_t& operator=(const PictEff_t&) = delete;

  bool Load(const TiXmlElement& element);
  // True once the effect has ended.
  bool Update(float dt);
  void Draw();
  void ResetOffset() { curPos = basePos; }
  void SetAlpha(int32_t value) { alpha = value; }

  std::string name;
  TEffHolder_t* listener = nullptr;
  AtlasImage_t image;
  TVec2 basePos;
  int32_t srcHeight = 0, srcWidth = 0;
  TVec2 size;
  TVec2 curPos;
  int32_t alpha = 255;
  float time = -10;
  float clock = 0;
  bool keepZOrder = false;
  bool drawOverAll = false;
  TVec2 scale{1, 1};
  float angle = 0;
  float zoomFactor = 1;
  float endTime = 0;
  TVec2 moveTarget;
  bool finishedKept = false;
};
