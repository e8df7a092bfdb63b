/*
 * Counts wrong clicks inside a time window and, once the count reaches its limit, takes the cursor
 * over. Load reads the limits and clears the state, and OnWrongClick counts clicks and switches
 * the penalty on. Update, called each frame, either runs the window clock or drives the cursor
 * round a circle until the warning time is over, then puts it back where the penalty began. Draw
 * shows the penalty picture at the driven point while the penalty runs.
 */
#include "game/play/clickpenalty.h"

#include <tinyxml.h>

#include <cmath>

#include "backend/angles.h"
#include "core/files/log.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "game/ui/cursormanager.h"
#include "game/data/xmldocs.h"

namespace {

// Negative or missing values leave the default in place.
void ReadCount(const TiXmlElement* e, const char* key, uint32_t& value) {
  int32_t v = 0;
  if (ReadIntAttr(e, key, v) && v >= 0) value = static_cast<uint32_t>(v);
}

// Gives the origin when there is no cursor manager.
TPixelPoint CursorPosition() {
  CursorManager_t* cursor = GetCursorManager();
  return cursor ? TPixelPoint{cursor->GetX(), cursor->GetY()} : TPixelPoint();
}

// The game's cursor and the system pointer both go to the point.
void MoveCursor(const TPixelPoint& p) {
  if (CursorManager_t* cursor = GetCursorManager()) cursor->SetPos(p.x, p.y);
  if (TPlatform* platform = TPlatform::Get()) platform->SetMousePos(p);
}

}  // namespace

void ClickPenalty_t::Load(const TiXmlElement* e) {
  ReadCount(e, "testClickCount", testClickCount_);
  ReadFloatAttr(e, "testTime", testTime_);
  ReadFloatAttr(e, "warningTime", warningTime_);
  ReadCount(e, "warningCirclesCount", circles_);
  ReadCount(e, "radiusCircle", radius_);
  ReadIntAttr(e, "centerX", centerX_);
  ReadIntAttr(e, "centerY", centerY_);
  const TSharedString image = ReadTextAttr(e, "imgCursor");
  image_ = image.IsEmpty() ? nullptr : TTexture::Get(image);
  active_ = false;
  clickCount_ = 0;
  windowTimer_ = penaltyTimer_ = 0;
  savedCursor_ = CursorPosition();
}

void ClickPenalty_t::OnWrongClick() {
  if (active_) return;
  ++clickCount_;
  // Only the exact count starts the penalty. Clicks past it, which can happen after a penalty
  // ends, keep counting without starting another until Reset clears the count.
  if (static_cast<uint32_t>(clickCount_) != testClickCount_) return;
  active_ = true;
  LogPrintf("scene: %u wrong clicks: the cursor circles", testClickCount_);
  savedCursor_ = CursorPosition();
  if (CursorManager_t* cursor = GetCursorManager()) cursor->EnableCursor(false);
}

void ClickPenalty_t::Reset() {
  clickCount_ = 0;
  windowTimer_ = 0;
  penaltyTimer_ = 0;
}

void ClickPenalty_t::Update(float dt) {
  if (!active_) {
    windowTimer_ += dt;
    // The window is fixed, not sliding: it restarts testTime_ seconds after the last reset,
    // whenever the clicks came.
    if (testTime_ <= windowTimer_) Reset();
    return;
  }
  penaltyTimer_ += dt;
  if (penaltyTimer_ > warningTime_) {
    MoveCursor(savedCursor_);
    if (CursorManager_t* cursor = GetCursorManager()) cursor->EnableCursor(true);
    active_ = false;
    LogPrintf("scene: the cursor is free again");
    return;
  }
  // With the defaults (2 circles, 5 s, radius 200, centre 425,360) the cursor starts at 625,360,
  // is at 225,360 after 1.25 s and is back at the start after 2.5 s.
  const float turns = warningTime_ > 0 ? penaltyTimer_ / warningTime_ : 0.0f;
  const float angle = turns * static_cast<float>(circles_) * 360.0f * kDegreesToRadians;
  forcedCursor_ = TPixelPoint{static_cast<int32_t>(std::cos(angle) * static_cast<float>(radius_) + static_cast<float>(centerX_)),
                              static_cast<int32_t>(std::sin(angle) * static_cast<float>(radius_) + static_cast<float>(centerY_))};
  MoveCursor(forcedCursor_);
}

bool ClickPenalty_t::Draw() {
  CursorManager_t* cursor = GetCursorManager();
  if (!active_ || !image_ || !cursor || !cursor->IsCustomCursor()) return false;
  image_->DrawAt(static_cast<float>(forcedCursor_.x), static_cast<float>(forcedCursor_.y), 1.0f, 1.0f, 0.0f, 0);
  return true;
}
