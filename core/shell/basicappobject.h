#pragma once
// The base of the program's application object: the main window with its GL
// context, the data folders, the identity and the clock, without events.
// TShellAppObject builds on it with the event pump and the rest.

#include <memory>
#include <string>

#include "core/runtime/appobject.h"

namespace sdlwindow {
class MainWindow;
}

// The application object's part that needs no event pump: the main window
// and its display, the data folders, the identity and the clock. Used only
// as the base of TShellAppObject.
class TBasicAppObject : public TAppObject {
 public:
  TBasicAppObject();
  ~TBasicAppObject() override;

  TSharedString GetProductName() const override { return productName_; }
  TSharedString GetVersionText() const override { return versionText_; }
  TSharedString GetBuildTag() const override { return buildTag_; }
  void SetUpFolders(bool pqHosted) override;
  std::string GetUserDataFolder() const override { return userFolder_; }
  std::string GetCommonDataFolder() const override { return commonFolder_; }
  std::string GetDesktopFolder() const override { return desktopFolder_; }
  std::string GetProgramFolder() const override { return programFolder_; }
  bool CreateMainWindow() override;
  GfxDisplay* GetGfxDisplay() override;
  void SetWindowTitle(const TSharedString& title) override;
  void ApplySetting(const TSharedString& key, const TSharedString& value) override;
  uint32_t GetTime() const override;
  void Sleep(uint32_t ms) override;
  void Quit(int code) override { quitRequested_ = true; }
  bool IsQuitRequested() const { return quitRequested_; }

  void ShowMainWindow(bool fullScreen) override;

 protected:
  // The main window's size in window coordinates; false without a window.
  bool GetWindowSize(int& width, int& height) const;

 private:
  TSharedString productName_, versionText_, buildTag_;
  std::string programFolder_, userFolder_, commonFolder_, desktopFolder_;
  uint32_t startTime_ = 0;
  bool quitRequested_ = false;
  std::unique_ptr<sdlwindow::MainWindow> window_;
  std::unique_ptr<GfxDisplay> display_;  // made on first use, gone before the window
};
