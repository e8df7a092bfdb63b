#include "core/windows/wayout.h"

#include "core/windows/modalwindow.h"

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

}  // namespace

bool ModalShowsWayOut(TModalWindow& modal, const TPixelRect& screen) {
  WayOutFinder finder(screen);
  modal.WalkChildren(finder);
  return finder.Found();
}
