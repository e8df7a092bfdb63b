#pragma once
// The display handler's view of the running program: the main window's
// drawing display, the framework clock and settings, assets, restore tasks,
// the window manager and the application's state.

#include "core/graphics/displayhandlerhost.h"

class TPlatform;

class TPlatformDisplayHost : public TDisplayHost {
 public:
  explicit TPlatformDisplayHost(TPlatform& platform) : platform_(platform) {}

  GfxDisplay* GetGfxDisplay() override;
  uint32_t GetTime() override;
  void Sleep(uint32_t ms) override;
  std::string GetSetting(const std::string& key, const std::string& defaultValue) override;
  void SetSetting(const std::string& key, const std::string& value) override;
  void ReleaseAssets() override;
  void RestoreAssets() override;
  bool HasAssets() override;
  void RunRestoreTasks() override;
  bool HasWindowManager() override;
  void InvalidateWindows() override;
  bool IsForeground() override;
  bool IsProgramActive() override;
  bool IsWindowShown() override;
  bool IsHiddenFullscreen() override;
  void ShowMainWindow(bool fullscreen) override;
  bool IsHostedPq() override;
  void PostQuit() override;
  void SetDisplayChanging(bool changing) override;
  void SetDefaultCursor() override;
  void ReapplyCursorImages() override;

 private:
  TPlatform& platform_;
};
