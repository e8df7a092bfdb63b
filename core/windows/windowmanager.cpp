/*
 * Owns the live window tree: a modal stack whose front is the top window, the keyboard focus, the
 * mouse-capture list, a queue of owned messages and a list of windows to delete between events.
 * HandleEvent is the entry point. Each event first deletes pending windows, then routes input to
 * captures, the window under the pointer or the focus, and dispatches queued messages. Idle and
 * redraw events also draw a paced frame. Pushing a modal window pauses the one below, and popping
 * restores the focus it had. Input memory and the manager pointer are file-wide, so one manager is
 * assumed at a time.
 */
#include "core/windows/windowmanager.h"

#include <algorithm>
#include <map>

#include "core/files/log.h"
#include "core/runtime/message.h"
#include "core/runtime/platformevent.h"
#include "core/windows/modalwindow.h"
#include "core/windows/pointerplace.h"
#include "core/windows/screen.h"
#include "core/windows/window.h"
#include "core/windows/windowscriptsink.h"
#include "core/windows/windowspiders.h"

namespace {

// Set by the constructor; the destructor clears it only while it still points at that manager.
TWindowManager* gWindowManager = nullptr;

// The platform sends Enter and Escape pressed without Ctrl or Alt as a
// key-down followed by its character (13 or 27).
bool KeyComesAgainAsCharacter(const TPlatformEvent& event) {
  // Shift+Enter qualifies, but Ctrl+Enter or Alt+Escape does not, because the mask test sees the
  // modifier bit.
  return event.type == kEventKeyDown && (event.parameter == kKeyEnter || event.parameter == kKeyEscape) &&
         (event.extra & (kModCtrl | kModAlt)) == 0;
}

// Minimum gap between frames in GetTime units, used while the application is in front or hosted;
// Draw uses the background period otherwise.
constexpr uint32_t kForegroundFramePeriod = 12;
constexpr uint32_t kBackgroundFramePeriod = 200;

// What the manager remembers of the input between events.
struct TInputMemory {
  // Per modal window, the window inside it that had the keyboard focus last
  // (a text field, say): a click on the dialog's background or a message
  // opened over it takes the focus away, and it comes back when the modal
  // window is the top again.
  std::map<const TWindow*, TWindow*> lastFocus;
  TPixelPoint pointer;
  uint32_t pointerEvents = 0;
};

// A function-local static shared by every manager; the constructor resets it so no pointers
// survive from an earlier manager.
TInputMemory& Memory() {
  static TInputMemory memory;
  return memory;
}

}  // namespace

TPixelPoint LastPointerPlace() { return Memory().pointer; }
uint32_t PointerEventCount() { return Memory().pointerEvents; }

TWindowManager* GetWindowManager() { return gWindowManager; }
void SetWindowManager(TWindowManager* manager) { gWindowManager = manager; }

TWindowManager::TWindowManager(TWindowPlatform* platform, TWindowRenderer* renderer)
    : mPlatform(platform), mRenderer(renderer) {
  gWindowManager = this;
  Memory() = TInputMemory();
}

TWindowManager::~TWindowManager() {
  while (!mModalStack.empty()) PopModal();
  DeletePendingWindows();
  for (TMessage* message : mQueue) delete message;
  mQueue.clear();
  if (mScript) mScript->AttachManager(nullptr);
  if (gWindowManager == this) gWindowManager = nullptr;
}

uint32_t TWindowManager::Now() const { return mPlatform ? mPlatform->GetTime() : 0; }

bool TWindowManager::GetPlatformSettingFlag(const char* key) const {
  return mPlatform && mPlatform->GetSettingFlag(key);
}

// ---------------------------------------------------------------- events

void TWindowManager::HandleEvent(const TPlatformEvent& event) {
  if (event.type == kEventNothing) return;
  // The script is resumed even when there is no modal stack to route to.
  if (event.type == kEventCloseRequest && mScript) mScript->Resume();
  // Windows scheduled for deletion while the previous event was handled are freed here, before
  // this event can reach them.
  DeletePendingWindows();
  if (mModalStack.empty()) return;

  switch (event.type) {
    case kEventIdle:
      // Messages are dispatched before drawing so the frame shows their effects, and again
      // afterwards for messages that the drawing tasks posted.
      GetTopModal()->RunTasks(0);
      DispatchMessages();
      Draw();
      DispatchMessages();
      break;
    case kEventRedraw:
      Invalidate();
      DispatchMessages();
      Draw();
      DispatchMessages();
      break;
    case kEventLeftDown:
    case kEventOtherButton:
    case kEventLeftUp:
    case kEventMouseMove:
    case kEventMouseHover:
      Memory().pointer = TPixelPoint{event.x, event.y};
      ++Memory().pointerEvents;
      // While any window holds the capture, mouse events go only to capturing windows, not to the
      // window under the pointer.
      if (!mCaptures.empty()) {
        RouteCaptured(event);
      } else {
        RouteMouse(event);
      }
      break;
    case kEventMouseLeave:
      CaptureLost();
      DispatchMessages();
      break;
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventChar:
    case kEventWideChar: {
      // A hot key on a key without a character must not swallow a later,
      // unrelated character.
      if (event.type == kEventKeyDown) TWindow::SetHotkeyFired(false);
      // With no focused window, the top modal window takes the key.
      TWindow* target = mFocus ? mFocus : GetTopModal();
      bool focusMoved = false;
      const bool handled = target->HandleEvent(event, focusMoved);
      // Enter and Escape come once more as their characters, which the modal
      // window acts on; a press that a window took as a key acts only once.
      if (handled && KeyComesAgainAsCharacter(event)) TWindow::SetHotkeyFired(true);
      DispatchMessages();
      break;
    }
    case kEventActivation:
      break;
    default:
      DispatchMessages();
      if (TModalWindow* top = GetTopModal()) top->HandleEvent(event);
      break;
  }
}

void TWindowManager::RouteCaptured(const TPlatformEvent& event) {
  TModalWindow* top = GetTopModal();
  mCaptureChanged = false;
  const int mouseMode = mPlatform ? mPlatform->GetMouseMode() : 0;
  const TPixelPoint point{event.x, event.y};
  // A copy is walked because handlers may capture or release and change mCaptures; HasCapture
  // skips windows released in the meantime.
  std::vector<TWindow*> walk(mCaptures.begin(), mCaptures.end());
  for (size_t i = 0; i < walk.size(); ++i) {
    TWindow* window = walk[i];
    if (!HasCapture(window)) continue;
    // In absolute mode a pointer outside the capturing window first tells it the capture is lost.
    // A window that keeps its capture still gets the event.
    if (mouseMode == 0 && !window->GetScreenRect().Contains(point)) {
      window->OnCaptureLost();
      if (!HasCapture(window)) {
        // A handler that pushed or popped a modal window ends the walk, since the remaining
        // windows belong to the old stack.
        if (GetTopModal() != top) break;
        continue;
      }
    }
    TPlatformEvent copy = event;
    // Relative moves (mouse mode 1) carry deltas, so they are passed without conversion; every
    // other event is moved into the window's local coordinates.
    if (!(event.type == kEventMouseMove && mouseMode != 0)) {
      TPixelPoint local = window->ScreenToLocal(point);
      copy.x = local.x;
      copy.y = local.y;
    }
    window->HandleEvent(copy);
    if (GetTopModal() != top) break;
    if (mCaptureChanged) {
      mCaptureChanged = false;
      // A release during this event that also took the next window off the list stops the walk
      // there.
      if (i + 1 < walk.size() && !HasCapture(walk[i + 1])) break;
    }
  }
  DispatchMessages();
}

void TWindowManager::RouteMouse(const TPlatformEvent& event) {
  // In relative mode a move without a capture goes nowhere.
  if (event.type == kEventMouseMove && mPlatform && mPlatform->GetMouseMode() == 1) return;
  TModalWindow* top = GetTopModal();
  const TPixelPoint point{event.x, event.y};
  TWindow* target = top->DeepestChildAt(top->ScreenToLocal(point), -1);
  if (!target) target = top;
  TPlatformEvent copy = event;
  TPixelPoint local = target->ScreenToLocal(point);
  copy.x = local.x;
  copy.y = local.y;
  const bool handled = target->HandleEvent(copy);
  // When the overlaymouse setting is on, a left release that no window took becomes a
  // press-any-key message.
  if (!handled && event.type == kEventLeftUp && GetPlatformSettingFlag("overlaymouse")) {
    PostMessage(new TMessage(kPressAnyKey, "mouse:up", nullptr));
  }
  DispatchMessages();
}

void TWindowManager::CaptureLost() {
  if (mCaptures.empty()) return;
  TModalWindow* top = GetTopModal();
  mCaptureChanged = false;
  std::vector<TWindow*> walk(mCaptures.begin(), mCaptures.end());
  for (TWindow* window : walk) {
    if (!HasCapture(window)) continue;
    window->OnCaptureLost();
    if (GetTopModal() != top) break;
  }
}

// ---------------------------------------------------------------- modal stack

void TWindowManager::PushModal(TModalWindow* window) {
  if (!window) return;
  if (!mCaptures.empty()) {
    // The list is swapped out first, so HasCapture is false inside each OnCaptureLost and any new
    // capture starts a fresh list.
    std::list<TWindow*> captured;
    captured.swap(mCaptures);
    for (TWindow* w : captured) w->OnCaptureLost();
  }
  TModalWindow* previous = GetTopModal();
  mModalStack.push_front(window);
  if (previous) {
    // The new modal window becomes a child of the one below, whose clock stays paused until
    // PopModalByName starts it again.
    previous->AddChild(window, false);
    previous->GetClock()->Pause();
  }
  SetFocus(window);
  if (mScript) mScript->ResetWindowStack(window);
  window->Activate();
  // A window pushed with zero width takes its parent's size; under an 800×600 parent it becomes
  // 800×600.
  if (window->GetWidth() == 0 && window->GetParent()) {
    window->SetSize(window->GetParent()->GetWidth(), window->GetParent()->GetHeight());
  }
  Invalidate();
}

void TWindowManager::PushScreen(TScreen* screen) {
  if (!screen) return;
  mScreen = screen;
  PushModal(screen);
  // The screen is sized to the renderer's viewport after the push, which may already have sized it
  // from a parent, and is then activated again at that size.
  if (mRenderer) {
    TPixelRect viewport = mRenderer->GetViewport();
    screen->SetSize(viewport.Width(), viewport.Height());
  }
  screen->Activate();
}

void TWindowManager::PopModal() {
  if (mModalStack.empty()) {
    LogPrintf("ERROR: PopModal with an empty modal stack");
    return;
  }
  TModalWindow* popped = mModalStack.front();
  // The window is detached first so that ScheduleDelete does not report it as still a child.
  if (TWindow* parent = popped->GetParent()) parent->RemoveChild(popped);
  ScheduleDelete(popped);
  mModalStack.pop_front();
  popped->RemoveTasks();
  if (popped == mScreen) mScreen = nullptr;
  if (TModalWindow* top = GetTopModal()) {
    if (mScript) mScript->ResetWindowStack(top);
    // Focus goes to the new top first, then to the child it last focused, but only if that child
    // is still inside its subtree.
    SetFocus(top);
    const auto last = Memory().lastFocus.find(top);
    if (last != Memory().lastFocus.end() && last->second != mFocus && IsInSubtree(last->second, top))
      SetFocus(last->second);
  } else if (mScript) {
    mScript->ResetWindowStack(nullptr);
  }
  TModalPoppedSpider spider;
  popped->WalkChildren(spider);
  Invalidate();
  // The popped tree may be part of the frame being drawn, so DrawModalStack stops at its next
  // check.
  mFrameAborted = true;
}

void TWindowManager::PopModalByName(const TSharedString& name) {
  TModalWindow* found = nullptr;
  for (TModalWindow* window : mModalStack) {
    if (window->IsNamed(name)) {
      found = window;
      break;
    }
  }
  if (!found) LogPrintf("WARNING: No window named '%s' on the modal stack to close", name.CStr());
  if (found && found == mScreen) {
    // Popping the screen would leave no modal stack and stop every later event.
    LogPrintf("ERROR: The screen window cannot be closed by name ('%s')", name.CStr());
    found = nullptr;
  }
  if (found) {
    // Every window above the named one is popped too, and the named one last.
    while (!mModalStack.empty()) {
      TModalWindow* top = mModalStack.front();
      PopModal();
      if (top == found) break;
    }
  }
  // Runs even when nothing was found, so the top's clock runs again after any call.
  if (TModalWindow* top = GetTopModal()) top->GetClock()->Start();
}

// ---------------------------------------------------------------- focus and capture

void TWindowManager::SetFocus(TWindow* window) {
  TWindow* previous = mFocus;
  mFocus = window;
  if (window && !window->IsKindOf(TModalWindow::ClassId())) {
    // Only non-modal windows are remembered, keyed by their modal parent, for PopModal to restore.
    if (TModalWindow* modal = window->GetModalParent()) Memory().lastFocus[modal] = window;
  }
  if (window) window->OnFocus(previous);
}

void TWindowManager::CaptureMouse(TWindow* window) {
  if (!window || HasCapture(window)) return;
  // New captures go to the front, and a window is never listed twice.
  mCaptures.push_front(window);
}

void TWindowManager::ReleaseMouse(TWindow* window) {
  auto it = std::find(mCaptures.begin(), mCaptures.end(), window);
  if (it == mCaptures.end()) return;
  mCaptures.erase(it);
  // RouteCaptured reads this flag to notice releases made while it walks.
  mCaptureChanged = true;
}

bool TWindowManager::HasCapture(const TWindow* window) const {
  return std::find(mCaptures.begin(), mCaptures.end(), window) != mCaptures.end();
}

// ---------------------------------------------------------------- deletion

void TWindowManager::ScheduleDelete(TWindow* window) {
  if (!window) return;
  // A duplicate entry would be deleted twice, so the second request is refused.
  if (std::find(mPendingDelete.begin(), mPendingDelete.end(), window) != mPendingDelete.end()) {
    LogPrintf("ERROR: Window '%s' was scheduled for deletion twice", window->GetName().CStr());
    return;
  }
  if (TWindow* parent = window->GetParent()) {
    // Its parent would delete it a second time.
    LogPrintf("ERROR: Window '%s' was scheduled for deletion while still a child", window->GetName().CStr());
    parent->RemoveChild(window);
  }
  mPendingDelete.push_back(window);
  for (TMessage* message : mQueue) {
    // Messages aimed anywhere inside the doomed subtree lose their target, so DispatchMessage
    // sends them to the focus or the top modal window instead.
    if (message->GetTarget() && IsInSubtree(message->GetTarget(), window)) message->SetTarget(nullptr);
  }
  ReleaseMouse(window);
}

void TWindowManager::DeletePendingWindows() {
  if (mPendingDelete.empty()) return;
  // Deleting a window can schedule more windows (ChildrenDelete does), so the list is swapped and
  // emptied until no new entries appear.
  while (!mPendingDelete.empty()) {
    std::vector<TWindow*> doomed;
    doomed.swap(mPendingDelete);
    for (TWindow* window : doomed) delete window;
  }
  Invalidate();
}

void TWindowManager::ForgetWindow(TWindow* window) {
  if (mFocus == window) mFocus = nullptr;
  auto& lastFocus = Memory().lastFocus;
  lastFocus.erase(window);
  // Removes entries keyed by the window and entries that remember it as the focused child.
  for (auto it = lastFocus.begin(); it != lastFocus.end();) it = it->second == window ? lastFocus.erase(it) : ++it;
  ReleaseMouse(window);
  for (TModalWindow* modal : mModalStack) {
    if (modal != window && modal->GetFocusChild() == window) modal->SetFocusChild(nullptr);
  }
  // A window deleted outside the normal path must not stay reachable.
  auto stacked = std::find(mModalStack.begin(), mModalStack.end(), window);
  if (stacked != mModalStack.end()) mModalStack.erase(stacked);
  if (mScreen == window) mScreen = nullptr;
  for (TMessage* message : mQueue) {
    if (message->GetTarget() == window) message->SetTarget(nullptr);
  }
}

// ---------------------------------------------------------------- messages

void TWindowManager::PostMessage(TMessage* message) {
  if (message) mQueue.push_back(message);
}

void TWindowManager::DispatchMessages() {
  while (!mQueue.empty()) {
    TMessage* message = mQueue.front();
    // The message is popped before dispatch, so messages posted while it is handled join the same
    // loop.
    mQueue.pop_front();
    DispatchMessage(message);
  }
}

void TWindowManager::DispatchMessage(TMessage* message) {
  if (message->GetType() == kQuitNow) {
    delete message;
    if (mPlatform) mPlatform->Quit(0);
    return;
  }
  TWindow* target = message->GetTarget();
  // Each message is either handed to SendMessage or deleted here.
  if (!target) target = mFocus ? mFocus : GetTopModal();
  if (!target) {
    delete message;
    return;
  }
  target->SendMessage(message);
}

bool TWindowManager::IsCloseQueued(const TModalWindow& modal) const {
  return std::any_of(mQueue.begin(), mQueue.end(), [&modal](const TMessage* message) {
    return message->GetType() == kCloseWindow && modal.IsNamed(message->GetName());
  });
}

void TWindowManager::DeliverToScript(TMessage* message, TScriptFunction* command) {
  if (mScript) {
    mScript->HandleMessage(message, command);
  } else {
    delete message;
  }
}

// ---------------------------------------------------------------- script

void TWindowManager::SetWindowScript(TWindowScriptSink* script) {
  mScript = script;
  if (mScript) mScript->AttachManager(this);
  // The script's window stack starts with the current top modal window, if there is one.
  if (mScript && GetTopModal()) mScript->PushWindow(GetTopModal());
}

bool TWindowManager::SetTranslateLabels(bool translate) {
  return mScript ? mScript->SetTranslateLabels(translate) : false;
}

bool TWindowManager::GetTranslateLabels() const { return mScript && mScript->GetTranslateLabels(); }

void TWindowManager::RunLuaForWindow(TWindow* window, const TSharedString& text) {
  if (!mScript) return;
  // The push and pop bracket the script text, so windows it creates are made in this window.
  mScript->PushWindow(window);
  mScript->DoLuaString(text);
  mScript->PopWindow();
}

void TWindowManager::RegisterWindowType(const TSharedString& typeName, TClassId classId) {
  if (mScript) mScript->RegisterWindowType(typeName, classId);
}

// ---------------------------------------------------------------- frame

void TWindowManager::Draw() {
  // Cleared at the start of every call, so a pop only cuts short the frame drawn after it.
  mFrameAborted = false;
  if (mDrawSuppressed || !mRedrawNeeded) return;
  if (!mPlatform || !mPlatform->IsFramePresented()) return;
  const bool fast = mPlatform->IsForeground() || mPlatform->IsHostedOrEmbedded();
  const uint32_t period = fast ? kForegroundFramePeriod : kBackgroundFramePeriod;
  const uint32_t now = Now();
  // Unsigned subtraction copes with the clock wrapping: a last frame at 0xFFFFFFF0 and a current
  // time of 4 give a difference of 20, enough at either pace.
  if (now - mLastFrameTime < period) return;
  mLastFrameTime = now;
  TModalWindow* top = GetTopModal();
  if (!top) return;
  if (mPlatform->IsFramePresented()) {
    mPlatform->RunFrameTasks(1);
    if (TModalWindow* current = GetTopModal()) current->RunTasks(1);
  }
  if (!mRenderer || !mRenderer->BeginDraw()) return;
  // The redraw request is kept whenever BeginDraw fails, so the next call tries again.
  mRedrawNeeded = false;
  DrawModalStack();
  mRenderer->EndDraw(true);
}

void TWindowManager::DrawModalStack() {
  if (mFrameAborted || mModalStack.empty() || !mPlatform || !mPlatform->IsFramePresented()) return;
  if (mTopModalOnly) {
    GetTopModal()->DrawTree();
    return;
  }
  // By default the whole stack is drawn from its bottom. A covering modal window exactly the
  // screen's size hides everything below it, so drawing starts there instead.
  size_t start = mModalStack.size() - 1;
  for (size_t i = 0; i < mModalStack.size(); ++i) {
    TModalWindow* modal = mModalStack[i];
    if ((modal->GetFlags() & kWindowCovering) && mScreen && modal->GetWidth() == mScreen->GetWidth() &&
        modal->GetHeight() == mScreen->GetHeight()) {
      start = i;
      break;
    }
  }
  // Counts down from start to 0, drawing the back window first and the top last; for a stack of
  // three with no covering window, the order is 2, 1, 0.
  for (size_t i = start + 1; i-- > 0;) {
    // DrawTree can shrink the stack, so the index is checked against the stack's current size.
    if (i >= mModalStack.size() || !mPlatform->IsFramePresented()) break;
    mModalStack[i]->DrawTree();
    if (mFrameAborted) break;
  }
}

// ---------------------------------------------------------------- acting

TActingScope::TActingScope(const TWindow* window, const TSharedString& part) {
  TWindowManager* manager = GetWindowManager();
  if (!manager) return;
  // Saves the previous acting window so nested scopes restore it in order.
  mPrevious = manager->GetActing();
  manager->SetActing(TActing{window ? window->GetId() : 0, part});
}

TActingScope::~TActingScope() {
  if (TWindowManager* manager = GetWindowManager()) manager->SetActing(mPrevious);
}
