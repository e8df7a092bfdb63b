// Layout of a window from its style: positions and sizes may be coded
// relative to the parent (centred, from the far edge, stretched).
#include <cstdint>

#include "core/windows/window.h"
#include "core/windows/windowstyle.h"

namespace {

constexpr int32_t kPixelLimit = 40000;    // up to here: plain pixels from the near edge
constexpr int32_t kCentreBase = 80000;    // centred codes count from here
constexpr int32_t kCentreLimit = 106666;  // above: from the far edge
constexpr int32_t kFarEdgeBase = 160000;  // far-edge and stretch codes count from here
constexpr int32_t kSizeLimit = 80000;     // sizes above stretch
// No code means anything beyond a far-edge code a plain pixel limit past
// the far edge; a style value beyond it is bounded to it.
constexpr int32_t kValueLimit = kFarEdgeBase + kPixelLimit;
// What a resolved position or size may reach: far beyond any screen, far
// below where the sums of nested windows' positions would overflow.
constexpr int64_t kResolvedLimit = int64_t(1) << 24;

int32_t Resolved(int64_t value) {
  return static_cast<int32_t>(value < -kResolvedLimit ? -kResolvedLimit : value > kResolvedLimit ? kResolvedLimit : value);
}

// The position rules, for a window of the given size.
int64_t ResolvePosition(int64_t p, int64_t s, int64_t parentSize, bool alignGiven) {
  if (p < 0) return alignGiven ? p : parentSize + p;
  if (p <= kPixelLimit) return p;
  if (p <= kCentreLimit) return parentSize / 2 - s / 2 + (p - kCentreBase);
  return parentSize + p - kFarEdgeBase;
}

// A layout value of the style, bounded to what a code can mean.
int32_t LayoutValue(const TWindow& window, const TWindowStyle& style, const char* key, int32_t def) {
  return GetBoundedStyleInt(style, key, def, -kValueLimit, kValueLimit, window.GetName());
}

}  // namespace

void TWindow::ResolveLayoutValue(int32_t& position, int32_t& size, int32_t parentSize, bool hasParent, bool centreBit,
                                 bool farEdgeBit, bool alignGiven) {
  // Worked in 64 bits: the values and the parent's size may be anything an int holds.
  int64_t p = position, s = size;
  const int64_t parent = parentSize;
  if (p < kPixelLimit || p > kCentreLimit) {
    if (centreBit) {
      if (s == 0) return;
      p -= s / 2;
    } else if (farEdgeBit) {
      if (s == 0) return;
      p -= s;
    }
  }
  if (hasParent) {
    const bool stretch = s > kSizeLimit || s < -kSizeLimit;
    if (p > kPixelLimit && stretch) {
      // A centred or far-edge position with a stretched size.
      const int64_t b = p <= kCentreLimit ? p - kCentreBase : parent + p - kFarEdgeBase;
      const int64_t magnitude = s < 0 ? -s : s;
      if (b >= 0) {
        s = magnitude + parent - 2 * b - kFarEdgeBase;
        p = 2 * b;
      } else {
        s = magnitude + parent + 2 * b - kFarEdgeBase;
        p = 0;
      }
    } else if (s > kSizeLimit) {
      p = ResolvePosition(p, s, parent, alignGiven);
      s = parent - p - (kFarEdgeBase - s);
    } else if (s >= 0) {
      p = ResolvePosition(p, s, parent, alignGiven);
    } else if (-s <= kSizeLimit) {
      s = -s;
      p = ResolvePosition(p, s, parent, alignGiven);
      p -= s;
    } else {
      const int64_t resolved = ResolvePosition(p, s, parent, alignGiven);
      s = resolved;
      p = kFarEdgeBase - resolved;
    }
  }
  position = Resolved(p);
  size = Resolved(s);
}

void TWindow::ApplyStyleLayout(const TWindowStyle& style) {
  int32_t x = LayoutValue(*this, style, "x", 0);
  int32_t y = LayoutValue(*this, style, "y", 0);
  int32_t w = LayoutValue(*this, style, "w", GetWidth());
  int32_t h = LayoutValue(*this, style, "h", GetHeight());

  const int32_t parentWidth = mParent ? mParent->GetWidth() : 0;
  const int32_t parentHeight = mParent ? mParent->GetHeight() : 0;
  if (mParent) {
    if ((x < 0 || x > kPixelLimit || w < 0 || w > kSizeLimit) && parentWidth == 0) return;
    if ((y < 0 || y > kPixelLimit || h < 0 || h > kSizeLimit) && parentHeight == 0) return;
  }
  if ((x > kPixelLimit || x < 0) && w == 0) return;
  if ((y > kPixelLimit || y < 0) && h == 0) return;

  const int32_t align = GetStyleInt(style, "align", -1);
  const bool alignGiven = align != -1;
  const bool hasParent = mParent != nullptr;
  ResolveLayoutValue(x, w, parentWidth, hasParent, alignGiven && (align & 1), alignGiven && (align & 2), alignGiven);
  ResolveLayoutValue(y, h, parentHeight, hasParent, alignGiven && (align & 4), alignGiven && (align & 8), alignGiven);

  SetPosition(mRect.left != 0 ? mRect.left : x, mRect.top != 0 ? mRect.top : y);
  SetSize(GetWidth() != 0 ? GetWidth() : w, GetHeight() != 0 ? GetHeight() : h);
}
