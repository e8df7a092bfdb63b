/*
 * Draws a clock face whose fill picture is revealed as a growing sector. The constructor reads the
 * pictures and positions, registers the clock with the platform's restore list and clears the
 * fill's alpha through Run. Start sets the limit, and Update accumulates time so that every
 * updateTime_ seconds SetElapsed recomputes the angle and writes full alpha into the sector of the
 * fill. Draw puts the parts on screen with the hand turned to that angle.
 */
#include "game/play/clock.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "backend/angles.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"
#include "game/ui/button.h"
#include "game/util/curve.h"
#include "game/data/gamedata.h"
#include "game/pictures/polygonfill.h"
#include "game/data/xmldocs.h"

namespace {

// Without these keys the fill is refreshed once a second over a 40-pixel radius.
constexpr float kDefaultUpdateTime = 1.0f;
constexpr float kDefaultFillRadius = 40.0f;

// Reads "x,y"; anything short of two integers gives the origin.
TPixelPoint ReadPoint(const TiXmlElement* e, const char* key) {
  TPixelPoint p;
  const TSharedString text = ReadTextAttr(e, key);
  if (ScanInts(text.CStr(), {&p.x, &p.y}) != 2) p = TPixelPoint();
  return p;
}

// An empty name gives no texture.
std::shared_ptr<TTexture> ReadTexture(const TiXmlElement* e, const char* key) {
  const TSharedString name = ReadTextAttr(e, key);
  return name.IsEmpty() ? nullptr : TTexture::Get(name);
}

}  // namespace

Clock_t::Clock_t(const TiXmlElement* element) {
  if (!element) {
    const TiXmlElement* root = GetMainXml().RootElement();
    element = root ? root->FirstChildElement("GameClock") : nullptr;
  }
  if (TPlatform* platform = TPlatform::Get()) platform->AddRestoreTask(this);
  base_ = ReadTexture(element, "img");
  fill_ = ReadTexture(element, "imgGreen");
  overlay_ = ReadTexture(element, "imgStgn");
  hand_ = ReadTexture(element, "imgClockHand");
  overlayPos_ = ReadPoint(element, "stgnPos");
  fillPos_ = ReadPoint(element, "imgGreenPos");
  updateTime_ = kDefaultUpdateTime;
  fillRadius_ = kDefaultFillRadius;
  ReadFloatAttr(element, "updateTime", updateTime_);
  ReadFloatAttr(element, "fillRad", fillRadius_);
  // The hand is centred horizontally on the fill, with its bottom at the fill's centre: a 100x100
  // fill at 10,20 and an 8x40 hand give 56,30.
  handPos_.x = static_cast<int32_t>(static_cast<float>(fillPos_.x) + static_cast<float>(TextureWidth(fill_)) / 2 -
                                    static_cast<float>(TextureWidth(hand_)) / 2);
  handPos_.y = static_cast<int32_t>(static_cast<float>(fillPos_.y) + static_cast<float>(TextureHeight(fill_)) / 2 -
                                    static_cast<float>(TextureHeight(hand_)));
  // The fill starts with no part revealed.
  Run();
}

Clock_t::~Clock_t() {
  // Not deleted by the list: the restore list only forgets it.
  if (TPlatform* platform = TPlatform::Get()) platform->RemoveRestoreTask(this);
}

void Clock_t::Offset(int32_t dx, int32_t dy) {
  for (TPixelPoint* p : {&basePos_, &overlayPos_, &fillPos_, &handPos_}) {
    p->x += dx;
    p->y += dy;
  }
}

void Clock_t::Start(float timeLimit) {
  timeLimit_ = timeLimit;
  SetElapsed(0);
}

void Clock_t::SetElapsed(float seconds) {
  elapsed_ = seconds;
  // A clock without a limit is full at once rather than dividing by zero.
  degrees_ = timeLimit_ > 0 ? std::min(360.0f, seconds * 360.0f / timeLimit_) : 360.0f;
  // Zero or negative time shows nothing; a 600 s limit at 150 s gives 90 degrees.
  if (seconds <= 0) degrees_ = 0;
  angle_ = degrees_ * kDegreesToRadians;
  if (!fill_) return;
  // One point list is shared by every clock and every call, and it is emptied before each arc.
  static Curve_t sector;
  sector.points.clear();
  const float cx = static_cast<float>(TextureWidth(fill_) / 2), cy = static_cast<float>(TextureHeight(fill_) / 2);
  AppendArcPoints(cx, cy, fillRadius_, -90.0f, degrees_ - 90.0f, sector.points);
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!fill_->Lock(pixels, pitch)) return;
  FillTarget target;
  target.width = TextureWidth(fill_);
  target.height = TextureHeight(fill_);
  // Only the fourth byte of each texel is written, set to 255 inside the sector. Texels outside
  // keep their value, so the revealed part only grows until Run clears it. Lock's pitch counts
  // 32-bit texels, as Run's indexing shows, hence the times four.
  target.firstByte = reinterpret_cast<uint8_t*>(pixels) + 3;
  target.bytesPerPixel = 4;
  target.pitch = pitch * 4;
  FillCurve(target, sector, 255);
  fill_->Unlock();
}

void Clock_t::Update(float dt) {
  elapsed_ += dt;
  sinceUpdate_ += dt;
  if (sinceUpdate_ >= updateTime_) {
    // Time past updateTime_ is dropped, and the angle, and so the hand, moves only at these
    // refreshes.
    sinceUpdate_ = 0;
    SetElapsed(elapsed_);
  }
}

bool Clock_t::Run() {
  if (!fill_) return true;
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!fill_->Lock(pixels, pitch)) return true;
  for (int32_t y = 0; y < TextureHeight(fill_); ++y)
    for (int32_t x = 0; x < TextureWidth(fill_); ++x) {
      uint32_t& texel = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x)];
      // Texels with zero alpha become fully zero; all others keep their colour but lose their
      // alpha, which hides the whole fill until SetElapsed reveals it.
      if ((texel >> 24) == 0) texel = 0;
      texel &= 0x00FFFFFFu;
    }
  fill_->Unlock();
  return true;
}

void Clock_t::Draw() {
  auto draw = [](const std::shared_ptr<TTexture>& t, const TPixelPoint& p) {
    if (t) t->DrawAt(static_cast<float>(p.x), static_cast<float>(p.y), 1.0f, 1.0f, 0.0f, 8);
  };
  // A set button is drawn in place of the base picture.
  if (button_) {
    button_->Render();
  } else {
    draw(base_, basePos_);
  }
  draw(fill_, fillPos_);
  draw(overlay_, overlayPos_);
  if (!hand_) return;
  const float w = static_cast<float>(TextureWidth(hand_)), h = static_cast<float>(TextureHeight(hand_));
  const float s = std::sin(angle_), c = std::cos(angle_);
  // These offsets keep the hand's bottom centre at one point when the picture is turned about its
  // drawn top-left corner: at 90 degrees an 8x40 hand lands 44 right of and 36 below handPos_.
  const float x = static_cast<float>(handPos_.x) + h * s + w * (1 - c) / 2;
  const float y = static_cast<float>(handPos_.y) + h * (1 - c) - w * s / 2;
  hand_->DrawAt(x, y, 1.0f, 1.0f, angle_, 8);
}
