#pragma once
// The application object of the finished program: the main window, folders
// and identity of TBasicAppObject, with the event pump, the frame task list,
// the single-instance guard, the cursor thread and the desktop services.

#include <memory>
#include <string>

#include "core/platform/application.h"
#include "core/platform/basicappobject.h"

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

 private:
  class Services;

  std::unique_ptr<Services> mServices;
  TApplication mApp;
};

// Only web pages are opened: any other address could name a local program.
bool IsWebAddress(const char* address);
