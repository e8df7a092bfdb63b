#pragma once

#include <algorithm>
#include <cstdint>

struct TPixelPoint {
  int32_t x = 0, y = 0;
};

inline bool PointEquals(const TPixelPoint& a, const TPixelPoint& b) { return a.x == b.x && a.y == b.y; }

// Right and bottom are exclusive.
struct TPixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  TPixelRect() = default;
  TPixelRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  TPixelRect(const TPixelRect& o) : left(o.left), top(o.top), right(o.right), bottom(o.bottom) { AssertValid(); }
  TPixelRect& operator=(const TPixelRect& o) {
    left = o.left;
    top = o.top;
    right = o.right;
    bottom = o.bottom;
    AssertValid();
    return *this;
  }

  static TPixelRect FromXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }
  bool Contains(const TPixelPoint& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
  // No pixel inside (inverted too); compares only, so no edge can overflow.
  bool IsEmpty() const { return right <= left || bottom <= top; }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const TPixelRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  // A check hook for debugging; rectangles may legitimately be empty or inverted.
  void AssertValid() const {}
};

// The common part; inverted (right < left or bottom < top) when they do not meet.
inline TPixelRect IntersectRects(const TPixelRect& a, const TPixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}
// The smallest rectangle holding both.
inline TPixelRect UnionRects(const TPixelRect& a, const TPixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}
