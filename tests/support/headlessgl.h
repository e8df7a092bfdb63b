#pragma once
// A hidden SDL window with an OpenGL 3.3 core display for the headless GL
// tests (SDL_VIDEODRIVER=offscreen gives Mesa without X), and a display host
// that hands the display to the display handler.
//
// The software driver keeps allocations of its own and unloads the modules
// they come from, so the leak checker cannot suppress them by name: Open turns
// leak checking off for the main thread of a GL test program. The
// device-independent code is leak-checked by the tests over the fake device.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif


#include "backend/gfxdevice.h"
#include "backend/gl/gldisplay.h"
#include "core/graphics/assetmanager.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/graphics/renderer.h"

class HeadlessGl {
 public:
  // Call from SetUpTestSuite; check Display() for success.
  static void Open(const char* title, int width, int height) {
#ifdef __SANITIZE_ADDRESS__
    static bool leakCheckOff = false;
    if (!leakCheckOff) __lsan_disable();
    leakCheckOff = true;
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      ADD_FAILURE() << SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window_ = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
      ADD_FAILURE() << SDL_GetError();
      return;
    }
    display_ = CreateGlDisplay(window_, nullptr).release();
  }
  // Call from TearDownTestSuite.
  static void Close() {
    delete display_;
    display_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
  }
  static GfxDisplay* Display() { return display_; }
  static SDL_Window* Window() { return window_; }

 private:
  static inline SDL_Window* window_ = nullptr;
  static inline GfxDisplay* display_ = nullptr;
};

// Gives the display handler the headless display.
class HeadlessGlHost : public TDisplayHost {
 public:
  GfxDisplay* GetGfxDisplay() override { return HeadlessGl::Display(); }
  void Sleep(uint32_t) override {}
};

// The renderer's back buffer pixel at (x, y) as 0xAARRGGBB.
inline uint32_t BackBufferPixel(int x, int y) {
  GfxSurfacePtr back = GetRenderer()->Backend().GetDevice()->BackBuffer();
  GfxLockedRect lr;
  EXPECT_EQ(back->Lock(nullptr, GfxLock::ReadOnly, lr), GfxErr::Ok);
  const GfxFormat format = back->Desc().format;
  const uint32_t argb = GfxReadColor(format, lr.bits + y * lr.pitch + x * GfxBytesPerPixel(format));
  back->Unlock();
  return argb;
}

// Each test gets a renderer of the given size over the suite's headless
// display (opened with HeadlessGl::Open) and an asset manager of its own.
class HeadlessGlRendererTest : public ::testing::Test {
 protected:
  HeadlessGlRendererTest(int width, int height) : width_(width), height_(height) {}
  void SetUp() override {
    ASSERT_NE(HeadlessGl::Display(), nullptr);
    SetAssetManager(&assets_);
    SetDisplayHost(&host_);
    renderer = GetRenderer();
    renderer->Backend().SetDisplay(width_, height_, false, true);
    ASSERT_NE(renderer->Backend().GetDevice(), nullptr);
  }
  void TearDown() override {
    DestroyRenderer();
    SetDisplayHost(nullptr);
    SetAssetManager(nullptr);
  }

  HeadlessGlHost host_;
  TAssetManager assets_;
  TRenderer* renderer = nullptr;

 private:
  int width_, height_;
};
