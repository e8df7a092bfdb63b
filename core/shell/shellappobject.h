#pragma once
// The application object of the finished program: the main window, folders
// and identity of TBasicAppObject, with the event pump, the frame task list,
// the single-instance guard, the cursor thread and the desktop services.

#include <memory>
#include <string>

#include "core/shell/application.h"
#include "core/shell/basicappobject.h"

// The application object the program runs with (made by Create and handed to
// TPlatform): TBasicAppObject's window, folders and identity, with events,
// frame tasks, the single-instance guard and the cursor thread from its
// TApplication, and the desktop services (clipboard, links, display modes).
class TShellAppObject : public TBasicAppObject {
 public:
  // Null when another copy of the program runs (unless allowMultiple): that
  // copy was asked to come to the front and this process ends with 0.
  static std::unique_ptr<TShellAppObject> Create(bool allowMultiple);

  explicit TShellAppObject(std::unique_ptr<TOsEventSource> source);
  ~TShellAppObject() override;

  TApplication& Application() { return mApp; }

  bool CreateMainWindow() override;
  bool GetEvent(TPlatformEvent& event) override;
  TTaskList* GetTaskList() override { return &mApp.FrameTasks(); }
  void ClearFrameTasks() override { mApp.FrameTasks().Clear(); }
  void Quit(int code) override { mApp.PostQuit(); }
  void StopThreads() override { mApp.StopCursorThread(); }
  bool SetClipboardText(const TSharedString& text) override;
  TSharedString GetClipboardText() const override;
  bool OpenUrl(const TSharedString& address) override;
  void SetMousePos(const TPixelPoint& point) override;
  void ApplySetting(const TSharedString& key, const TSharedString& value) override;
  bool IsForeground() const override;

  // The display: modes, full screen, the cursor pictures.
  void SetDisplayMode(int width, int height, bool fullScreen) override;
  bool SetFullScreen(bool fullScreen) override;
  bool IsFullScreen() const override;
  void GetDisplaySize(int& width, int& height, bool& fullScreen) const override;
  void SetCursorImage(TTexture* texture, int hotX, int hotY, int slot) override;
  void SetHardwareCursor(bool hardware) override;
  void RestoreCursors() override;
  void SetDisplayChanging(bool changing) override;
  bool IsWindowShown() const override { return mApp.IsShown(); }
  bool IsProgramActive() const override { return mApp.IsProgramActive(); }
  bool IsHiddenInFullScreen() const override { return mApp.IsHiddenInFullScreen(); }

 private:
  class Services;
  struct CursorSlot {
    std::shared_ptr<TTexture> texture;
    int hotX = 0, hotY = 0;
    bool set = false;
  };

  void HandCursorToDisplay(int slot);
  // Window coordinates to game coordinates, from the window's size and the game's.
  void UpdatePointerMapping();

  std::unique_ptr<Services> mServices;
  TApplication mApp;
  CursorSlot mCursors[2];
  std::shared_ptr<TTexture> mBuiltinCursor;
  bool mHardwareCursor = true;
  bool mFixedScale = false;  // "viewportscale" set: the scale is not derived
};

// Only web pages are opened: any other address could name a local program.
bool IsWebAddress(const char* address);
