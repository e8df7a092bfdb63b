#pragma once
// What the game cursor needs of the platform: the cursor image the framework
// draws, switching that cursor on and off, and the system's own arrow.

#include <memory>

class TTexture;

class CursorPlatform_t {
 public:
  virtual ~CursorPlatform_t() = default;
  // Hot spot (1, 1), cursor slot 0; null when the picture could not be loaded.
  virtual void SetCursorImage(const std::shared_ptr<TTexture>& image) = 0;
  // The same with a hot spot of the picture's own (a mini-game's field cursor).
  virtual void SetCursorImageAt(const std::shared_ptr<TTexture>& image, int hotX, int hotY) { SetCursorImage(image); }
  virtual void SetHardwareCursor(bool on) = 0;
  virtual bool IsArrowShown() const = 0;
  virtual void ShowArrow(bool show) = 0;
  // Lets go of the last image when the cursor manager goes.
  virtual void ReleaseImage() {}
};

// The platform's; a test may put its own in place (null returns to it).
CursorPlatform_t& GetCursorPlatform();
void SetCursorPlatform(CursorPlatform_t* platform);
