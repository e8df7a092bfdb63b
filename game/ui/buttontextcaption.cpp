/*
 * Draws a caption as a text block built by the text system: Setup builds the block and stores it
 * with the height, and Draw lays it into a rectangle at the given place.
 */
#include "game/ui/buttontextcaption.h"

#include "core/base/rect.h"
#include "core/text/textblock.h"

ButtonTextCaption_t::ButtonTextCaption_t() = default;
ButtonTextCaption_t::~ButtonTextCaption_t() = default;

void ButtonTextCaption_t::Setup(const TSharedString& text, int32_t width, int32_t height, int32_t alignFlags,
                                const TSharedString& font, int32_t size, const TRgbaColor& colour) {
  height_ = height;
  block_ = CreateTextBlock(text, width, height, alignFlags, font, size, colour);
}

void ButtonTextCaption_t::SetColor(const TRgbaColor& colour) {
  if (block_) block_->SetColor(colour);
}

void ButtonTextCaption_t::Draw(int32_t x, int32_t y, int32_t width) {
  // Before Setup, or with empty text, nothing is drawn; the rectangle spans width by height_ from
  // (x, y).
  if (!block_ || block_->GetText().IsEmpty()) return;
  DrawTextInRect(block_.get(), TPixelRect(x, y, x + width, y + height_), 1.0f, 0, 1.0f, false, nullptr);
}

void InstallButtonTextCaption() {
  SetButtonCaptionFactory([] { return std::make_unique<ButtonTextCaption_t>(); });
}
