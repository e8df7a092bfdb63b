#include "core/shell/application.h"

#include "backend/posix/singleinstance.h"
#include "core/files/log.h"
#include "core/shell/appservices.h"
#include "core/runtime/endrequest.h"
#include "core/runtime/gamestate.h"
#include "core/runtime/timesource.h"
#include "core/runtime/platform.h"
#include "core/script/scriptinterrupt.h"
#include "core/script/scriptstate.h"
#include "core/shell/messagebox.h"

namespace {
// How often a stuck script asks the window system for an end request.
constexpr uint32_t kEndPeekInterval = 50;
}  // namespace

TApplication::TApplication(std::unique_ptr<TOsEventSource> source, TAppServices* services)
    : mSource(std::move(source)), mDefaultServices(std::make_unique<TAppServices>()), mServices(nullptr) {
  SetServices(services);
  mLastPumpTime = GetFrameworkTime();
  SetScriptStopCheck([this] { return ScriptMustStop(); });
  SetEndRequestCheck([this] { return EndRequested(); });
  SetScriptStateFailureNotice([](const std::string& text) {
    ShowMessageBox(TPlatform::GetSetting("gamename", "Error"), TSharedString(text.c_str()), true);
  });
}

TApplication::~TApplication() {
  SetScriptStopCheck(nullptr);
  SetEndRequestCheck(nullptr);
  SetScriptStateFailureNotice(nullptr);
  StopCursorThread();
  mFrameTasks.Clear();
}

void TApplication::SetServices(TAppServices* services) {
  mServices = services ? services : mDefaultServices.get();
}

bool TApplication::ScriptMustStop() {
  const uint32_t now = GetFrameworkTime();
  // The framework clock changes source once the platform exists (the process
  // clock, then the platform's, which starts near zero): a time before the
  // last pump is that change, not a script stuck for weeks.
  if (static_cast<int32_t>(now - mLastPumpTime) < 0) mLastPumpTime = now;
  if (now - mLastPumpTime < kScriptStuckTime) return false;
  if (!mStuckLogged || mStuckLoggedPump != mLastPumpTime) {
    // A hung script is otherwise silent: the log says when the program stopped answering.
    LogPrintf("A script has run for %u ms without letting the program take its events", now - mLastPumpTime);
    mStuckLogged = true;
    mStuckLoggedPump = mLastPumpTime;
  }
  if (!mQuitPosted) {
    if (now - mLastEndPeek < kEndPeekInterval) return false;
    mLastEndPeek = now;
    if (!mSource->PeekEndRequest()) return false;
    LogPrintf("The program was asked to end while a script ran on");
    mQuitPosted = true;
  }
  return true;
}

bool TApplication::EndRequested() {
  if (mEndRequested || mQuitPosted) return true;
  const uint32_t now = GetFrameworkTime();
  if (now - mLastLoadingPeek < kEndPeekInterval) return false;
  mLastLoadingPeek = now;
  mEndRequested = mSource->PeekEndRequest();
  if (mEndRequested) LogPrintf("The program was asked to end while it was loading");
  return mEndRequested;
}

bool TApplication::GuardSingleInstance(const std::string& programPath, const std::string& folder) {
  auto guard = std::make_unique<TSingleInstance>();
  switch (guard->Acquire(folder, TSingleInstance::InstanceName(programPath))) {
    case TSingleInstance::kFirst:
      mInstance = std::move(guard);
      return true;
    case TSingleInstance::kAlreadyRunning:
      return false;
    case TSingleInstance::kFailed:
      break;
  }
  // Without a lock folder the guard cannot work; running twice is the lesser harm.
  LogPrintf("ERROR: single-instance guard unavailable in %s", folder.c_str());
  return true;
}

void TApplication::SetScale(float scale) {
  if (scale <= 0.0f) return;
  if (scale != mScale) mMappingChanged = true;
  mScale = scale;
}

void TApplication::ToGame(int32_t windowX, int32_t windowY, int32_t& x, int32_t& y) const {
  // Positions are signed 16-bit values, as the window system delivers them.
  x = static_cast<int16_t>(static_cast<int32_t>((windowX - mOriginX) / mScale));
  y = static_cast<int16_t>(static_cast<int32_t>((windowY - mOriginY) / mScale));
}

void TApplication::SetShown(bool shown) {
  if (shown == mShown) return;
  mServices->SetSoundActive(shown);
  // Two changes before the pump reads them cancel out.
  mShownChangePending = !mShownChangePending;
  mShown = shown;
}

void TApplication::OnActivateApp(bool active) {
  if (active == mActive) return;
  SetShown(active);
  mActive = active;
  mActivationPending = true;
  mServices->SetSoundActive(active);
  if (active) {
    mHiddenInFullScreen = false;
  } else if (mServices->IsFullScreen()) {
    mHiddenInFullScreen = true;
  }
}

void TApplication::HandleOsEvent(const TOsEvent& os) {
  switch (os.kind) {
    case TOsEventKind::kCloseRequest:
      // The window stays: only the game decides to end.
      mCloseRequested = true;
      break;
    case TOsEventKind::kHidden:
      SetShown(false);
      if (mServices->IsFullScreen()) {
        mHiddenInFullScreen = true;
        OnActivateApp(false);
      }
      break;
    case TOsEventKind::kShown:
      SetShown(true);
      if (mHiddenInFullScreen) {
        mHiddenInFullScreen = false;
        OnActivateApp(true);
      }
      break;
    case TOsEventKind::kFocusGained:
      // The click that activates the window must not also act in the game.
      // (Windows are never embedded in a host here.)
      mClickBlock = true;
      mClickBlockTime = GetFrameworkTime();
      OnActivateApp(true);
      break;
    case TOsEventKind::kFocusLost:
      OnActivateApp(false);
      break;
    case TOsEventKind::kPlaced:
      // The window's place on the display changed under a resting pointer.
      mMappingChanged = true;
      break;
    case TOsEventKind::kExposed:
      // The pump has already given the redraw event for it.
      if (mServices->HasWindowManager()) mServices->InvalidateWindows();
      break;
    case TOsEventKind::kMouseMove:
      mServices->MoveSoftwareCursor(mMouseX, mMouseY);
      break;
    case TOsEventKind::kMouseLeave:
      mServices->EraseSoftwareCursor();
      mHoverArmed = false;
      mMouseLeftPending = true;
      break;
    case TOsEventKind::kUserMessage:
      if (TGameState* state = TGameState::Get()) state->SetStateInt("windowmessage", os.wparam);
      break;
    default:
      break;
  }
}

void TApplication::StartCursorThread() {
  if (mCursorThread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mCursorMutex);
    mCursorStop = false;
  }
  mCursorThread = std::thread([this] { CursorThreadProc(); });
}

void TApplication::StopCursorThread() {
  if (!mCursorThread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mCursorMutex);
    mCursorStop = true;
  }
  mCursorWake.notify_all();
  mCursorThread.join();
}

void TApplication::CursorThreadProc() {
  std::unique_lock<std::mutex> lock(mCursorMutex);
  while (!mCursorStop) {
    lock.unlock();
    bool refreshed = false;
    // The display is asked first: until it shows a cursor nothing else is read.
    if (mServices->IsDisplayActive() && mServices->HasWindowManager() && !mServices->IsDrawSuppressed())
      refreshed = mServices->UpdateSoftwareCursor();
    lock.lock();
    mCursorWake.wait_for(lock, std::chrono::milliseconds(CursorWait(refreshed)), [this] { return mCursorStop; });
  }
}
