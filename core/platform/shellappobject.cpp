/*
 * The desktop application object over SDL. Create builds it on an SDL event source and, unless
 * several copies are allowed, stops when the single-instance guard finds another copy. The nested
 * Services answers the event pump and the cursor thread by looking up the display, renderer,
 * window manager and sound manager on every call, and treats a missing one as "nothing to do".
 * Construction starts the cursor thread and destruction stops it. Clipboard, focus, URL and mouse
 * calls go to the desktop layer, with mouse positions scaled by the viewport scale.
 */
#include "core/platform/shellappobject.h"

#include <cctype>

#include "backend/posix/process.h"
#include "backend/posix/singleinstance.h"
#include "backend/sdl/desktop.h"
#include "core/base/rect.h"
#include "core/files/log.h"
#include "core/graphics/displayhandler.h"
#include "core/graphics/renderer.h"
#include "core/platform/appservices.h"
#include "core/platform/platform.h"
#include "core/sound/soundmanager.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"

// What the pump and the cursor thread ask of the rest of the program, answered
// through the application object, the display and the platform as far as they
// exist. The display composes the software cursor when it presents (the GL
// context belongs to the main thread), so the cursor thread is never told that
// a cursor needs drawing and only keeps its slow beat.
class TShellAppObject::Services : public TAppServices {
 public:
  explicit Services(TShellAppObject& owner) : mOwner(owner) {}
  bool IsDeviceValid() override {
    TDxDisplayHandler* display = GetDisplayHandler();
    // With no display there is no device to lose, so it counts as valid.
    return !display || display->IsDeviceValid();
  }
  void RestoreDevice() override {
    if (TDxDisplayHandler* display = GetDisplayHandler()) display->Restore();
  }
  bool IsFullScreen() override { return mOwner.IsFullScreen(); }
  bool SetFullScreen(bool fullScreen) override {
    // Reports the mode actually reached, which can differ from the one asked for.
    mOwner.SetFullScreen(fullScreen);
    return mOwner.IsFullScreen();
  }
  void ToggleOverlay() override {
    if (TRenderer* renderer = GetRenderer()) renderer->ToggleOverlay();
  }
  bool HasWindowManager() override { return Windows() != nullptr; }
  // Without a window manager, drawing is not suppressed and input is not blocked.
  bool IsDrawSuppressed() override { return Windows() && Windows()->IsDrawSuppressed(); }
  bool IsInputBlocked() override { return Windows() && Windows()->IsInputBlocked(); }
  void InvalidateWindows() override {
    if (TWindowManager* windows = Windows()) windows->Invalidate();
  }
  void StopMovie() override {
    TWindowManager* windows = Windows();
    // The chain stops quietly when there is no window manager or no window script.
    if (TWindowScriptSink* script = windows ? windows->GetWindowScript() : nullptr) script->StopMovieIfOpen();
  }
  void SetSoundActive(bool active) override {
    if (TSoundManager* sound = SoundManager()) sound->SetActive(active);
  }
  void DispatchSoundNotifications() override {
    if (TSoundManager* sound = SoundManager()) sound->DispatchStreamNotifications();
  }

 private:
  // Looked up each time because the platform and its managers may be absent; either missing gives
  // null.
  static TWindowManager* Windows() {
    TPlatform* platform = TPlatform::Get();
    return platform ? platform->GetWindowManager() : nullptr;
  }
  static TSoundManager* SoundManager() {
    TPlatform* platform = TPlatform::Get();
    return platform ? platform->GetSoundManager() : nullptr;
  }

  TShellAppObject& mOwner;
};

std::unique_ptr<TShellAppObject> TShellAppObject::Create(bool allowMultiple) {
  // The object is fully built, and its cursor thread started, before the single-instance check
  // runs.
  auto app = std::make_unique<TShellAppObject>(CreateSdlEventSource());
  if (!allowMultiple &&
      !app->mApp.GuardSingleInstance(posixprocess::ProgramPath(), TSingleInstance::DefaultFolder())) {
    LogPrintf("Another copy of the program is running: brought it to the front");
    return nullptr;
  }
  return app;
}

TShellAppObject::TShellAppObject(std::unique_ptr<TOsEventSource> source)
    : mServices(std::make_unique<Services>(*this)), mApp(std::move(source), mServices.get()) {
  mApp.SetWideMode(TPlatform::GetSetting("utf8mode").ToInt() != 0);
  // The cursor thread runs from construction on, even before the main window exists.
  mApp.StartCursorThread();
}

// Stopping the thread here, before the members are destroyed, keeps it from calling into Services
// after that object is gone.
TShellAppObject::~TShellAppObject() { mApp.StopCursorThread(); }

bool TShellAppObject::CreateMainWindow() {
  // The settings file may have changed the character mode since construction.
  mApp.SetWideMode(TPlatform::GetSetting("utf8mode").ToInt() != 0);
  return TBasicAppObject::CreateMainWindow();
}

bool TShellAppObject::IsForeground() const { return sdldesktop::HasInputFocus(); }

bool TShellAppObject::GetEvent(TPlatformEvent& event) {
  // Always reports an event; whatever mApp.GetEvent writes into event is passed on.
  mApp.GetEvent(event);
  return true;
}

bool TShellAppObject::SetClipboardText(const TSharedString& text) {
  return sdldesktop::SetClipboardText(text.CStr());
}

TSharedString TShellAppObject::GetClipboardText() const {
  return TSharedString(sdldesktop::GetClipboardText().c_str());
}

namespace {

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
  return true;
}

}  // namespace

bool IsWebAddress(const char* address) {
  // A null address is not a web address.
  return address && (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://"));
}

bool TShellAppObject::OpenUrl(const TSharedString& address) {
  // Anything else, such as a file path or another scheme, is logged and refused.
  if (!IsWebAddress(address.CStr())) {
    LogPrintf("ERROR: refused to open %s: not a web address", address.CStr());
    return false;
  }
  return sdldesktop::OpenUrl(address.CStr());
}

void TShellAppObject::SetMousePos(const TPixelPoint& point) {
  float scale = mApp.GetScale();
  // Logical points become window pixels: (100, 50) at scale 1.5 warps to (150, 75), truncating
  // fractions.
  sdldesktop::WarpMouse(static_cast<int>(point.x * scale), static_cast<int>(point.y * scale));
}

void TShellAppObject::ApplySetting(const TSharedString& key, const TSharedString& value) {
  // The scale reaches mApp before the base class sees the setting.
  if (key == TSharedString("viewportscale")) mApp.SetScale(value.ToFloat());
  TBasicAppObject::ApplySetting(key, value);
}
