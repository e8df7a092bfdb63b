#pragma once
// What the application shell asks of the display, the window manager and the
// sound system. Each answer has a default for when that part is absent, so the
// shell runs (and is tested) before and without them.

#include <cstdint>

// TApplication's way out to the display, the window manager and the sound
// system: the defaults are what it uses while those are absent;
// TShellAppObject gives it the program's real ones.
class TAppServices {
 public:
  virtual ~TAppServices() = default;

  // Display.
  virtual bool IsDeviceValid() { return true; }
  virtual void RestoreDevice() {}
  virtual bool IsFullScreen() { return false; }
  // Asks for full screen or windowed; returns the display's new state.
  virtual bool SetFullScreen(bool fullScreen) { return false; }
  virtual void ToggleOverlay() {}
  virtual void OnWindowHidden() {}
  // The cursor thread's refresh of the software cursor: true when the cursor
  // was drawn at a position. Runs on the cursor thread and must not draw with
  // the graphics context.
  virtual bool UpdateSoftwareCursor() { return false; }
  virtual bool IsDisplayActive() { return false; }
  // The main thread's side of it, in the idle work: shows the cursor where
  // the thread found the pointer, unless a frame comes anyway.
  virtual void PresentMovedCursor() {}
  // The window procedure's pointer moves (game coordinates) and the pointer leaving the window.
  virtual void MoveSoftwareCursor(int32_t x, int32_t y) {}
  virtual void EraseSoftwareCursor() {}

  // Window manager.
  virtual bool HasWindowManager() { return false; }
  virtual bool IsDrawSuppressed() { return false; }
  virtual bool IsInputBlocked() { return false; }
  virtual void InvalidateWindows() {}
  virtual void StopMovie() {}

  // Sound.
  virtual void SetSoundActive(bool active) {}
  virtual void DispatchSoundNotifications() {}
};
