#include "game/ui/cursoranimation.h"

#include <utility>

namespace {

TCursorAnimationFactory& Factory() {
  static TCursorAnimationFactory factory;
  return factory;
}

}  // namespace

void SetCursorAnimationFactory(TCursorAnimationFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<CursorAnimation_t> CreateCursorAnimation(const TiXmlElement& element) {
  return Factory() ? Factory()(element) : nullptr;
}
