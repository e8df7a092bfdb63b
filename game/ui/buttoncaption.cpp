/*
 * Holds one process-wide caption factory and hands out captions from it, falling back to a caption
 * that ignores its setup and draws nothing.
 */
#include "game/ui/buttoncaption.h"

#include <utility>

namespace {

class TSilentCaption : public ButtonCaption_t {
 public:
  void Setup(const TSharedString&, int32_t, int32_t, int32_t, const TSharedString&, int32_t,
             const TRgbaColor&) override {}
  void SetColor(const TRgbaColor&) override {}
  void Draw(int32_t, int32_t, int32_t) override {}
};

TButtonCaptionFactory& CaptionFactory() {
  static TButtonCaptionFactory factory;
  return factory;
}

}  // namespace

void SetButtonCaptionFactory(TButtonCaptionFactory factory) { CaptionFactory() = std::move(factory); }

std::unique_ptr<ButtonCaption_t> CreateButtonCaption() {
  if (CaptionFactory()) {
    // A factory that returns null also gets the silent caption.
    if (auto caption = CaptionFactory()()) return caption;
  }
  return std::make_unique<TSilentCaption>();
}
