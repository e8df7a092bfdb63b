/*
 * Builds the program's application object and, through its nested service class, answers what the
 * event pump and cursor thread ask of the window manager, sound manager and display, each looked
 * up per call. Create makes it on an SDL event source and, unless several copies are allowed,
 * refuses when another copy holds the single-instance guard. Before each event the pointer mapping
 * is recomputed from window and game sizes, and SetMousePos applies it in reverse. The two cursor
 * slots are kept here and re-sent to the display after a full-screen switch.
 */
#include "core/shell/shellappobject.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "backend/posix/process.h"
#include "backend/posix/singleinstance.h"
#include "backend/sdl/desktop.h"
#include "core/base/rect.h"
#include "core/files/log.h"
#include "core/graphics/displayhandler.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/shell/appservices.h"
#include "core/runtime/platform.h"
#include "core/script/scriptinterrupt.h"
#include "core/script/scriptmemorysetting.h"
#include "core/shell/systemcursor.h"
#include "core/sound/soundmanager.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowscriptsink.h"

// What the pump and the cursor thread ask of the rest of the program, answered
// through the application object, the display and the platform as far as they
// exist. The display composes the software cursor when it presents (the GL
// context belongs to the main thread): the cursor thread finds the pointer
// moved, and the pump's idle work presents the cursor there.
class TShellAppObject::Services : public TAppServices {
 public:
  explicit Services(TShellAppObject& owner) : mOwner(owner) {}
  bool IsDeviceValid() override {
    TDxDisplayHandler* display = GetDisplayHandler();
    return !display || display->IsDeviceValid();
  }
  void RestoreDevice() override {
    if (TDxDisplayHandler* display = GetDisplayHandler()) display->Restore();
  }
  bool IsFullScreen() override { return mOwner.IsFullScreen(); }
  // Returns the state after the attempt, not whether the attempt succeeded.
  bool SetFullScreen(bool fullScreen) override {
    mOwner.SetFullScreen(fullScreen);
    return mOwner.IsFullScreen();
  }
  void OnWindowHidden() override {}
  void ToggleOverlay() override {
    if (TRenderer* renderer = GetRenderer()) renderer->ToggleOverlay();
  }
  // These three return false when no platform or window manager exists.
  bool HasWindowManager() override { return Windows() != nullptr; }
  bool IsDrawSuppressed() override { return Windows() && Windows()->IsDrawSuppressed(); }
  bool IsInputBlocked() override { return Windows() && Windows()->IsInputBlocked(); }
  void InvalidateWindows() override {
    if (TWindowManager* windows = Windows()) windows->Invalidate();
  }
  void StopMovie() override {
    TWindowManager* windows = Windows();
    if (TWindowScriptSink* script = windows ? windows->GetWindowScript() : nullptr) script->StopMovieIfOpen();
  }
  void SetSoundActive(bool active) override {
    if (TSoundManager* sound = SoundManager()) sound->SetActive(active);
  }
  void DispatchSoundNotifications() override {
    if (TSoundManager* sound = SoundManager()) sound->DispatchStreamNotifications();
  }
  void MoveSoftwareCursor(int32_t x, int32_t y) override {
    if (TDxDisplayHandler* display = GetDisplayHandler()) display->UpdateMouseCursor(x, y);
  }
  void EraseSoftwareCursor() override {
    if (TDxDisplayHandler* display = GetDisplayHandler()) display->EraseMouseCursor();
  }
  // Cursor thread: the display handler lives as long as the thread runs (the
  // platform stops the thread before anything is taken down).
  bool IsDisplayActive() override {
    TDxDisplayHandler* display = GetDisplayHandler();
    return display && display->IsActive();
  }
  bool UpdateSoftwareCursor() override {
    TDxDisplayHandler* display = GetDisplayHandler();
    return display && display->RefreshMouseCursorFromThread();
  }
  void PresentMovedCursor() override {
    TDxDisplayHandler* display = GetDisplayHandler();
    TWindowManager* windows = Windows();
    // Nothing is presented while drawing is suppressed; otherwise the display is told whether the
    // windows also need a redraw.
    if (display && windows && !windows->IsDrawSuppressed()) display->PresentMovedCursor(windows->IsRedrawNeeded());
  }

 private:
  // Looked up on each call, so this is null before the platform exists and after its destructor
  // clears the current platform.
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

// A refused copy is returned as null, and destroying it stops the cursor thread that its
// constructor started.
std::unique_ptr<TShellAppObject> TShellAppObject::Create(bool allowMultiple) {
  auto app = std::make_unique<TShellAppObject>(CreateSdlEventSource());
  if (!allowMultiple &&
      !app->mApp.GuardSingleInstance(posixprocess::ProgramPath(), TSingleInstance::DefaultFolder())) {
    LogPrintf("Another copy of the program is running: brought it to the front");
    return nullptr;
  }
  return app;
}

// mServices is declared before mApp, so it is built first and mApp receives a live services
// pointer. Reordering those members would hand mApp a pointer from an unbuilt member.
TShellAppObject::TShellAppObject(std::unique_ptr<TOsEventSource> source)
    : mServices(std::make_unique<Services>(*this)), mApp(std::move(source), mServices.get()) {
  // This reading happens before TPlatform, which receives this object, loads the settings file;
  // hence the second reading in CreateMainWindow.
  mApp.SetWideMode(TPlatform::GetSetting("utf8mode").ToInt() != 0);
  mApp.StartCursorThread();
}

TShellAppObject::~TShellAppObject() { mApp.StopCursorThread(); }

bool TShellAppObject::CreateMainWindow() {
  // The settings file may have changed the character mode since construction.
  mApp.SetWideMode(TPlatform::GetSetting("utf8mode").ToInt() != 0);
  return TBasicAppObject::CreateMainWindow();
}

bool TShellAppObject::IsForeground() const { return sdldesktop::HasInputFocus(); }

// Always returns true; the mapping is refreshed first so a resized window applies to this event.
bool TShellAppObject::GetEvent(TPlatformEvent& event) {
  UpdatePointerMapping();
  mApp.GetEvent(event);
  return true;
}

// The frame is shown letterboxed in the window (the drawing device keeps the
// aspect), so pointer positions are scaled and shifted back into the game.
void TShellAppObject::UpdatePointerMapping() {
  // For example, a 1280x720 window and an 800x600 game give scale min(1.6, 1.2) = 1.2, a 960x720
  // frame and origin (160, 0). A fixed scale, no display, an unknown window size or an empty game
  // size leave the mapping as it was.
  TDxDisplayHandler* display = GetDisplayHandler();
  int ww = 0, wh = 0, gw = 0, gh = 0;
  bool fullScreen = false;
  if (mFixedScale || !display || !GetWindowSize(ww, wh)) return;
  display->GetDisplaySize(gw, gh, fullScreen);
  if (gw <= 0 || gh <= 0) return;
  const float scale = std::min(static_cast<float>(ww) / gw, static_cast<float>(wh) / gh);
  mApp.SetScale(scale);
  mApp.SetOrigin(static_cast<int32_t>((ww - gw * scale) / 2), static_cast<int32_t>((wh - gh * scale) / 2));
}

void TShellAppObject::SetDisplayMode(int width, int height, bool fullScreen) {
  // The display handler sets the mode right after (the platform's renderer reset).
  if (!mFixedScale) mApp.SetScale(1.0f);
  // A "vsync" from the settings file came before the display existed.
  if (TDxDisplayHandler* display = GetDisplayHandler()) display->SetVsync(GetSettingFlag("vsync"));
}

// Fails without a display device; after a successful switch, both set cursor slots are handed to
// the display again.
bool TShellAppObject::SetFullScreen(bool fullScreen) {
  TDxDisplayHandler* display = GetDisplayHandler();
  if (!display || !display->GetDevice()) return false;
  const bool done = display->ResizeWindowed(fullScreen);
  if (done) RestoreCursors();
  return done;
}

bool TShellAppObject::IsFullScreen() const {
  TDxDisplayHandler* display = GetDisplayHandler();
  return display && display->IsFullscreen();
}

void TShellAppObject::GetDisplaySize(int& width, int& height, bool& fullScreen) const {
  width = height = 0;
  fullScreen = false;
  if (TDxDisplayHandler* display = GetDisplayHandler()) display->GetDisplaySize(width, height, fullScreen);
}

// Slot 0 reaches the display only while the framework draws the cursor; a
// null picture there is the built-in one.
void TShellAppObject::SetCursorImage(TTexture* texture, int hotX, int hotY, int slot) {
  if (slot < 0 || slot > 1) return;
  CursorSlot& c = mCursors[slot];
  // The texture is shared through its own weak_from_this, so a texture not owned by a shared_ptr
  // gives null, which in slot 0 means the built-in picture.
  c.texture = texture ? std::static_pointer_cast<TTexture>(texture->weak_from_this().lock()) : nullptr;
  c.hotX = hotX;
  c.hotY = hotY;
  // Slot 0 counts as set even with no texture, but slot 1 only with one, so clearing slot 1 keeps
  // RestoreCursors from sending it again.
  c.set = texture != nullptr || slot == 0;
  HandCursorToDisplay(slot);
}

void TShellAppObject::HandCursorToDisplay(int slot) {
  TDxDisplayHandler* display = GetDisplayHandler();
  if (!display || !display->GetDevice()) return;
  CursorSlot& c = mCursors[slot];
  // Slot 1 goes to the display whenever there is a device, including a null picture.
  if (slot == 1) {
    display->SetMouseImage(c.texture.get(), c.hotX, c.hotY, 1);
    return;
  }
  if (!mHardwareCursor || !c.set) return;
  TTexture* picture = c.texture.get();
  if (!picture) {
    // The built-in picture is loaded once and kept. A failed load leaves it null, so the next call
    // tries again, and the display then gets a null picture.
    if (!mBuiltinCursor) mBuiltinCursor = TTexture::GetSimple(kSystemCursorName);
    picture = mBuiltinCursor.get();
    if (!picture) LogPrintf("ERROR: the built-in cursor picture cannot be loaded");
  }
  display->SetMouseImage(picture, c.hotX, c.hotY, 0);
}

void TShellAppObject::RestoreCursors() {
  if (mCursors[0].set) HandCursorToDisplay(0);
  if (mCursors[1].set) HandCursorToDisplay(1);
}

void TShellAppObject::SetHardwareCursor(bool hardware) {
  // Returning to the hardware cursor hands slot 0 over again, since HandCursorToDisplay skips slot
  // 0 while mHardwareCursor is off.
  if (hardware == mHardwareCursor) return;
  mHardwareCursor = hardware;
  if (TDxDisplayHandler* display = GetDisplayHandler()) display->SetHardwareCursor(hardware);
  if (hardware && mCursors[0].set) HandCursorToDisplay(0);
}

void TShellAppObject::SetDisplayChanging(bool changing) {
  if (!changing) mApp.NotifyDisplayModeChanged();
}

bool TShellAppObject::SetClipboardText(const TSharedString& text) {
  return sdldesktop::SetClipboardText(text.CStr());
}

TSharedString TShellAppObject::GetClipboardText() const {
  return TSharedString(sdldesktop::GetClipboardText().c_str());
}

namespace {

bool StartsWithNoCase(const char* text, const char* prefix) {
  // The prefix is compared as given and only the text is lowercased, so prefixes must be
  // lowercase. A shorter text stops at its terminating zero, which matches no prefix character.
  for (; *prefix; ++text, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
  return true;
}

}  // namespace

bool IsWebAddress(const char* address) {
  return address && (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://"));
}

bool TShellAppObject::OpenUrl(const TSharedString& address) {
  if (!IsWebAddress(address.CStr())) {
    LogPrintf("ERROR: refused to open %s: not a web address", address.CStr());
    return false;
  }
  LogPrintf("opening web address %s", address.CStr());
  if (sdldesktop::OpenUrl(address.CStr())) return true;
  LogPrintf("ERROR: the desktop could not open %s", address.CStr());
  return false;
}

void TShellAppObject::SetMousePos(const TPixelPoint& point) {
  // This is the reverse of UpdatePointerMapping: with scale 1.2 and origin (160, 0), game point
  // (100, 50) goes to window point (280, 60).
  const float scale = mApp.GetScale();
  sdldesktop::WarpMouse(static_cast<int>(point.x * scale) + mApp.GetOriginX(),
                        static_cast<int>(point.y * scale) + mApp.GetOriginY());
}

void TShellAppObject::ApplySetting(const TSharedString& key, const TSharedString& value) {
  if (key == TSharedString("viewportscale")) {
    // A positive value fixes the scale and stops UpdatePointerMapping from deriving it. Zero or
    // less clears the fix, so a later event's mapping can replace the scale passed here.
    mFixedScale = value.ToFloat() > 0.0f;
    mApp.SetScale(value.ToFloat());
  }
  if (key == TSharedString("vsync")) {
    if (TDxDisplayHandler* display = GetDisplayHandler()) display->SetVsync(value.ToInt() != 0);
  }
  if (key == TSharedString("scriptmemorymax")) {
    const TScriptMemorySetting setting = ReadScriptMemorySetting(value.CStr());
    SetScriptMemoryCeiling(setting.bytes);
    LogPrintf("%s", setting.line.c_str());
  }
  TBasicAppObject::ApplySetting(key, value);
}
