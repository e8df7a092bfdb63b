/*
 * Forwards display-handler requests to the platform and to its app object, asset manager and
 * window manager. Every call tolerates a missing object. With no app object, the program counts as
 * active and the window as shown and not hidden in full screen, and calls that need the object do
 * nothing. Asset and window calls likewise do nothing without their manager.
 */
#include "core/shell/platformdisplayhost.h"

#include "core/graphics/assetmanager.h"
#include "core/runtime/appobject.h"
#include "core/runtime/platform.h"
#include "core/runtime/task.h"
#include "core/windows/windowmanager.h"

GfxDisplay* TPlatformDisplayHost::GetGfxDisplay() {
  TAppObject* app = platform_.GetAppObject();
  return app ? app->GetGfxDisplay() : nullptr;
}

uint32_t TPlatformDisplayHost::GetTime() { return platform_.GetTime(); }
void TPlatformDisplayHost::Sleep(uint32_t ms) { platform_.Sleep(ms); }

std::string TPlatformDisplayHost::GetSetting(const std::string& key, const std::string& defaultValue) {
  // The setting arrives as a TSharedString and is copied into a std::string.
  return TPlatform::GetSetting(key.c_str(), defaultValue.c_str()).CStr();
}

void TPlatformDisplayHost::SetSetting(const std::string& key, const std::string& value) {
  TPlatform::SetSetting(key.c_str(), value.c_str());
}

void TPlatformDisplayHost::ReleaseAssets() {
  if (TAssetManager* assets = platform_.GetAssetManager()) assets->ReleaseAll();
}

void TPlatformDisplayHost::RestoreAssets() {
  if (TAssetManager* assets = platform_.GetAssetManager()) assets->RestoreAll();
}

bool TPlatformDisplayHost::HasAssets() {
  TAssetManager* assets = platform_.GetAssetManager();
  // True only when a manager exists and holds at least one asset.
  return assets && assets->GetCount() > 0;
}

void TPlatformDisplayHost::RunRestoreTasks() {
  platform_.GetRestoreTaskList().Run(0);
}

bool TPlatformDisplayHost::HasWindowManager() { return platform_.GetWindowManager() != nullptr; }

void TPlatformDisplayHost::InvalidateWindows() {
  if (TWindowManager* windows = platform_.GetWindowManager()) windows->Invalidate();
}

bool TPlatformDisplayHost::IsForeground() { return platform_.IsForeground(); }

// With no app object this reports active rather than inactive.
bool TPlatformDisplayHost::IsProgramActive() {
  TAppObject* app = platform_.GetAppObject();
  return !app || app->IsProgramActive();
}

bool TPlatformDisplayHost::IsWindowShown() {
  TAppObject* app = platform_.GetAppObject();
  return !app || app->IsWindowShown();
}

bool TPlatformDisplayHost::IsHiddenFullscreen() {
  TAppObject* app = platform_.GetAppObject();
  return app && app->IsHiddenInFullScreen();
}

void TPlatformDisplayHost::ShowMainWindow(bool fullscreen) {
  if (TAppObject* app = platform_.GetAppObject()) app->ShowMainWindow(fullscreen);
}

// Hosting is detected by "-pq=" appearing anywhere in the command line; what follows it is not
// checked.
bool TPlatformDisplayHost::IsHostedPq() { return platform_.GetCommandLine().Find("-pq=") >= 0; }

// Quits with status 0.
void TPlatformDisplayHost::PostQuit() { platform_.Quit(0); }

void TPlatformDisplayHost::SetDisplayChanging(bool changing) {
  if (TAppObject* app = platform_.GetAppObject()) app->SetDisplayChanging(changing);
}

// The built-in picture, with its hot spot at the arrow's tip.
void TPlatformDisplayHost::SetDefaultCursor() { platform_.SetCursorImage(nullptr, 2, 2, 0); }

void TPlatformDisplayHost::ReapplyCursorImages() {
  // Does nothing when there is no app object.
  if (TAppObject* app = platform_.GetAppObject()) app->RestoreCursors();
}
