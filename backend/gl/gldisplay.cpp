// The OpenGL display: the window's cursor, the desktop's size and message
// boxes, and the device made over the window's GL context.
#include "backend/gl/gldisplay.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "backend/gl/gldevice.h"
#include "backend/sdl/windowplacement.h"

namespace {

using glbackend::GlDevice;
using glbackend::GlShared;

class GlDisplay final : public GfxDisplay {
 public:
  GlDisplay(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  ~GlDisplay() override {
    if (cursor_) SDL_FreeCursor(cursor_);
    if (ownContext_ && context_) SDL_GL_DeleteContext(context_);
  }

  bool SetSystemCursor(const std::vector<uint32_t>& argb, int32_t width, int32_t height, int32_t hotX,
                       int32_t hotY) override {
    if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height) return false;
    std::vector<uint32_t> pixels(argb.begin(), argb.begin() + static_cast<size_t>(width) * height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(pixels.data(), width, height, 32, width * 4,
                                                    0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (!surface) return false;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, std::clamp(hotX, 0, width - 1),
                                               std::clamp(hotY, 0, height - 1));
    SDL_FreeSurface(surface);
    if (!cursor) return false;
    SDL_SetCursor(cursor);
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = cursor;
    return true;
  }

  void ShowSystemCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

  GfxDesktopInfo Desktop() override {
    GfxDesktopInfo info;
    SDL_DisplayMode mode;
    const int index = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    if (SDL_GetDesktopDisplayMode(index, &mode) == 0) {
      info.width = mode.w;
      info.height = mode.h;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (window_ && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
      info.frameX = left;
      info.frameY = bottom;
      info.caption = std::max(0, top - bottom);
    }
    return info;
  }

  GfxResult CreateDevice(const GfxCreateParams& p, std::unique_ptr<GfxDevice>& out) override {
    out.reset();
    if (!window_ || p.width <= 0 || p.height <= 0) return GfxErr::InvalidArg;
    if (!context_) {
      context_ = SDL_GL_CreateContext(window_);
      if (!context_) {
        SDL_Log("OpenGL context: %s", SDL_GetError());
        return GfxErr::Fail;
      }
      ownContext_ = true;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return GfxErr::Fail;
    const bool wasFullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (p.fullscreen) {
      if (!wasFullScreen) RememberWindowedPlace();
      // The window covers the display itself before it asks for full screen:
      // without a window manager nobody else resizes it, and SDL would report
      // the display's size for a window that kept its old one (the picture
      // cut, the pointer off). Where the display's bounds are unknown, the
      // game's size keeps the drawing surface whole.
      SDL_Rect bounds{};
      const int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
      if (SDL_GetDisplayBounds(index, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
      } else {
        SDL_SetWindowSize(window_, p.width, p.height);
      }
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, p.width, p.height);
      // Leaving full screen, the window would go back where it was put to
      // cover the display, its title bar above it under a window manager.
      if (wasFullScreen) PlaceWindowed(p.width, p.height);
    }
    auto shared = std::make_shared<GlShared>();
    if (!shared->gl.Load()) return GfxErr::Fail;
    auto device = std::make_unique<GlDevice>(window_, shared);
    std::string error;
    if (!device->Init(p, error)) {
      SDL_Log("OpenGL device: %s", error.c_str());
      return GfxErr::Fail;
    }
    out = std::move(device);
    return GfxErr::Ok;
  }

  void ShowMessage(const std::string& title, const std::string& text, int32_t icon) override {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      SDL_Log("%s: %s", title.c_str(), text.c_str());
      return;
    }
    const Uint32 flags = icon == 1 ? SDL_MESSAGEBOX_ERROR
                         : icon == 2 ? SDL_MESSAGEBOX_WARNING
                                     : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), window_);
  }

 private:
  // The display the window is on; false when SDL cannot say.
  bool DisplayBounds(windowplacement::Rect& out) const {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0 || bounds.w <= 0 ||
        bounds.h <= 0)
      return false;
    out = {bounds.x, bounds.y, bounds.w, bounds.h};
    return true;
  }

  // The windowed place and frame, before the window covers the display: the
  // place is kept only when the frame lies whole on the display there.
  void RememberWindowedPlace() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0)
      frame_ = {std::max(0, top), std::max(0, left), std::max(0, bottom), std::max(0, right)};
    windowplacement::Rect picture, display;
    SDL_GetWindowPosition(window_, &picture.x, &picture.y);
    SDL_GetWindowSize(window_, &picture.w, &picture.h);
    hasWindowedPlace_ = DisplayBounds(display) && windowplacement::FrameOnDisplay(picture, frame_, display);
    windowedPlace_ = {picture.x, picture.y};
  }

  void PlaceWindowed(int width, int height) {
    windowplacement::Rect display;
    if (!DisplayBounds(display)) {
      const int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(index), SDL_WINDOWPOS_CENTERED_DISPLAY(index));
      return;
    }
    const windowplacement::Point place = windowplacement::WindowedPlace(
        hasWindowedPlace_ ? &windowedPlace_ : nullptr, width, height, frame_, display);
    // A window manager puts the frame's corner where the window is asked to
    // go; SDL moves the asked place by the frame it knows of, which just
    // after full screen is none yet. So the place asked for is the frame's
    // corner, plus what SDL will take off again: a window that goes full
    // screen and back stays where it was, without creeping by its title bar.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = 0;
    SDL_SetWindowPosition(window_, place.x - frame_.left + std::max(0, left), place.y - frame_.top + std::max(0, top));
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  bool ownContext_ = false;
  SDL_Cursor* cursor_ = nullptr;
  windowplacement::Point windowedPlace_;
  bool hasWindowedPlace_ = false;
  windowplacement::Frame frame_;
};

}  // namespace

std::unique_ptr<GfxDisplay> CreateGlDisplay(void* sdlWindow, void* glContext) {
  return std::make_unique<GlDisplay>(static_cast<SDL_Window*>(sdlWindow),
                                     static_cast<SDL_GLContext>(glContext));
}

