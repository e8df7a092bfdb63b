// What the display handler needs from the rest of the framework: time,
// settings, the asset and window managers, the application's state and the
// drawing device's display. The platform implements it; every operation has a
// harmless default so tests override only what they look at.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class GfxDisplay;

class TDisplayHost {
 public:
  virtual ~TDisplayHost() = default;

  // The display that creates drawing devices on the main window (null: none).
  virtual GfxDisplay* GetGfxDisplay() { return nullptr; }
  virtual uint32_t GetTime();
  virtual void Sleep(uint32_t ms);

  virtual std::string GetSetting(const std::string& key, const std::string& defaultValue);
  virtual void SetSetting(const std::string& key, const std::string& value);
  bool GetSettingFlag(const std::string& key);

  // Asset manager: release and restore everything, and whether it holds entries.
  virtual void ReleaseAssets() {}
  virtual void RestoreAssets() {}
  virtual bool HasAssets() { return false; }
  // The platform's restore task list.
  virtual void RunRestoreTasks() {}
  // Window manager.
  virtual bool HasWindowManager() { return false; }
  virtual bool IsWindowManagerSuspended() { return false; }
  virtual void InvalidateWindows() {}

  // Application state.
  virtual bool IsProgramActive() { return true; }  // shown, and activated
  virtual bool IsForeground() { return true; }
  virtual bool IsWindowShown() { return true; }  // not minimised
  virtual bool IsHiddenFullscreen() { return false; }
  virtual bool IsHostedPq() { return false; }  // started with "-pq="
  virtual bool IsPortalHostActive() { return false; }
  virtual void SetDisplayChanging(bool changing) {}
  // Centres (windowed), shows and in full screen activates the main window.
  virtual void ShowMainWindow(bool fullscreen) {}

  // The platform's cursor pictures: the built-in default, and re-applying the current ones.
  virtual void SetDefaultCursor() {}
  virtual void ReapplyCursorImages() {}

  // Fatal display failures end the process; "ERROR FALLBACK FAILED" posts a quit.
  virtual void ExitProcess(int code);
  virtual void PostQuit() {}

  // Text of "common:display.xml"; false when it cannot be read.
  virtual bool ReadDisplaySettings(std::string& text);
  virtual bool WriteDisplaySettings(const std::string& text);

 private:
  std::map<std::string, std::string> settings_;
};

// The host the display code uses; a default one until the platform sets its own.
TDisplayHost& GetDisplayHost();
void SetDisplayHost(TDisplayHost* host);
