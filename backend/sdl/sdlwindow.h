#pragma once
// The program's main window over SDL2, with an OpenGL context that belongs
// to the thread that made it. Closing the window arrives as a close request,
// never as a request to quit the program.

#include <cstdint>
#include <memory>
#include <string>

namespace sdlwindow {

struct WindowOptions {
  std::string title;
  int width = 480;
  int height = 360;
  bool resizable = true;
  bool visible = true;
};

class MainWindow {
 public:
  // Initialises SDL video as needed; empty when the window or its GL
  // context cannot be had (the reason in error).
  static std::unique_ptr<MainWindow> Create(const WindowOptions& options, std::string& error);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void SetTitle(const std::string& title);
  void Raise();
  // After a display change: the window is shown (the display placed it); in
  // full screen it is raised and takes the keyboard (there may be no window
  // manager to give it).
  void Show(bool fullScreen);
  void GetSize(int& width, int& height) const;
  // Clears the back buffer and shows it: enough for a window with nothing
  // drawn yet.
  void PresentClear(float r, float g, float b);
  void Swap();
  uint32_t WindowId() const;
  // Queues the close request that the window's close button gives.
  void PostCloseRequest();
  // The SDL_Window* and SDL_GLContext, for the other backend parts.
  void* NativeWindow() const { return window_; }
  void* GlContext() const { return context_; }

 private:
  MainWindow() = default;
  void* window_ = nullptr;
  void* context_ = nullptr;
};

// What the minimal poll of the main window saw.
enum class PollResult { kNone, kCloseRequest, kQuit, kOther };
// One pending event of the process, or kNone. Waits up to timeoutMs for one.
// A close request of any window of the process counts.
PollResult PollProcessEvents(int timeoutMs);

}  // namespace sdlwindow
