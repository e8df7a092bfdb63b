#pragma once
// Visitors over the children of one window.

#include <algorithm>
#include <cstdint>

#include "core/windows/window.h"

// Calls OnPopped on every descendant, children before their parents.
class TModalPoppedSpider : public TWindowSpider {
 public:
  bool Visit(TWindow* child) override;
};

// Sets each child's flags to flags AND mask, optionally through the subtree.
class TWindowClearFlags : public TWindowSpider {
 public:
  TWindowClearFlags(uint32_t mask, bool recursive) : mMask(mask), mRecursive(recursive) {}
  bool Visit(TWindow* child) override;

 private:
  uint32_t mMask;
  bool mRecursive;
};

// The largest right and bottom edge of the children, starting from a size.
class GetLargest : public TWindowSpider {
 public:
  GetLargest(int32_t width, int32_t height) : mRight(width), mBottom(height) {}
  bool Visit(TWindow* child) override {
    mRight = std::max(mRight, child->GetRect().right);
    mBottom = std::max(mBottom, child->GetRect().bottom);
    return true;
  }
  int32_t Right() const { return mRight; }
  int32_t Bottom() const { return mBottom; }

 private:
  int32_t mRight;
  int32_t mBottom;
};

// Detaches each child and schedules it for deletion.
class ChildrenDelete : public TWindowSpider {
 public:
  explicit ChildrenDelete(TWindow* owner) : mOwner(owner) {}
  bool Visit(TWindow* child) override;

 private:
  TWindow* mOwner;
};
