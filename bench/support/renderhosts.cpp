/*
 * Gives benchmarks two scoped renderers: each installs a display host, gets the renderer, sets an
 * 800x600 display, runs the caller's body, then destroys the renderer before clearing the host.
 */
#include "bench/support/renderhosts.h"

#include <SDL2/SDL.h>

#include <memory>

#include "backend/fake/fakegfx.h"
#include "backend/gl/gldisplay.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/graphics/renderer.h"

namespace {

// Owns its fake display, so the device lives exactly as long as the host on WithFakeRenderer's
// stack.
class FakeHost : public TDisplayHost {
 public:
  FakeGfxDisplay display;
  GfxDisplay* GetGfxDisplay() override { return &display; }
};

// Only points at a display owned by WithGlRenderer's unique_ptr.
class GlHost : public TDisplayHost {
 public:
  GfxDisplay* display = nullptr;
  GfxDisplay* GetGfxDisplay() override { return display; }
};

}  // namespace

void WithFakeRenderer(const std::function<void(TRenderer*, const std::function<void()>& frameDone)>& body) {
  FakeHost host;
  SetDisplayHost(&host);
  TRenderer* renderer = GetRenderer();
  renderer->Backend().SetDisplay(800, 600, false, true);
  // Clearing the recorded draws and calls keeps the fake device's memory from growing across
  // iterations.
  body(renderer, [&host] {
    host.display.device->draws.clear();
    host.display.device->calls.clear();
  });
  DestroyRenderer();
  SetDisplayHost(nullptr);
}

void WithGlRenderer(benchmark::State& state, const char* title, const std::function<void(TRenderer*)>& body) {
  // On either failure the body never runs; the benchmark is only marked skipped.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video");
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* window = SDL_CreateWindow(title, 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    state.SkipWithError("no window");
    SDL_Quit();
    return;
  }
  {
    std::unique_ptr<GfxDisplay> display = CreateGlDisplay(window, nullptr);
    GlHost host;
    host.display = display.get();
    SetDisplayHost(&host);
    TRenderer* renderer = GetRenderer();
    renderer->Backend().SetDisplay(800, 600, false, true);
    renderer->Backend().SetVsync(false);
    body(renderer);
    DestroyRenderer();
    SetDisplayHost(nullptr);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}
