/*
 * Routes the cursor's platform calls to the framework's TPlatform and to the SDL desktop's system
 * cursor, unless a test has installed its own object with SetCursorPlatform.
 */
#include "game/ui/cursorplatform.h"

#include "backend/sdl/desktop.h"
#include "core/graphics/texture.h"
#include "core/runtime/platform.h"

namespace {

class TFrameworkCursorPlatform : public CursorPlatform_t {
 public:
  void SetCursorImage(const std::shared_ptr<TTexture>& image) override { SetCursorImageAt(image, 1, 1); }
  void SetCursorImageAt(const std::shared_ptr<TTexture>& image, int hotX, int hotY) override {
    // Holding the image here keeps the texture alive while it is the cursor image, until
    // ReleaseImage or the next image.
    image_ = image;
    // Without a platform object the image is still kept, but nothing is shown.
    if (TPlatform* platform = TPlatform::Get()) platform->SetCursorImage(image.get(), hotX, hotY, 0);
  }
  void SetHardwareCursor(bool on) override {
    if (TPlatform* platform = TPlatform::Get()) platform->SetHardwareCursor(on);
  }
  bool IsArrowShown() const override { return !sdldesktop::IsSystemCursorHidden(); }
  void ShowArrow(bool show) override {
    if (show) {
      sdldesktop::ShowSystemCursor();
    } else {
      sdldesktop::HideSystemCursor();
    }
  }
  void ReleaseImage() override { image_.reset(); }

 private:
  std::shared_ptr<TTexture> image_;
};

CursorPlatform_t* g_override = nullptr;

}  // namespace

CursorPlatform_t& GetCursorPlatform() {
  static TFrameworkCursorPlatform framework;
  return g_override ? *g_override : framework;
}

void SetCursorPlatform(CursorPlatform_t* platform) { g_override = platform; }
