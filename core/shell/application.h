#pragma once
// The application object's event core: the main window's state as the window
// system reports it, the event pump that turns that into TPlatformEvent
// records, the frame task list, the single-instance guard and the cursor thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backend/sdl/osevent.h"
#include "core/runtime/platformevent.h"
#include "core/runtime/task.h"

class TAppServices;
class TSingleInstance;

// The event side of the application object, free of any window system: one
// TPlatformEvent per GetEvent from a TOsEventSource's input. TShellAppObject
// owns one and gives it the real source and services; tests give it fakes.
class TApplication {
 public:
  // Time the pointer must rest before a hover event.
  static constexpr uint32_t kHoverTime = 400;
  // Clicks this soon after activation are taken as the activating click.
  static constexpr uint32_t kClickBlockTime = 400;

  // The source gives window-system input; null services stand for absent
  // display, window manager and sound.
  explicit TApplication(std::unique_ptr<TOsEventSource> source, TAppServices* services = nullptr);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // Fills exactly one event (see the pump's order in eventpump.cpp).
  void GetEvent(TPlatformEvent& event);

  // Guards against a second copy of the program at programPath, using lock
  // files in folder. False for a second copy: it has asked the first to come
  // to the front and must end with exit code 0. Raise requests from later
  // copies are served in the idle work.
  bool GuardSingleInstance(const std::string& programPath, const std::string& folder);

  // The window procedure: the state changes one window-system message makes,
  // applied after the pump has made its event.
  void HandleOsEvent(const TOsEvent& os);

  void SetServices(TAppServices* services);
  TAppServices& Services() { return *mServices; }
  TTaskList& FrameTasks() { return mFrameTasks; }

  // Like a quit message posted to the queue: the pump gives a quit event.
  void PostQuit() { mQuitPosted = true; }
  // Asked by a script that runs on: true when the pump has not run for
  // kScriptStuckTime and the program is to end (a quit waits, or the window's
  // close button, which then ends the program like a quit: no script can run
  // the usual close dialog while one is stuck).
  bool ScriptMustStop();
  static constexpr uint32_t kScriptStuckTime = 1000;
  // Asked by long loading work: true once a quit or close request waits (the
  // queue is peeked at most every kEndPeekInterval ms); the request stays queued.
  bool EndRequested();
  void RequestRedraw() { mRedrawRequested = true; }
  void NotifyDisplayModeChanged() { mDisplayModeChanged = true; }

  // Game coordinates times the scale give window coordinates.
  void SetScale(float scale);
  float GetScale() const { return mScale; }
  // Where the game's top-left corner lies in the window.
  void SetOrigin(int32_t x, int32_t y) {
    if (x != mOriginX || y != mOriginY) mMappingChanged = true;
    mOriginX = x;
    mOriginY = y;
  }
  int32_t GetOriginX() const { return mOriginX; }
  int32_t GetOriginY() const { return mOriginY; }
  // The last pointer position, in game coordinates.
  int32_t GetMouseX() const { return mMouseX; }
  int32_t GetMouseY() const { return mMouseY; }

  // Narrow windows give character events of single bytes; wide ones code points.
  void SetWideMode(bool wide) { mWideMode = wide; }
  bool IsWideMode() const { return mWideMode; }

  bool IsShown() const { return mShown; }
  bool IsActive() const { return mActive; }
  bool IsHiddenInFullScreen() const { return mHiddenInFullScreen; }
  // Shown and, while an activation change waits for the pump, activated: the
  // display is set up only then.
  bool IsProgramActive() const { return mShown && (!mActivationPending || mActive); }

  void StartCursorThread();
  void StopCursorThread();
  // The cursor thread's wait after a pass.
  static uint32_t CursorWait(bool refreshed) { return refreshed ? 16 : 250; }

  void SetShown(bool shown);
  void OnActivateApp(bool active);

 private:
  void MakeEvent(TPlatformEvent& event, int32_t type, int32_t x, int32_t y, int32_t parameter, int32_t extra);
  void TranslateOsEvent(const TOsEvent& os, TPlatformEvent& event);
  bool FilterClick(bool release);
  void ToGame(int32_t windowX, int32_t windowY, int32_t& x, int32_t& y) const;
  void KeepWindowPointer(int32_t windowX, int32_t windowY);
  bool HoverDue();
  void Idle(TPlatformEvent& event);
  void CursorThreadProc();

  std::unique_ptr<TOsEventSource> mSource;
  std::unique_ptr<TAppServices> mDefaultServices;
  TAppServices* mServices;
  std::unique_ptr<TSingleInstance> mInstance;
  TTaskList mFrameTasks;

  float mScale = 1.0f;
  int32_t mOriginX = 0, mOriginY = 0;
  bool mWideMode = false;
  bool mFirstCallDone = false;
  bool mQuitPosted = false;
  uint32_t mLastPumpTime = 0;
  uint32_t mLastEndPeek = 0;
  uint32_t mLastLoadingPeek = 0;
  bool mEndRequested = false;
  // The pump time of the stuck stretch already logged, if one was.
  bool mStuckLogged = false;
  uint32_t mStuckLoggedPump = 0;
  bool mDisplayModeChanged = false;
  bool mShown = true;
  bool mShownChangePending = false;
  bool mCloseRequested = false;
  bool mActive = true;
  bool mActivationPending = false;
  // Also read by the cursor thread's refresh.
  std::atomic<bool> mHiddenInFullScreen{false};
  bool mRedrawRequested = false;
  bool mClickBlock = false;
  uint32_t mClickBlockTime = 0;
  bool mMouseLeftPending = false;
  bool mHoverArmed = false;
  uint32_t mHoverRestTime = 0;
  int32_t mHoverX = 0, mHoverY = 0;
  int32_t mMouseX = 0, mMouseY = 0;
  // The pointer's last place in the window, once a mouse event came; when
  // the game's place in the window changes (full screen switched, window
  // resized) the pointer is read again and the game hears where it is now.
  bool mPointerSeen = false;
  int32_t mWindowMouseX = 0, mWindowMouseY = 0;
  bool mMappingChanged = false;

  std::thread mCursorThread;
  std::mutex mCursorMutex;
  std::condition_variable mCursorWake;
  bool mCursorStop = false;
};
