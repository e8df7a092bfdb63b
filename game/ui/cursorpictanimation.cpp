/*
 * Wraps a scene picture as the cursor animation: Create reads it from XML, the object owns it and
 * deletes it with DeletePictSmall, and the other methods forward playing, moving and drawing to
 * it.
 */
#include "game/ui/cursorpictanimation.h"

#include <tinyxml.h>

#include "game/pictures/pictsmall.h"
#include "game/pictures/pictsmallanim.h"

std::unique_ptr<CursorAnimation_t> CursorPictAnimation_t::Create(const TiXmlElement& element) {
  // The cursor's picture is always an animation, whatever the element says.
  TiXmlElement animated(element);
  animated.SetAttribute("animation", "1");
  PictSmall_t* pict = PictSmall_t::CreateFromXml(animated, true);
  if (!pict) return nullptr;
  return std::make_unique<CursorPictAnimation_t>(pict);
}

CursorPictAnimation_t::CursorPictAnimation_t(PictSmall_t* pict) : pict_(pict) {}

CursorPictAnimation_t::~CursorPictAnimation_t() { DeletePictSmall(pict_); }

bool CursorPictAnimation_t::HasFrames() const {
  // Only a picture of the animated kind with at least one frame counts.
  const auto* anim = dynamic_cast<const PictSmallAnim_t*>(pict_);
  return anim && !anim->frames.empty();
}

void CursorPictAnimation_t::Update(float seconds) {
  if (playing_) pict_->UpdateEffect(seconds);
}

void CursorPictAnimation_t::MoveTo(int x, int y) {
  TPixelRect& r = pict_->screenRect;
  // Keeps width and height, and copies the new screen rectangle into sceneRect as well.
  r = TPixelRect::FromXYWH(x, y, r.right - r.left, r.bottom - r.top);
  pict_->sceneRect = r;
}

void CursorPictAnimation_t::Draw() { pict_->Draw(0, 0); }

void InstallCursorPictAnimation() { SetCursorAnimationFactory(&CursorPictAnimation_t::Create); }
