#pragma once
// The application object: the platform side under TPlatform (main window,
// folders, identity, clock, events, clipboard, frame task list). TPlatform
// owns it and forwards to it; the real one lives over backend/.

#include <cstdint>
#include <string>

#include "core/base/sharedstring.h"

struct TPlatformEvent;
class GfxDisplay;
struct TPixelPoint;
class TTaskList;
class TTexture;

// What TPlatform asks of the program's host: the main window, data folders,
// identity, clock, events, clipboard and frame task list. The defaults stand
// for a host without that part; TShellAppObject is the program's own, tests
// bring small ones of their own.
class TAppObject {
 public:
  virtual ~TAppObject() = default;

  // Identity settled at construction (a "gamename" setting wins).
  virtual TSharedString GetProductName() const = 0;
  virtual TSharedString GetVersionText() const = 0;
  virtual TSharedString GetBuildTag() const = 0;

  // Start-up, driven by PlatformMain.
  // No foreign windows exist here: every handle is "no window".
  virtual bool IsWindowHandle(uint64_t handle) const { return false; }
  virtual void SetEmbedded(uint64_t externalParent, bool activeXTest) {}
  virtual bool IsEmbedded() const { return false; }
  // Settles the user, common and desktop data folders for the product.
  virtual void SetUpFolders(bool pqHosted) = 0;
  virtual std::string GetUserDataFolder() const = 0;
  virtual std::string GetCommonDataFolder() const = 0;
  virtual std::string GetDesktopFolder() const = 0;
  // The program's folder with a closing "/".
  virtual std::string GetProgramFolder() const = 0;
  virtual bool CreateMainWindow() = 0;

  // Forwards of TPlatform.
  virtual void SetWindowTitle(const TSharedString& title) {}
  virtual bool IsForeground() const { return true; }
  virtual bool SetFullScreen(bool fullScreen) { return false; }
  virtual bool IsFullScreen() const { return false; }
  virtual void GetDisplaySize(int& width, int& height, bool& fullScreen) const {
    width = height = 0;
    fullScreen = false;
  }
  // The next platform event; false when there is none.
  virtual bool GetEvent(TPlatformEvent& event) { return false; }
  virtual uint32_t GetTime() const = 0;
  virtual bool OpenUrl(const TSharedString& address) { return false; }
  virtual void SetMousePos(const TPixelPoint& point) {}
  virtual void SetHardwareCursor(bool hardware) {}
  virtual bool IsFramePresented() const { return true; }
  virtual void OutOfVideoMemory() {}
  virtual void SetCursorImage(TTexture* texture, int hotX, int hotY, int slot) {}
  virtual bool SetClipboardText(const TSharedString& text) { return false; }
  virtual TSharedString GetClipboardText() const { return TSharedString(); }
  virtual void SetDisplayMode(int width, int height, bool fullScreen) {}
  // Hands the stored cursor pictures to the display again (after a mode change or restore).
  virtual void RestoreCursors() {}
  // The display handler re-creates its device while this is on; its end is a mode change.
  virtual void SetDisplayChanging(bool changing) {}
  // The main window's state as the display asks for it: not minimised; the
  // program active (shown, and activated while a change waits for the pump);
  // deactivated or hidden while in full screen.
  virtual bool IsWindowShown() const { return true; }
  virtual bool IsProgramActive() const { return true; }
  virtual bool IsHiddenInFullScreen() const { return false; }
  // Shows the main window after a display change: a window at the screen's
  // corner is centred; in full screen it is raised and takes the keyboard.
  virtual void ShowMainWindow(bool fullScreen) {}
  // The display that makes drawing devices on the main window; null without one.
  virtual GfxDisplay* GetGfxDisplay() { return nullptr; }
  // Called for every setting change while the platform exists.
  virtual void ApplySetting(const TSharedString& key, const TSharedString& value) {}
  virtual TTaskList* GetTaskList() { return nullptr; }
  // Deletes every task of the frame task list.
  virtual void ClearFrameTasks() {}
  virtual void Sleep(uint32_t ms) = 0;
  // Ends the object's own threads; the platform calls it first on shutdown,
  // before the objects those threads look at go away.
  virtual void StopThreads() {}
  // Asks the event pump to end the program (event 4).
  virtual void Quit(int code) = 0;
};
