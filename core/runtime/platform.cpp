/*
 * Implements the platform facade. Settings sit in a process-wide map, so they work whether or not
 * a platform object exists. The current platform and the process flags are file-scope statics that
 * the start-up sets. Most members forward to the application object and give false, zero or empty
 * when there is none. Optional services come from the GetPlatformServices hooks, and a missing
 * hook skips the step.
 */
#include "core/runtime/platform.h"

#include "core/base/rect.h"
#include "core/runtime/appobject.h"
#include "core/runtime/cheatcode.h"
#include "core/runtime/services.h"

namespace {

// Null until the start-up calls SetCurrent.
TPlatform* g_platform = nullptr;
// Set by any SetSetting of "legacylinewrap", whatever its value, and cleared only by
// ResetForTests.
bool g_legacyLineWrap = false;
bool g_firstPeek = false;
// Null means GetTime subtracts nothing.
uint32_t (*g_heldTime)() = nullptr;

// Settles "cheatmode" from the code and the key; the derived code itself
// is never stored.
void EvaluateCheatMode() {
  const TSharedString code = TPlatform::GetSetting("cheatcode");
  const TSharedString key = TPlatform::GetSetting("encryptionkey");
  // When either setting is empty the function returns early, so an earlier "cheatmode" value stays
  // as it was.
  if (code.IsEmpty() || key.IsEmpty()) return;
  const bool on = CheatCodeMatches(code.CStr(), TPlatform::GetSetting("computerid").CStr(), key.CStr());
  // Writes the map directly rather than through SetSetting, so it neither recurses nor tells the
  // application object.
  GetSettingsMap()[TSharedString("cheatmode")] = on ? "1" : "0";
}

}  // namespace

TPlatform* TPlatform::Get() { return g_platform; }

TSharedString TPlatform::GetSetting(const TSharedString& key, const TSharedString& defaultValue) {
  const TSettingsMap& map = GetSettingsMap();
  auto it = map.find(key);
  // Only an absent key yields the default; a key stored with an empty value returns empty.
  return it == map.end() ? defaultValue : it->second;
}

void TPlatform::SetSetting(const TSharedString& key, const TSharedString& value) {
  GetSettingsMap()[key] = value;
  // The map is written first so that EvaluateCheatMode reads the new value.
  if (key == TSharedString("encryptionkey") || key == TSharedString("cheatcode")) EvaluateCheatMode();
  if (key == TSharedString("legacylinewrap")) g_legacyLineWrap = true;
  // The application object hears of settings only once the platform exists and holds one.
  if (g_platform && g_platform->app_) g_platform->app_->ApplySetting(key, value);
}

void TPlatform::ResetForTests() {
  // The current platform pointer and the held-time source are left as they are.
  GetSettingsMap().clear();
  g_legacyLineWrap = false;
  g_firstPeek = false;
}

bool TPlatform::IsLegacyLineWrap() { return g_legacyLineWrap; }
bool TPlatform::IsFirstPeek() { return g_firstPeek; }
void TPlatform::SetHeldTimeSource(uint32_t (*heldTime)()) { g_heldTime = heldTime; }
void TPlatform::SetCurrent(TPlatform* platform) { g_platform = platform; }
void TPlatform::SetFirstPeek() { g_firstPeek = true; }

TTaskList* TPlatform::GetTaskList() const { return app_ ? app_->GetTaskList() : nullptr; }

void TPlatform::AddTask(TTask* task) {
  if (TTaskList* list = GetTaskList()) {
    list->Add(task);
  } else {
    // Ownership passes on every call: with no list, the task is deleted at once.
    delete task;  // the list would have owned it
  }
}

bool TPlatform::RemoveTask(TTask* task) {
  TTaskList* list = GetTaskList();
  // With no list this returns false and the task stays the caller's.
  return list && list->Remove(task);
}

bool TPlatform::InitSound() {
  TPlatformServices& s = GetPlatformServices();
  // The manager is made once; if Initialize fails, it is kept and a later call retries on the same
  // object.
  if (!soundManager_ && s.createSoundManager) soundManager_ = s.createSoundManager();
  if (!soundManager_ || !s.initializeSound) return false;
  return s.initializeSound(soundManager_);
}

void TPlatform::CreateRenderer() {
  TPlatformServices& s = GetPlatformServices();
  // The flag is set only after the hook ran, so a call made before the hook exists can be repeated
  // later.
  if (rendererMade_ || !s.createRenderer) return;
  s.createRenderer();
  rendererMade_ = true;
}

uint32_t TPlatform::Random() { return random_.Next(); }

bool TPlatform::CreateGuid(uint8_t guid[16]) {
  TPlatformServices& s = GetPlatformServices();
  // False when no hook is installed.
  return s.createGuid && s.createGuid(guid);
}

void TPlatform::SetWindowTitle(const TSharedString& title) { if (app_) app_->SetWindowTitle(title); }
bool TPlatform::CreateMainWindow() { return app_ && app_->CreateMainWindow(); }
bool TPlatform::IsForeground() const { return app_ && app_->IsForeground(); }
bool TPlatform::SetFullScreen(bool fullScreen) { return app_ && app_->SetFullScreen(fullScreen); }
bool TPlatform::IsFullScreen() const { return app_ && app_->IsFullScreen(); }

void TPlatform::GetDisplaySize(int& width, int& height, bool& fullScreen) const {
  // The outputs are zeroed first so they are defined even without an application object.
  width = height = 0;
  fullScreen = false;
  if (app_) app_->GetDisplaySize(width, height, fullScreen);
}

bool TPlatform::GetEvent(TPlatformEvent& event) { return app_ && app_->GetEvent(event); }
// Game time stands still while a portal host holds the game paused.
uint32_t TPlatform::GetTime() const { return app_ ? app_->GetTime() - (g_heldTime ? g_heldTime() : 0) : 0; }
bool TPlatform::OpenUrl(const TSharedString& address) { return app_ && app_->OpenUrl(address); }
void TPlatform::SetMousePos(const TPixelPoint& point) { if (app_) app_->SetMousePos(point); }
void TPlatform::SetHardwareCursor(bool hardware) {
  // Recorded even without an application object, so IsHardwareCursor reports the last request.
  hardwareCursor_ = hardware;
  if (app_) app_->SetHardwareCursor(hardware);
}
// With no application object, a frame counts as presented.
bool TPlatform::IsFramePresented() const { return !app_ || app_->IsFramePresented(); }
void TPlatform::OutOfVideoMemory() { if (app_) app_->OutOfVideoMemory(); }

void TPlatform::SetCursorImage(TTexture* texture, int hotX, int hotY, int slot) {
  if (app_) app_->SetCursorImage(texture, hotX, hotY, slot);
}

bool TPlatform::SetClipboardText(const TSharedString& text) { return app_ && app_->SetClipboardText(text); }
TSharedString TPlatform::GetClipboardText() const { return app_ ? app_->GetClipboardText() : TSharedString(); }

void TPlatform::SetDisplayMode(int width, int height, bool fullScreen) {
  TPlatformServices& s = GetPlatformServices();
  // Skipped until a window manager exists; the root screen is ensured before the mode changes, and
  // cursors are restored last, after the renderer reset.
  if (s.ensureScreen && windowManager_) s.ensureScreen(windowManager_, width, height);
  if (app_) app_->SetDisplayMode(width, height, fullScreen);
  if (s.resetRenderer) s.resetRenderer(width, height, fullScreen);
  if (app_) app_->RestoreCursors();
}

void TPlatform::Sleep(uint32_t ms) { if (app_) app_->Sleep(ms); }
void TPlatform::Quit(int code) { if (app_) app_->Quit(code); }
