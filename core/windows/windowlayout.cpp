// Layout of a window from its style: positions and sizes may be coded
// relative to the parent (centred, from the far edge, stretched).
#include "core/windows/window.h"
#include "core/windows/windowstyle.h"

namespace {

constexpr int32_t kPixelLimit = 40000;    // up to here: plain pixels from the near edge
constexpr int32_t kCentreBase = 80000;    // centred codes count from here
constexpr int32_t kCentreLimit = 106666;  // above: from the far edge
constexpr int32_t kFarEdgeBase = 160000;  // far-edge and stretch codes count from here
constexpr int32_t kSizeLimit = 80000;     // sizes above stretch

// The position rules, for a window of the given size.
int32_t ResolvePosition(int32_t p, int32_t s, int32_t parentSize, bool alignGiven) {
  if (p < 0) return alignGiven ? p : parentSize + p;
  if (p <= kPixelLimit) return p;
  if (p <= kCentreLimit) return parentSize / 2 - s / 2 + (p - kCentreBase);
  return parentSize + p - kFarEdgeBase;
}

}  // namespace

void TWindow::ResolveLayoutValue(int32_t& p, int32_t& s, int32_t parentSize, bool hasParent, bool centreBit,
                                 bool farEdgeBit, bool alignGiven) {
  if (p < kPixelLimit || p > kCentreLimit) {
    if (centreBit) {
      if (s == 0) return;
      p -= s / 2;
    } else if (farEdgeBit) {
      if (s == 0) return;
      p -= s;
    }
  }
  if (!hasParent) return;

  const bool stretch = s > kSizeLimit || s < -kSizeLimit;
  if (p > kPixelLimit && stretch) {
    // A centred or far-edge position with a stretched size.
    const int32_t b = p <= kCentreLimit ? p - kCentreBase : parentSize + p - kFarEdgeBase;
    const int32_t magnitude = s < 0 ? -s : s;
    if (b >= 0) {
      s = magnitude + parentSize - 2 * b - kFarEdgeBase;
      p = 2 * b;
    } else {
      s = magnitude + parentSize + 2 * b - kFarEdgeBase;
      p = 0;
    }
    return;
  }
  if (s > kSizeLimit) {
    p = ResolvePosition(p, s, parentSize, alignGiven);
    s = parentSize - p - (kFarEdgeBase - s);
  } else if (s >= 0) {
    p = ResolvePosition(p, s, parentSize, alignGiven);
  } else if (-s <= kSizeLimit) {
    s = -s;
    p = ResolvePosition(p, s, parentSize, alignGiven);
    p -= s;
  } else {
    const int32_t resolved = ResolvePosition(p, s, parentSize, alignGiven);
    s = resolved;
    p = kFarEdgeBase - resolved;
  }
}

void TWindow::ApplyStyleLayout(const TWindowStyle& style) {
  int32_t x = GetStyleInt(style, "x", 0);
  int32_t y = GetStyleInt(style, "y", 0);
  int32_t w = GetStyleInt(style, "w", GetWidth());
  int32_t h = GetStyleInt(style, "h", GetHeight());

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
