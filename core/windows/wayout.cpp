#include "core/windows/wayout.h"

#include "core/windows/button.h"
#include "core/windows/modalwindow.h"
#include "core/windows/screen.h"
#include "core/windows/windowmanager.h"

namespace {

// Walks the shown windows, each with the part of the screen a click comes
// to it through: inside its own rectangle and every ancestor's below the
// modal window (TWindow::ChildAt), and on the screen.
class WayOutFinder : public TWindowSpider {
 public:
  explicit WayOutFinder(const TPixelRect& reach) : mReach(reach) {}
  bool Visit(TWindow* child) override {
    // A dialog opened over this one leads out of that dialog only.
    if (!child->IsVisible() || child->IsKindOf(TModalWindow::ClassId())) return true;
    const TPixelRect reach = IntersectRects(mReach, child->GetScreenRect());
    if (child->ShowsWayOut(reach)) {
      mFound = true;
    } else {
      WayOutFinder inner(reach);
      child->WalkChildren(inner);
      mFound = inner.mFound;
    }
    return !mFound;
  }
  bool Found() const { return mFound; }

 private:
  TPixelRect mReach;
  bool mFound = false;
};

// Collects the shown cancel buttons of a modal window, not those of a
// dialog opened over it.
class CancelFinder : public TWindowSpider {
 public:
  bool Visit(TWindow* child) override {
    if (!child->IsVisible() || child->IsKindOf(TModalWindow::ClassId())) return true;
    if (const TButton* button = TButton::Cast(child); button && button->IsCancel()) {
      mCancels.push_back(button);
    }
    child->WalkChildren(*this);
    return true;
  }
  std::vector<const TButton*> mCancels;
};

}  // namespace

bool ModalKeepsWorkingWayOut(TModalWindow& modal, const TPixelRect& screen) {
  CancelFinder cancels;
  modal.WalkChildren(cancels);
  if (cancels.mCancels.empty()) return ModalShowsWayOut(modal, screen);
  // Escape reaches a cancel button wherever it lies.
  for (const TButton* button : cancels.mCancels) {
    if (!button->CallFailed()) return true;
  }
  return false;
}

TPixelRect WhereClicksCome(const TWindowManager& manager) {
  if (const TScreen* screen = manager.GetScreen()) return screen->GetScreenRect();
  const auto& stack = manager.GetModalStack();
  return stack.empty() ? TPixelRect() : stack.back()->GetScreenRect();
}

bool ModalShowsWayOut(TModalWindow& modal, const TPixelRect& screen) {
  WayOutFinder finder(screen);
  modal.WalkChildren(finder);
  return finder.Found();
}
