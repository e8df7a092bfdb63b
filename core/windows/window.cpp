/*
 * Gives every window its tree, geometry, flag, animation, input, message and drawing behaviour.
 * Events enter HandleEvent, go to the matching virtual handler, and if unhandled climb toward the
 * nearest modal boundary, where pointer events may first fall through to siblings below.
 * SendMessage asks each window up to that boundary, then the modal window's focus child, and then
 * the script. DrawTree draws a window and then its non-modal children inside a clipped viewport.
 * Two globals are shared by all windows: the id counter and the hot-key flag, which swallows the
 * next character event.
 */
#include "core/windows/window.h"

#include <algorithm>
#include <vector>

#include "core/files/log.h"
#include "core/runtime/message.h"
#include "core/runtime/platformevent.h"
#include "core/windows/modalwindow.h"
#include "core/windows/screen.h"
#include "core/windows/windowmanager.h"
#include "core/windows/windowspiders.h"
#include "core/windows/windowstyle.h"

constinit const TClassDescriptor kWindowClass{"TWindow", nullptr, &MakeInstance<TWindow, TWindow>};

namespace {

// The counter is incremented before use, so the first window's id is 1; ids are never handed out
// twice in one run.
int32_t gNextWindowId = 0;
bool gHotkeyFired = false;

// Without a window manager there is no renderer, so DrawTree draws nothing and returns false.
TWindowRenderer* Renderer() {
  TWindowManager* manager = GetWindowManager();
  return manager ? manager->GetRenderer() : nullptr;
}

void InvalidateFrame() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

}  // namespace

bool IsMouseEventType(int32_t type) {
  return type == kEventLeftDown || type == kEventOtherButton || type == kEventLeftUp || type == kEventMouseMove ||
         type == kEventMouseHover;
}

bool IsInSubtree(const TWindow* window, const TWindow* root) {
  for (const TWindow* w = window; w; w = w->GetParent()) {
    if (w == root) return true;
  }
  return false;
}

// ---------------------------------------------------------------- animation

TWindowAnim::TWindowAnim(TWindow* window, TClock* clock) : TAnimTask(clock), mWindow(window) {}

// Clears the window's pointer so that a window outliving its task does not detach a deleted one;
// DetachAnimation clears this side when the window goes first.
TWindowAnim::~TWindowAnim() {
  if (mWindow) mWindow->mAnimation = nullptr;
}

// After DetachWindow this yields false instead of calling into a deleted window.
bool TWindowAnim::Tick() { return mWindow ? mWindow->Update() : false; }

// ---------------------------------------------------------------- life

TWindow::TWindow() : mId(++gNextWindowId) {}

TWindow::~TWindow() {
  DetachAnimation();
  InvalidateFrame();
  // This still uses mParent; a child deleted by its parent's destructor has mParent cleared
  // already and skips it.
  if (TModalWindow* modal = GetModalParent()) modal->UpdateCover(this, false);
  // Children are deleted directly; they must not report back to this window.
  std::list<TWindow*> children;
  // Swapping empties mChildren before any delete, so anything that walks this window meanwhile
  // sees no children.
  children.swap(mChildren);
  for (TWindow* child : children) {
    // With no parent, the child's destructor finds no modal parent and does not update the cover
    // through this dying tree.
    child->mParent = nullptr;
    delete child;
  }
  if (TWindowManager* manager = GetWindowManager()) manager->ForgetWindow(this);
}

TWindow* TWindow::Create() { return new TWindow; }
TClassId TWindow::ClassId() { return &kWindowClass; }

// %8x pads with spaces to eight characters: id 26 gives "      1a". IsNamed compares against this
// padded text.
TSharedString TWindow::GetIdString() const { return TSharedString::Printf("%8x", static_cast<unsigned>(mId)); }

bool TWindow::IsNamed(const TSharedString& text) const { return mName == text || GetIdString() == text; }

void TWindow::SetHotkeyFired(bool fired) { gHotkeyFired = fired; }
bool TWindow::GetHotkeyFired() { return gHotkeyFired; }

// ---------------------------------------------------------------- style

void TWindow::Init(const TWindowStyle& style) {
  // A description without a name keeps the name the window already has.
  if (style.HasKey("name")) mName = style.GetString("name", TSharedString());
  ApplyStyleLayout(style);
}

void TWindow::PostInit(const TWindowStyle& style) {
  if (style.GetBool("fit", false)) FitToChildren();
  ApplyStyleLayout(style);
}

// ---------------------------------------------------------------- tree

bool TWindow::AddChild(TWindow* child, bool activate) {
  // A child that is already present returns true without being moved to the front or activated
  // again.
  if (!child || child == this) return false;
  for (TWindow* c : mChildren) {
    if (c == child) return true;
  }
  // The front child is topmost: ChildAt tests from the front, and DrawTree draws from the back.
  mChildren.push_front(child);
  child->mParent = this;
  if (activate) child->Activate();
  InvalidateFrame();
  return true;
}

void TWindow::RemoveChild(TWindow* child) {
  bool found = false;
  for (auto it = mChildren.begin(); it != mChildren.end(); ++it) {
    if (*it == child) {
      mChildren.erase(it);
      found = true;
      break;
    }
  }
  if (!found) return;
  InvalidateFrame();
  // This must come before mParent is cleared, because GetModalParent walks up through mParent.
  if (TModalWindow* modal = child->GetModalParent()) modal->UpdateCover(child, false);
  child->mParent = nullptr;
}

void TWindow::WalkChildren(TWindowSpider& spider, bool reverse) {
  // Copy first: a visit may add, remove or delete children.
  std::vector<TWindow*> children(mChildren.begin(), mChildren.end());
  if (reverse) std::reverse(children.begin(), children.end());
  for (TWindow* child : children) {
    if (!spider.Visit(child)) break;
  }
}

void TWindow::DeleteChildren() {
  ChildrenDelete spider(this);
  WalkChildren(spider);
}

// Depth 0 checks only this window, 1 also its direct children, and a negative depth has no limit.
// The search is depth-first, newest child first.
TWindow* TWindow::FindChild(const TSharedString& name, int32_t depth) {
  if (mName == name) return this;
  if (depth == 0) return nullptr;
  for (TWindow* child : mChildren) {
    if (TWindow* found = child->FindChild(name, depth < 0 ? -1 : depth - 1)) return found;
  }
  return nullptr;
}

// The point is in this window's coordinates, the space children's rectangles use. The search
// starts at startChild itself; if startChild is not a child, nothing matches and this window is
// returned.
TWindow* TWindow::ChildAt(const TPixelPoint& point, TWindow* startChild) {
  auto it = mChildren.begin();
  if (startChild) {
    while (it != mChildren.end() && *it != startChild) ++it;
  }
  for (; it != mChildren.end(); ++it) {
    TWindow* child = *it;
    if (child->IsShown() && child->mRect.Contains(point)) return child;
  }
  return this;
}

TWindow* TWindow::DeepestChildAt(const TPixelPoint& point, int32_t depth) {
  if (depth == 0) return nullptr;
  TWindow* child = ChildAt(point);
  if (child == this) return this;
  // Each step converts the point into the hit child's coordinates. A negative depth stays
  // negative, so there is no limit.
  return child->DeepestChildAt(child->ParentToChild(point), depth < 0 ? -1 : depth - 1);
}

TModalWindow* TWindow::GetModalParent() const {
  for (TWindow* w = mParent; w; w = w->mParent) {
    if (w->mFlags & kWindowModalBoundary) {
      // Only the nearest boundary counts: if it is not a TModalWindow, the result is null and no
      // further ancestor is tried.
      return w->IsKindOf(TModalWindow::ClassId()) ? static_cast<TModalWindow*>(w) : nullptr;
    }
  }
  return nullptr;
}

// A window is shown only if it and every ancestor up to and including the nearest boundary are
// visible; a chain with no boundary is never shown.
bool TWindow::IsShown() const {
  for (const TWindow* w = this; w; w = w->mParent) {
    if (!w->IsVisible()) return false;
    if (w->mFlags & kWindowModalBoundary) return true;
  }
  return false;
}

// ---------------------------------------------------------------- geometry

TPixelRect TWindow::GetScreenRect() const {
  if (!mParent) return mRect;
  TPixelRect parent = mParent->GetScreenRect();
  // Offsets add up to the root, whose own rect is taken as screen coordinates. With the parent at
  // (10,20) on screen, a 30x40 child at (5,5) gives (15,25)-(45,65).
  return TPixelRect::FromXYWH(parent.left + mRect.left, parent.top + mRect.top, GetWidth(), GetHeight());
}

TPixelPoint TWindow::ScreenToLocal(const TPixelPoint& p) const {
  TPixelRect r = GetScreenRect();
  return {p.x - r.left, p.y - r.top};
}

TPixelPoint TWindow::LocalToScreen(const TPixelPoint& p) const {
  TPixelRect r = GetScreenRect();
  return {p.x + r.left, p.y + r.top};
}

void TWindow::SetPosition(int32_t x, int32_t y) {
  mRect = TPixelRect::FromXYWH(x, y, GetWidth(), GetHeight());
  InvalidateFrame();
}

void TWindow::SetSize(int32_t width, int32_t height) {
  mRect.right = mRect.left + width;
  mRect.bottom = mRect.top + height;
  InvalidateFrame();
  TModalWindow* modal = GetModalParent();
  if (!modal) return;
  bool covering = false;
  // The cover counts only with kWindowCovering and exactly the screen's size; anything else
  // reports false. ReportCover compares with the modal window's size instead.
  if (mFlags & kWindowCovering) {
    TWindowManager* manager = GetWindowManager();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    covering = screen && screen->GetWidth() == width && screen->GetHeight() == height;
  }
  modal->UpdateCover(this, covering);
}

void TWindow::FitToChildren() {
  GetLargest largest(GetWidth(), GetHeight());
  WalkChildren(largest);
  SetSize(largest.Right(), largest.Bottom());
}

// ---------------------------------------------------------------- flags

void TWindow::SetFlags(uint32_t flags) {
  const uint32_t old = mFlags;
  // The high byte comes from flags and the low byte stays. With old 0x0103 and flags 0x08FF the
  // result is 0x0803: visibility is lost and a redraw is requested.
  mFlags = (old & 0xFFu) | (flags & 0xFF00u);
  if ((old ^ mFlags) & kWindowVisible) InvalidateFrame();
  ReportCover();
}

void TWindow::SetLowFlags(uint32_t bits, bool on) {
  // The mask keeps callers from touching kWindowVisible or kWindowCovering here.
  bits &= 0xFFu;
  mFlags = on ? (mFlags | bits) : (mFlags & ~bits);
}

void TWindow::ReportCover() {
  TModalWindow* modal = GetModalParent();
  if (!modal) return;
  const bool covering = (mFlags & kWindowCovering) && GetWidth() == modal->GetWidth() &&
                        GetHeight() == modal->GetHeight();
  modal->UpdateCover(this, covering);
}

// ---------------------------------------------------------------- animation

TWindowAnim* TWindow::GetAnimation() {
  // Created once and cached. A modal window runs its own animation on its own clock; any other
  // window uses its modal parent's clock.
  if (mAnimation) return mAnimation;
  TModalWindow* modal =
      IsKindOf(TModalWindow::ClassId()) ? static_cast<TModalWindow*>(this) : GetModalParent();
  if (!modal) {
    // Without a modal window there is no task list to join, so Animate then does nothing.
    LogPrintf("ERROR: Window '%s' asked for an animation outside a modal window", mName.CStr());
    return nullptr;
  }
  mAnimation = new TWindowAnim(this, modal->GetClock());
  modal->AddTask(mAnimation);
  return mAnimation;
}

void TWindow::Animate(uint32_t delay, bool repeat, bool fromNow, bool catchUp) {
  if (TWindowAnim* anim = GetAnimation()) anim->Schedule(delay, repeat, fromNow, catchUp);
}

void TWindow::DetachAnimation() {
  if (mAnimation) {
    mAnimation->DetachWindow();
    mAnimation = nullptr;
  }
}

// ---------------------------------------------------------------- input

bool TWindow::HandleEvent(const TPlatformEvent& event, bool& focusMoved) {
  const TPixelPoint point{event.x, event.y};
  // Swallows exactly one character event after a hot key and reports it handled, so it bubbles no
  // further.
  if ((event.type == kEventChar || event.type == kEventWideChar) && gHotkeyFired) {
    gHotkeyFired = false;
    return true;
  }
  bool handled = false;
  switch (event.type) {
    case kEventLeftDown: handled = OnMouseDown(point); break;
    case kEventOtherButton: handled = OnMouseButton(point, event.parameter); break;
    case kEventLeftUp: handled = OnMouseUp(point); break;
    case kEventMouseMove: handled = OnMouseMove(point); break;
    case kEventMouseHover: handled = OnMouseHover(point); break;
    case kEventKeyDown: handled = OnKeyDown(static_cast<uint8_t>(event.parameter), event.extra); break;
    case kEventKeyUp: handled = OnKeyUp(static_cast<uint8_t>(event.parameter)); break;
    case kEventChar: handled = OnChar(static_cast<uint8_t>(event.parameter)); break;
    case kEventWideChar: {
      TSharedString text = TSharedString::FromCodePoint(static_cast<uint32_t>(event.parameter));
      handled = OnText(text);
      // A text of length one is offered again as OnChar, with the low byte of the code point.
      if (!handled && text.Length() == 1) handled = OnChar(static_cast<uint8_t>(event.parameter));
      break;
    }
    default: break;
  }

  // The nearest window on the path, this one included, with kWindowFocusOnClick takes the focus,
  // even when the click was handled. focusMoved is shared along the bubbling, so only the first
  // window to match sets it.
  if (event.type == kEventLeftDown && !focusMoved) {
    for (TWindow* w = this; w; w = w->mParent) {
      if (w->mFlags & kWindowFocusOnClick) {
        if (TWindowManager* manager = GetWindowManager()) manager->SetFocus(w);
        focusMoved = true;
        break;
      }
    }
  }
  if (handled) return true;

  TWindowManager* manager = GetWindowManager();
  // Unhandled events never cross a modal boundary. Unless "overlaymouse" is set, a left-button
  // release posts kPressAnyKey named "mouse:up", and a key press posts "raw:" plus the key's byte,
  // so key 0x41 gives "raw:A".
  if (mFlags & kWindowModalBoundary) {
    if (manager && !manager->GetPlatformSettingFlag("overlaymouse")) {
      TSharedString name;
      if (event.type == kEventLeftUp) {
        name = "mouse:up";
      } else if (event.type == kEventKeyDown) {
        name = "raw:";
        name += static_cast<char>(event.parameter & 0xFF);
      }
      if (!name.IsEmpty()) manager->PostMessage(new TMessage(kPressAnyKey, name, nullptr));
    }
    return false;
  }

  if (!mParent) return false;
  TPlatformEvent copy = event;
  const bool mouse = IsMouseEventType(event.type);
  if (mouse) {
    // Mouse coordinates move into the parent's space; keys keep theirs.
    TPixelPoint p = ChildToParent(point);
    copy.x = p.x;
    copy.y = p.y;
    // Only the pointer falls through to siblings below; keys go to the parent.
    auto it = std::find(mParent->mChildren.begin(), mParent->mChildren.end(), this);
    // The search starts at the sibling after this one, an older window drawn beneath it, so the
    // pointer falls through to what lies under this window.
    if (it != mParent->mChildren.end() && ++it != mParent->mChildren.end()) {
      TWindow* sibling = mParent->ChildAt(p, *it);
      if (sibling != mParent) {
        TPixelPoint screen = mParent->LocalToScreen(p);
        TWindow* target = sibling->DeepestChildAt(sibling->ParentToChild(p), -1);
        if (target) {
          // The point is carried through screen coordinates because the target may be nested
          // several levels inside the sibling.
          TPixelPoint local = target->ScreenToLocal(screen);
          copy.x = local.x;
          copy.y = local.y;
          return target->HandleEvent(copy, focusMoved);
        }
      }
    }
  }
  // Keys, and pointer events with no sibling below them, go to the parent.
  return mParent->HandleEvent(copy, focusMoved);
}

void TWindow::SendMessage(TMessage* message) {
  // Takes ownership: the message is deleted once handled or when no boundary lies above; otherwise
  // it is handed on.
  if (!message) return;
  TWindow* boundary = nullptr;
  for (TWindow* w = this; w; w = w->mParent) {
    if (w->OnMessage(message)) {
      delete message;
      return;
    }
    if (w->mFlags & kWindowModalBoundary) {
      boundary = w;
      break;
    }
  }
  if (!boundary) {
    delete message;
    return;
  }
  if (boundary->IsKindOf(TModalWindow::ClassId())) {
    TWindow* focusChild = static_cast<TModalWindow*>(boundary)->GetFocusChild();
    // A window that has heard the message on its way up is not asked again:
    // a button's message would run its action twice.
    bool heard = false;
    // Set when the focus child lies on the path already walked, so that it is not asked a second
    // time.
    for (TWindow* w = this; w && w != boundary; w = w->mParent) heard = heard || w == focusChild;
    if (focusChild && !heard && focusChild->OnMessage(message)) {
      delete message;
      return;
    }
  }
  if (TWindowManager* manager = GetWindowManager()) {
    manager->DeliverToScript(message, nullptr);
  } else {
    delete message;
  }
}

// ---------------------------------------------------------------- drawing

bool TWindow::DrawTree() {
  // Returns false when invisible or when there is no renderer, and true when clipped away
  // entirely.
  if (!IsVisible()) return false;
  TWindowRenderer* renderer = Renderer();
  if (!renderer) return false;
  const TPixelRect screenRect = GetScreenRect();
  TPixelRect current = renderer->GetClipRect();
  // Before anything set a clip rectangle the renderer reports an empty one:
  // the whole viewport is open then.
  if (current.right <= current.left || current.bottom <= current.top) current = renderer->GetViewport();
  // Children can only narrow the clip: a child sticking out of its parent is cut at the parent's
  // edge.
  const TPixelRect clip = IntersectRects(current, screenRect);
  if (clip.right <= clip.left || clip.bottom <= clip.top) return true;
  renderer->PushViewport(screenRect);
  renderer->PushClipRect(clip);
  Draw();
  // Oldest first, so the newest child ends on top; modal windows are drawn by the manager.
  for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
    // Modal windows are skipped here because the manager draws them.
    if (!((*it)->mFlags & kWindowModalBoundary)) (*it)->DrawTree();
  }
  DrawAfterChildren();
  // The pops mirror the pushes in reverse order, keeping the renderer's stacks balanced for the
  // caller.
  renderer->PopClipRect();
  renderer->PopViewport();
  return true;
}
