#pragma once
// The single owner of the live window tree: the modal stack (the screen at
// its bottom), focus, mouse capture, the message queue, deferred deletion and
// the paced frame.

#include <cstdint>
#include <deque>
#include <list>
#include <vector>

#include "core/base/classid.h"
#include "core/base/sharedstring.h"
#include "core/windows/windowservices.h"

class TMessage;
class TModalWindow;
class TScreen;
class TScriptFunction;
class TWindow;
class TWindowScriptSink;
struct TPlatformEvent;

// The window a press of the player's is handled for now (its id, 0 for
// none), and the part of it pressed (a game window's own button), so that a
// call the press makes is known to be made for it.
struct TActing {
  int32_t windowId = 0;
  TSharedString part;
};

class TWindowManager {
 public:
  // Neither service is owned; both must outlive the manager.
  TWindowManager(TWindowPlatform* platform, TWindowRenderer* renderer);
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;
  virtual ~TWindowManager();

  TWindowPlatform* GetPlatform() const { return mPlatform; }
  TWindowRenderer* GetRenderer() const { return mRenderer; }
  bool GetPlatformSettingFlag(const char* key) const;

  // The event entry of the main loop.
  void HandleEvent(const TPlatformEvent& event);

  // Modal stack.
  TModalWindow* GetTopModal() const { return mModalStack.empty() ? nullptr : mModalStack.front(); }
  TScreen* GetScreen() const { return mScreen; }
  const std::deque<TModalWindow*>& GetModalStack() const { return mModalStack; }
  void PushModal(TModalWindow* window);
  void PushScreen(TScreen* screen);
  void PopModal();
  void PopModalByName(const TSharedString& name);

  // Focus and capture.
  TWindow* GetFocus() const { return mFocus; }
  void SetFocus(TWindow* window);
  void CaptureMouse(TWindow* window);
  void ReleaseMouse(TWindow* window);
  bool HasCapture(const TWindow* window) const;
  const std::list<TWindow*>& GetCaptureList() const { return mCaptures; }

  // Deletion between events.
  void ScheduleDelete(TWindow* window);
  void DeletePendingWindows();
  bool HasPendingDeletes() const { return !mPendingDelete.empty(); }
  void ForgetWindow(TWindow* window);

  // Messages.
  void PostMessage(TMessage* message);
  void DispatchMessages();
  void DispatchMessage(TMessage* message);
  void DeliverToScript(TMessage* message, TScriptFunction* command);
  const TActing& GetActing() const { return mActing; }
  void SetActing(const TActing& acting) { mActing = acting; }
  // Whether a close message for the modal window (by name or id text) waits in the queue.
  bool IsCloseQueued(const TModalWindow& modal) const;

  // The window script.
  void SetWindowScript(TWindowScriptSink* script);
  TWindowScriptSink* GetWindowScript() const { return mScript; }
  bool SetTranslateLabels(bool translate);
  bool GetTranslateLabels() const;
  void RunLuaForWindow(TWindow* window, const TSharedString& text);
  void RegisterWindowType(const TSharedString& typeName, TClassId classId);

  // The frame.
  void Invalidate() { mRedrawNeeded = true; }
  bool IsRedrawNeeded() const { return mRedrawNeeded; }
  void Draw();
  void DrawModalStack();
  void SetTopModalOnly(bool only) { mTopModalOnly = only; }
  void SetDrawSuppressed(bool suppressed) { mDrawSuppressed = suppressed; }
  bool IsDrawSuppressed() const { return mDrawSuppressed; }
  void SetInputBlocked(bool blocked) { mInputBlocked = blocked; }
  bool IsInputBlocked() const { return mInputBlocked; }

 private:
  TActing mActing;
  void RouteMouse(const TPlatformEvent& event);
  void RouteCaptured(const TPlatformEvent& event);
  void CaptureLost();
  uint32_t Now() const;

  TWindowPlatform* mPlatform;
  TWindowRenderer* mRenderer;
  TScreen* mScreen = nullptr;
  bool mFrameAborted = false;
  uint32_t mLastFrameTime = 0;
  std::deque<TModalWindow*> mModalStack;  // front = top
  std::vector<TWindow*> mPendingDelete;
  bool mDrawSuppressed = false;
  bool mInputBlocked = false;
  bool mTopModalOnly = false;
  bool mRedrawNeeded = true;
  bool mCaptureChanged = false;
  std::list<TWindow*> mCaptures;  // newest first
  TWindow* mFocus = nullptr;
  TWindowScriptSink* mScript = nullptr;
  std::deque<TMessage*> mQueue;
};

// The platform's window manager; null before it exists and after it is gone.
TWindowManager* GetWindowManager();
void SetWindowManager(TWindowManager* manager);

// Names the window (and its part) a press is handled for while it lives, on
// the platform's window manager.
class TActingScope {
 public:
  TActingScope(const TWindow* window, const TSharedString& part);
  ~TActingScope();
  TActingScope(const TActingScope&) = delete;
  TActingScope& operator=(const TActingScope&) = delete;

 private:
  TActing mPrevious;
};
