/*
 * Keeps one process-wide factory for the cursor animation; without one, CreateCursorAnimation
 * returns null and the cursor goes without animation.
 */
#include "game/ui/cursoranimation.h"

#include <utility>

namespace {

TCursorAnimationFactory& AnimationFactory() {
  static TCursorAnimationFactory factory;
  return factory;
}

}  // namespace

void SetCursorAnimationFactory(TCursorAnimationFactory factory) { AnimationFactory() = std::move(factory); }

std::unique_ptr<CursorAnimation_t> CreateCursorAnimation(const TiXmlElement& element) {
  return AnimationFactory() ? AnimationFactory()(element) : nullptr;
}
