#pragma once
// The base of every window: a rectangle in its parent's coordinates with a
// name, a unique id, flag bits, children (newest first, so the front child is
// topmost) and an optional animation task. The window manager owns the tree;
// windows are deleted only between events.

#include <cstdint>
#include <list>

#include "core/base/classid.h"
#include "core/base/rect.h"
#include "core/base/sharedstring.h"
#include "core/runtime/animtask.h"
#include "core/runtime/platformevent.h"

class TMessage;
class TModalWindow;
class TWindow;
class TWindowStyle;

extern const TClassDescriptor kWindowClass;

// Window flag bits.
enum : uint32_t {
  kWindowModalBoundary = 0x1,
  kWindowFocusOnClick = 0x2,
  kWindowOverlay = 0x4,
  kWindowBeginGroup = 0x8,
  kWindowVisible = 0x100,
  kWindowCovering = 0x800,
};

bool IsMouseEventType(int32_t type);

// Whether the window is the root or lies below it.
bool IsInSubtree(const TWindow* window, const TWindow* root);

// A visitor over the children of one window; Visit returns false to stop.
class TWindowSpider {
 public:
  virtual ~TWindowSpider() = default;
  virtual bool Visit(TWindow* child) = 0;
};

// Runs a window's Update from its modal window's task list and clock.
class TWindowAnim : public TAnimTask {
 public:
  TWindowAnim(TWindow* window, TClock* clock);
  ~TWindowAnim() override;
  bool Tick() override;
  void DetachWindow() { mWindow = nullptr; }

 private:
  TWindow* mWindow;
};

class TWindow {
 public:
  TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;
  virtual ~TWindow();

  static TWindow* Create();
  static TClassId ClassId();
  virtual const char* GetClassName() const { return "TWindow"; }
  virtual bool IsKindOf(TClassId id) const { return ClassIsKindOf(ClassId(), id); }

  virtual bool Activate() { return true; }
  virtual void Init(const TWindowStyle& style);
  virtual void PostInit(const TWindowStyle& style);
  virtual void Draw() {}
  virtual void DrawAfterChildren() {}
  virtual bool AddChild(TWindow* child, bool activate);
  virtual void RemoveChild(TWindow* child);
  virtual void OnPopped() {}
  virtual void SetScrollPosition(float fraction) {}
  virtual bool OnMessage(TMessage* message) { return false; }
  virtual bool Update() { return false; }
  virtual bool OnMouseDown(const TPixelPoint& point) { return false; }
  virtual bool OnMouseButton(const TPixelPoint& point, int32_t button) { return false; }
  virtual bool OnMouseUp(const TPixelPoint& point) { return false; }
  virtual bool OnMouseMove(const TPixelPoint& point) { return false; }
  virtual bool OnCaptureLost() { return false; }
  virtual bool OnChar(uint8_t character) { return false; }
  virtual bool OnText(const TSharedString& text) { return false; }
  virtual bool OnKeyDown(uint8_t key, uint32_t modifiers) { return false; }
  virtual bool OnKeyUp(uint8_t key) { return false; }
  virtual bool OnMouseHover(const TPixelPoint& point) { return false; }
  virtual void OnFocus(TWindow* previous) {}
  // Whether the window shows the player a way on from its modal window: a
  // button that can be seen and pressed within reach (the part of the
  // screen where a click comes to it, in screen coordinates), or a window
  // that closes by itself. A window that shows nothing of the kind: false.
  virtual bool ShowsWayOut(const TPixelRect& reach) const { return false; }
  // A call made for the window (for part of it: a game window's own button
  // by name) failed, so that way on no longer counts as one.
  virtual void NoteFailedCall(const TSharedString& part) {}

  // Identity.
  const TSharedString& GetName() const { return mName; }
  void SetName(const TSharedString& name) { mName = name; }
  int32_t GetId() const { return mId; }
  TSharedString GetIdString() const;
  // The name or the id text equals the text.
  bool IsNamed(const TSharedString& text) const;

  // Tree.
  TWindow* GetParent() const { return mParent; }
  const std::list<TWindow*>& GetChildren() const { return mChildren; }
  void WalkChildren(TWindowSpider& spider, bool reverse = false);
  void DeleteChildren();
  TWindow* FindChild(const TSharedString& name, int32_t depth);
  TWindow* ChildAt(const TPixelPoint& point, TWindow* startChild = nullptr);
  TWindow* DeepestChildAt(const TPixelPoint& point, int32_t depth);
  TModalWindow* GetModalParent() const;
  bool IsShown() const;

  // Geometry.
  const TPixelRect& GetRect() const { return mRect; }
  int32_t GetWidth() const { return mRect.right - mRect.left; }
  int32_t GetHeight() const { return mRect.bottom - mRect.top; }
  TPixelRect GetScreenRect() const;
  TPixelRect GetLocalRect() const { return {0, 0, GetWidth(), GetHeight()}; }
  TPixelPoint ScreenToLocal(const TPixelPoint& p) const;
  TPixelPoint LocalToScreen(const TPixelPoint& p) const;
  TPixelPoint ParentToChild(const TPixelPoint& p) const { return {p.x - mRect.left, p.y - mRect.top}; }
  TPixelPoint ChildToParent(const TPixelPoint& p) const { return {p.x + mRect.left, p.y + mRect.top}; }
  void SetPosition(int32_t x, int32_t y);
  void SetSize(int32_t width, int32_t height);
  void FitToChildren();
  void ApplyStyleLayout(const TWindowStyle& style);
  // Resolves one axis of the coded layout values; false when it cannot be
  // resolved yet (the values are then left as far as they got).
  static void ResolveLayoutValue(int32_t& position, int32_t& size, int32_t parentSize, bool hasParent,
                                 bool centreBit, bool farEdgeBit, bool alignGiven);

  // Flags.
  uint32_t GetFlags() const { return mFlags; }
  bool HasFlags(uint32_t bits) const { return (mFlags & bits) == bits; }
  // Replaces bits 0x100-0x8000, keeps 0x1-0x80, clears everything above.
  void SetFlags(uint32_t flags);
  bool IsVisible() const { return (mFlags & kWindowVisible) != 0; }

  // Animation.
  TWindowAnim* GetAnimation();
  void Animate(uint32_t delay, bool repeat, bool fromNow, bool catchUp);
  void DetachAnimation();

  // Input, messages, drawing.
  bool HandleEvent(const TPlatformEvent& event, bool& focusMoved);
  bool HandleEvent(const TPlatformEvent& event) {
    bool moved = false;
    return HandleEvent(event, moved);
  }
  void SendMessage(TMessage* message);
  bool DrawTree();

  // Set when a key press was acted on as a key: by a modal window whose hot
  // key fired a button, and by the window manager when a window took Enter or
  // Escape. The next character event, that press's own, is swallowed.
  static void SetHotkeyFired(bool fired);
  static bool GetHotkeyFired();

 protected:
  // Bits below 0x100 belong to the classes that define them.
  void SetLowFlags(uint32_t bits, bool on);
  void ReportCover();

 private:
  friend class TWindowAnim;

  TWindow* mParent = nullptr;
  std::list<TWindow*> mChildren;
  TPixelRect mRect;
  TSharedString mName;
  uint32_t mFlags = kWindowVisible;
  int32_t mId;
  TWindowAnim* mAnimation = nullptr;
};
