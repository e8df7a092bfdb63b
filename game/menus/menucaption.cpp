/*
 * Supplies a button caption that lays its text out in a text block; InstallTextButtonCaptions
 * makes the caption factory produce it.
 */
#include "game/menus/menucaption.h"

#include <memory>

#include "core/text/textblock.h"
#include "game/ui/buttoncaption.h"

namespace {

class TextButtonCaption_t : public ButtonCaption_t {
 public:
  // Each Setup drops the old block. Empty text or a non-positive size leaves no block, and Draw
  // then draws nothing.
  void Setup(const TSharedString& text, int32_t width, int32_t height, int32_t alignFlags, const TSharedString& font,
             int32_t size, const TRgbaColor& colour) override {
    block_.reset();
    height_ = height;
    if (text.IsEmpty() || width <= 0 || height <= 0) return;
    block_ = CreateTextBlock(text, width, height, alignFlags, font, size, colour);
  }
  void SetColor(const TRgbaColor& colour) override {
    if (block_) block_->SetColor(colour);
  }
  void Draw(int32_t x, int32_t y, int32_t width) override {
    if (block_) DrawTextInRect(block_.get(), TPixelRect(x, y, x + width, y + height_), 1.0f, 0, 1.0f, false, nullptr);
  }

 private:
  std::unique_ptr<TTextBlock> block_;
  int32_t height_ = 0;
};

}  // namespace

void InstallTextButtonCaptions() {
  SetButtonCaptionFactory([] { return std::make_unique<TextButtonCaption_t>(); });
}
