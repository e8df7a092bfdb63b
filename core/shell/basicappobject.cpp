/*
 * Holds the application object's window, display, folders, identity and clock, all set up without
 * an event loop. The constructor fixes the program folder, makes it the current folder, starts the
 * clock and points every data folder at the program folder. SetUpFolders later replaces them with
 * per-user locations when these resolve. CreateMainWindow must run before GetGfxDisplay, which
 * builds the GL display lazily from the window and returns null until one exists.
 */
#include "core/shell/basicappobject.h"

#include "backend/posix/clock.h"
#include "backend/posix/process.h"
#include "backend/gl/gldisplay.h"
#include "backend/sdl/sdlwindow.h"
#include "core/files/fileindex.h"
#include "core/files/log.h"
#include "core/runtime/platform.h"
#include "qxversion.h"

TBasicAppObject::TBasicAppObject() {
  std::string path = posixprocess::ProgramPath();
  // Keeps the trailing slash: "/opt/game/run" gives "/opt/game/"; a path with no slash gives an
  // empty folder, since npos + 1 wraps to 0.
  programFolder_ = path.substr(0, path.rfind('/') + 1);
  // Data is found relative to the program until "-wd=" says otherwise.
  posixprocess::SetCurrentFolder(programFolder_);
  startTime_ = posixclock::NowMs();
  versionText_ = TSharedString::Printf("%d.%d.%d.0", QX_VERSION_MAJOR, QX_VERSION_MINOR, QX_VERSION_PATCH);
  buildTag_ = QX_INTERNAL_NAME;
  productName_ = TPlatform::GetSetting("gamename", QX_PRODUCT_NAME);
  // An empty setting falls back once more, to a fixed name.
  if (productName_.IsEmpty()) productName_ = TPlatform::GetSetting("gamename", "Fernwork Application");
  userFolder_ = commonFolder_ = desktopFolder_ = programFolder_;
}

TBasicAppObject::~TBasicAppObject() = default;

void TBasicAppObject::SetUpFolders(bool pqHosted) {
  const std::string publisher = TPlatform::GetSetting("publisher").CStr();
  const std::string product = productName_.CStr();
  std::string user = ::GetUserDataFolder(false, product, publisher);
  // When no user folder resolves, all three folders keep the program folder set by the
  // constructor.
  if (user.empty()) return;
  userFolder_ = user;
  std::string common = ::GetUserDataFolder(true, product, publisher);
  commonFolder_ = common.empty() ? user : common;
  std::string desktop = ::GetDesktopFolder();
  desktopFolder_ = desktop.empty() ? user : desktop;
}

bool TBasicAppObject::CreateMainWindow() {
  sdlwindow::WindowOptions options;
  options.title = "Kestrune";
  // The size the game's display mode asks for right after: headless drivers
  // keep the drawing surface of the window's first size.
  options.width = 1024;
  options.height = 768;
  std::string error;
  window_ = sdlwindow::MainWindow::Create(options, error);
  if (!window_) {
    LogPrintf("Cannot create the main window: %s", error.c_str());
    return false;
  }
  window_->SetTitle(productName_.CStr());
  window_->PresentClear(0.08f, 0.10f, 0.16f);
  window_->PresentClear(0.08f, 0.10f, 0.16f);
  // Publishes the window id as decimal text under the "hwnd" setting, for code that reads
  // settings.
  TPlatform::SetSetting("hwnd", TSharedString::Printf("%u", window_->WindowId()));
  return true;
}

GfxDisplay* TBasicAppObject::GetGfxDisplay() {
  if (!display_ && window_) display_ = CreateGlDisplay(window_->NativeWindow(), window_->GlContext());
  return display_.get();
}

bool TBasicAppObject::GetWindowSize(int& width, int& height) const {
  if (!window_) return false;
  window_->GetSize(width, height);
  // A window that reports zero width or height also counts as having no size.
  return width > 0 && height > 0;
}

void TBasicAppObject::ShowMainWindow(bool fullScreen) {
  if (window_) window_->Show(fullScreen);
}

void TBasicAppObject::SetWindowTitle(const TSharedString& title) {
  if (window_) window_->SetTitle(title.CStr());
}

// The memory maximum goes to the log set-up, never to the environment.
void TBasicAppObject::ApplySetting(const TSharedString& key, const TSharedString& value) {
  if (key == TSharedString("memorymax")) SetLogFolder(TSharedString::Printf("__MEMORYMAX__=%d", value.ToInt()).CStr());
}

// Milliseconds since construction; the unsigned subtraction stays correct across a wrap of the
// clock.
uint32_t TBasicAppObject::GetTime() const { return posixclock::NowMs() - startTime_; }

void TBasicAppObject::Sleep(uint32_t ms) { posixclock::SleepMs(ms); }
