#include "backend/sdl/sdlwindow.h"

#include "backend/sdl/desktop.h"

#include <SDL.h>
#include <SDL_opengl.h>

namespace sdlwindow {

std::unique_ptr<MainWindow> MainWindow::Create(const WindowOptions& options, std::string& error) {
  // Closing the last window must not turn into SDL_QUIT as well.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // The GL library stays loaded for the life of the process: destroying the
  // last window would unload it, and tools that map leaks and crashes to
  // libraries lose track of a driver that is gone.
  static bool glLoaded = false;
  if (!glLoaded && SDL_GL_LoadLibrary(nullptr) == 0) glLoaded = true;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window holds colour only: a frame that tests depth is drawn in the
  // device's own framebuffer, which has its depth buffer (a window's would
  // cost memory for nothing).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
  if (!window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  if (sdldesktop::IsSystemCursorHidden()) SDL_ShowCursor(SDL_DISABLE);
  std::unique_ptr<MainWindow> w(new MainWindow);
  w->window_ = window;
  w->context_ = context;
  return w;
}

MainWindow::~MainWindow() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

void MainWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str()); }

void MainWindow::Raise() {
  SDL_RestoreWindow(static_cast<SDL_Window*>(window_));
  SDL_RaiseWindow(static_cast<SDL_Window*>(window_));
}

void MainWindow::Show(bool fullScreen) {
  SDL_Window* window = static_cast<SDL_Window*>(window_);
  SDL_ShowWindow(window);
  if (fullScreen) {
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
  }
}

void MainWindow::GetSize(int& width, int& height) const {
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &width, &height);
}

void MainWindow::PresentClear(float r, float g, float b) {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  Swap();
}

void MainWindow::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

uint32_t MainWindow::WindowId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(window_)); }

void MainWindow::PostCloseRequest() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = WindowId();
  SDL_PushEvent(&e);
}

PollResult PollProcessEvents(int timeoutMs) {
  SDL_Event e;
  const int got = timeoutMs > 0 ? SDL_WaitEventTimeout(&e, timeoutMs) : SDL_PollEvent(&e);
  if (!got) return PollResult::kNone;
  if (e.type == SDL_QUIT) return PollResult::kQuit;
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
    return PollResult::kCloseRequest;
  return PollResult::kOther;
}

}  // namespace sdlwindow
