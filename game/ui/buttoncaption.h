#pragma once
// The text line drawn on a game button. The text system supplies the real
// one through the factory; without it a caption keeps its values and draws
// nothing.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/colour.h"
#include "core/base/sharedstring.h"

class ButtonCaption_t {
 public:
  virtual ~ButtonCaption_t() = default;
  virtual void Setup(const TSharedString& text, int32_t width, int32_t height, int32_t alignFlags,
                     const TSharedString& font, int32_t size, const TRgbaColor& colour) = 0;
  virtual void SetColor(const TRgbaColor& colour) = 0;
  // Draws the laid-out text with its top-left corner at (x, y).
  virtual void Draw(int32_t x, int32_t y, int32_t width) = 0;
};

using TButtonCaptionFactory = std::function<std::unique_ptr<ButtonCaption_t>()>;
void SetButtonCaptionFactory(TButtonCaptionFactory factory);
std::unique_ptr<ButtonCaption_t> CreateButtonCaption();
