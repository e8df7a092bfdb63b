// The event pump: one call fills one event. State changes that the window
// system reported earlier come first, one per call, then one message, and
// when none waits the idle work of a frame.

#include <cstdlib>

#include "backend/posix/singleinstance.h"
#include "core/shell/application.h"
#include "core/shell/appservices.h"
#include "core/runtime/gamestate.h"
#include "core/runtime/timesource.h"

namespace {

constexpr int32_t kVkReturn = 0x0D;
constexpr int32_t kVkInsert = 0x2D;
constexpr int32_t kVkF1 = 0x70;
// The pointer may wander this far (in window pixels) and still rest.
constexpr int32_t kHoverSlack = 2;

bool IsStateChange(TOsEventKind kind) {
  switch (kind) {
    case TOsEventKind::kCloseRequest:
    case TOsEventKind::kShown:
    case TOsEventKind::kHidden:
    case TOsEventKind::kFocusGained:
    case TOsEventKind::kFocusLost:
    case TOsEventKind::kPlaced:
      return true;
    default:
      return false;
  }
}

int32_t MouseModifiers(uint32_t os) {
  return ((os & kOsShift) ? kModShift : 0) | ((os & kOsCtrl) ? kModCtrl : 0);
}

}  // namespace

void TApplication::MakeEvent(TPlatformEvent& event, int32_t type, int32_t x, int32_t y, int32_t parameter,
                             int32_t extra) {
  event.type = type;
  event.x = x;
  event.y = y;
  event.parameter = parameter;
  event.extra = extra;
}

void TApplication::GetEvent(TPlatformEvent& event) {
  TAppServices& services = *mServices;
  mLastPumpTime = GetFrameworkTime();
  // The request loading saw is handed out from here on.
  mEndRequested = false;

  if (!mFirstCallDone) {
    // Observers (portal glue, modules) learn that the game has loaded. The
    // pause keeps the two announcements apart for them; with no observer it
    // would only hold back the first frame.
    TGameState* state = TGameState::Get();
    if (state) state->SetStateInt("loadbroadcast", 0);
    if (state && state->HandlerCount() > 0) FrameworkSleep(500);
    if (state) state->SetStateInt("sessionready", 0);
    mFirstCallDone = true;
  }

  // While an observer pauses the game, only the window system is served.
  while (TGameState::Get() && TGameState::Get()->QueryPause()) {
    FrameworkSleep(1);
    TOsEvent os;
    if (mQuitPosted) {
      mQuitPosted = false;
      return MakeEvent(event, kEventQuit, 0, 0, 0, 0);
    }
    if (mSource->Poll(os)) {
      if (os.kind == TOsEventKind::kQuit) return MakeEvent(event, kEventQuit, 0, 0, 0, 0);
      HandleOsEvent(os);
    }
  }

  if (mShownChangePending) {
    mShownChangePending = false;
    if (!mShown) services.OnWindowHidden();
    return MakeEvent(event, kEventActivation, 0, 0, mShown ? 1 : 0, 0);
  }

  bool deviceValid = services.IsDeviceValid();
  if (!deviceValid && (mQuitPosted || mSource->TakeQuit())) {
    mQuitPosted = false;
    return MakeEvent(event, kEventQuit, 0, 0, 0, 0);
  }
  if (!mHiddenInFullScreen && mShown && !deviceValid) {
    services.RestoreDevice();
    return MakeEvent(event, kEventNothing, 0, 0, 0, 0);
  }
  if (mDisplayModeChanged) {
    mDisplayModeChanged = false;
    return MakeEvent(event, kEventDisplayModeChanged, 0, 0, 0, 0);
  }
  if (mRedrawRequested) {
    mRedrawRequested = false;
    MakeEvent(event, kEventRedraw, 0, 0, 0, 0);
    if (!services.IsDeviceValid() && !mHiddenInFullScreen) services.RestoreDevice();
    return;
  }
  if (mActivationPending) {
    mActivationPending = false;
    return MakeEvent(event, kEventActivation, 0, 0, mActive ? 1 : 0, 0);
  }
  if (mCloseRequested) {
    mCloseRequested = false;
    if (services.HasWindowManager()) services.StopMovie();
    return MakeEvent(event, kEventCloseRequest, 0, 0, 0, 0);
  }
  if (mMouseLeftPending) {
    mMouseLeftPending = false;
    return MakeEvent(event, kEventMouseLeave, mMouseX, mMouseY, 0, 0);
  }
  if (mMappingChanged) {
    mMappingChanged = false;
    // The pointer is asked where it is, also before it has moved (a start
    // under a resting pointer); without a system pointer to ask, it stays
    // where the window last saw it.
    int32_t windowX = 0, windowY = 0;
    if (mSource->PointerInWindow(windowX, windowY)) KeepWindowPointer(windowX, windowY);
    if (mPointerSeen) {
      ToGame(mWindowMouseX, mWindowMouseY, mMouseX, mMouseY);
      services.MoveSoftwareCursor(mMouseX, mMouseY);
      return MakeEvent(event, kEventMouseMove, mMouseX, mMouseY, 0, 0);
    }
  }

  // Changes of the window's state go straight to the window procedure, as
  // sent messages do; they become events on later calls through the flags.
  TOsEvent os;
  while (mSource->Poll(os)) {
    if (IsStateChange(os.kind)) {
      HandleOsEvent(os);
      continue;
    }
    TranslateOsEvent(os, event);
    HandleOsEvent(os);
    return;
  }
  if (mQuitPosted) {
    mQuitPosted = false;
    return MakeEvent(event, kEventQuit, 0, 0, 0, 0);
  }
  if (HoverDue()) return MakeEvent(event, kEventMouseHover, mMouseX, mMouseY, 0, 0);
  Idle(event);
}

void TApplication::Idle(TPlatformEvent& event) {
  TAppServices& services = *mServices;
  // A hidden full-screen window has nothing to keep on top; it only yields.
  if (services.IsFullScreen() && mShown && !mShownChangePending && mHiddenInFullScreen) FrameworkSleep(50);
  services.DispatchSoundNotifications();
  services.PresentMovedCursor();
  if (mInstance && mInstance->PollRaiseRequest()) mSource->RaiseWindow();
  mFrameTasks.Run(0);
  MakeEvent(event, kEventIdle, 0, 0, 0, 0);
  mSource->Wait(1);
}

void TApplication::KeepWindowPointer(int32_t windowX, int32_t windowY) {
  mPointerSeen = true;
  mWindowMouseX = windowX;
  mWindowMouseY = windowY;
}

bool TApplication::HoverDue() {
  if (!mHoverArmed) return false;
  uint32_t now = GetFrameworkTime();
  if (now - mHoverRestTime < kHoverTime) return false;
  // Tracking is armed again at once, so a resting pointer hovers repeatedly.
  mHoverRestTime = now;
  return true;
}

bool TApplication::FilterClick(bool release) {
  bool filtered = false;
  if (mClickBlock && !mServices->IsDrawSuppressed()) {
    if (release) mClickBlock = false;
    if (GetFrameworkTime() - mClickBlockTime < kClickBlockTime) filtered = true;
  }
  // A movie takes every click while it plays.
  if (mServices->IsInputBlocked()) filtered = true;
  return filtered;
}

void TApplication::TranslateOsEvent(const TOsEvent& os, TPlatformEvent& event) {
  TAppServices& services = *mServices;
  int32_t x = 0, y = 0;
  switch (os.kind) {
    case TOsEventKind::kQuit:
      return MakeEvent(event, kEventQuit, 0, 0, 0, 0);

    case TOsEventKind::kKeyDown: {
      int32_t bits = ((os.modifiers & kOsShift) ? kModShift : 0) | ((os.modifiers & kOsCtrl) ? kModCtrl : 0) |
                     (os.extended ? kModExtended : 0);
      if (os.modifiers & kOsAlt) {
        if (os.virtualKey == kVkReturn) {
          bool fullScreen = services.SetFullScreen(!services.IsFullScreen());
          return MakeEvent(event, kEventFullScreenSwitched, 0, 0, fullScreen ? 1 : 0, 0);
        }
        if (os.virtualKey == kVkF1) {
          services.ToggleOverlay();
          return MakeEvent(event, kEventNothing, 0, 0, 0, 0);
        }
        return MakeEvent(event, kEventKeyDown, 0, 0, os.virtualKey, bits | kModAlt);
      }
      // Insert acts only as Shift+Insert, the paste key.
      if (os.virtualKey == kVkInsert && (bits & ~kModExtended) != kModShift)
        return MakeEvent(event, kEventNothing, 0, 0, 0, 0);
      return MakeEvent(event, kEventKeyDown, 0, 0, TranslateVirtualKey(os.virtualKey), bits);
    }

    case TOsEventKind::kExposed:
      mHoverArmed = false;
      return MakeEvent(event, kEventRedraw, 0, 0, 0, 0);

    case TOsEventKind::kKeyUp:
      return MakeEvent(event, kEventKeyUp, 0, 0, TranslateVirtualKey(os.virtualKey), 0);

    case TOsEventKind::kChar:
      if (mWideMode) return MakeEvent(event, kEventWideChar, 0, 0, static_cast<int32_t>(os.codePoint), 0);
      // A narrow window takes single bytes; other characters cannot be typed there.
      if (os.codePoint < 0x100) return MakeEvent(event, kEventChar, 0, 0, static_cast<int32_t>(os.codePoint), 0);
      return MakeEvent(event, kEventNothing, 0, 0, 0, 0);

    case TOsEventKind::kMouseMove:
      ToGame(os.x, os.y, x, y);
      KeepWindowPointer(os.x, os.y);
      mMouseX = x;
      mMouseY = y;
      if (!mHoverArmed || std::abs(os.x - mHoverX) > kHoverSlack || std::abs(os.y - mHoverY) > kHoverSlack) {
        mHoverArmed = true;
        mHoverX = os.x;
        mHoverY = os.y;
        mHoverRestTime = GetFrameworkTime();
      }
      return MakeEvent(event, kEventMouseMove, x, y, 0, 0);

    case TOsEventKind::kButtonDown:
    case TOsEventKind::kWheel: {
      ToGame(os.x, os.y, x, y);
      KeepWindowPointer(os.x, os.y);
      mMouseX = x;
      mMouseY = y;
      if (FilterClick(false)) return MakeEvent(event, kEventNothing, 0, 0, 0, 0);
      int32_t mods = MouseModifiers(os.modifiers);
      if (os.kind == TOsEventKind::kWheel)
        return MakeEvent(event, kEventOtherButton, x, y, os.wheel > 0 ? kWheelAway : kWheelToward, mods);
      switch (os.button) {
        case kOsButtonLeft: return MakeEvent(event, kEventLeftDown, x, y, 0, mods);
        case kOsButtonRight: return MakeEvent(event, kEventOtherButton, x, y, kButtonRightDown, mods);
        case kOsButtonMiddle: return MakeEvent(event, kEventOtherButton, x, y, kButtonMiddleDown, mods);
        case kOsButtonX1: return MakeEvent(event, kEventOtherButton, x, y, kButtonX1Down, 0);
        case kOsButtonX2: return MakeEvent(event, kEventOtherButton, x, y, kButtonX2Down, 0);
        default: return MakeEvent(event, kEventNothing, 0, 0, 0, 0);
      }
    }

    case TOsEventKind::kButtonUp:
      ToGame(os.x, os.y, x, y);
      KeepWindowPointer(os.x, os.y);
      mMouseX = x;
      mMouseY = y;
      if (FilterClick(true)) return MakeEvent(event, kEventNothing, 0, 0, 0, 0);
      switch (os.button) {
        case kOsButtonLeft: return MakeEvent(event, kEventLeftUp, x, y, 0, 0);
        case kOsButtonRight: return MakeEvent(event, kEventOtherButton, x, y, kButtonRightUp, 0);
        case kOsButtonMiddle: return MakeEvent(event, kEventOtherButton, x, y, kButtonMiddleUp, 0);
        default: return MakeEvent(event, kEventNothing, 0, 0, 0, 0);
      }

    default:
      return MakeEvent(event, kEventNothing, 0, 0, 0, 0);
  }
}
