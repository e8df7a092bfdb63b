#pragma once
// Too many wrong clicks in a short time take the mouse away: the cursor is
// driven in circles for a few seconds, then handed back where it was.

#include <cstdint>
#include <memory>

#include "core/base/rect.h"

class TTexture;
class TiXmlElement;

class ClickPenalty_t {
 public:
  // Reads the EmptyClickCollector element (null: every default).
  void Load(const TiXmlElement* element);
  void OnWrongClick();
  void Reset();
  void Update(float dt);
  // True when it drew the penalty cursor.
  bool Draw();

  bool IsActive() const { return active_; }
  int32_t GetClickCount() const { return clickCount_; }
  const TPixelPoint& GetForcedCursor() const { return forcedCursor_; }

 private:
  int32_t clickCount_ = 0;
  uint32_t testClickCount_ = 7;
  float testTime_ = 7.0f;
  float windowTimer_ = 0;
  float warningTime_ = 5.0f;
  float penaltyTimer_ = 0;
  bool active_ = false;
  TPixelPoint savedCursor_;
  uint32_t circles_ = 2;
  uint32_t radius_ = 200;
  int32_t centerX_ = 425, centerY_ = 360;
  TPixelPoint forcedCursor_;
  std::shared_ptr<TTexture> image_;
};
