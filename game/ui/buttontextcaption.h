#pragma once
// The program's button caption: a laid-out text block of the text system,
// drawn at the button's caption place.

#include <memory>

#include "game/ui/buttoncaption.h"

class TTextBlock;

class ButtonTextCaption_t : public ButtonCaption_t {
 public:
  ButtonTextCaption_t();
  ~ButtonTextCaption_t() override;

  void Setup(const TSharedString& text, int32_t width, int32_t height, int32_t alignFlags,
             const TSharedString& font, int32_t size, const TRgbaColor& colour) override;
  void SetColor(const TRgbaColor& colour) override;
  void Draw(int32_t x, int32_t y, int32_t width) override;

 private:
  std::unique_ptr<TTextBlock> block_;
  int32_t height_ = 0;
};

// Makes every game button's caption a text block.
void InstallButtonTextCaption();
