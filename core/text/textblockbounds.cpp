/*
 * Answers geometric questions about a laid-out block from the lines, anchor, offset and scroll
 * that the last layout and SetScroll left behind. Lines that scrolling has moved past are skipped.
 * From these it gives the pixel box the text covers at a scale, the link under a point, and a
 * scroll limit for the box height. SetActiveLink builds on GetLinkAt and keeps the result, which
 * Draw uses to colour the link.
 */
#include <algorithm>
#include <climits>

#include "core/text/textblock.h"

namespace {

size_t FirstVisibleLine(float scroll) { return scroll > 0 ? static_cast<size_t>(scroll) : 0; }

}  // namespace

// The horizontal extent is the union over visible non-empty lines of the first run's start and the
// last run's end, scaled, plus the unscaled anchor. The vertical extent spans the full total
// height from the anchor whatever the scroll. With no such line, left and right stay 0.
TPixelRect TTextBlock::GetBounds(float scale) const {
  float left = 0, right = 0;
  bool any = false;
  for (size_t i = FirstVisibleLine(mScroll); i < mLines.size(); ++i) {
    const TTextLine& line = *mLines[i];
    if (line.runs.empty()) continue;
    const float l = scale * (static_cast<float>(line.runs.front().startX) + line.xOffset) + line.xAnchor;
    const float r = scale * (static_cast<float>(line.runs.back().endX) + line.xOffset) + line.xAnchor;
    left = any ? std::min(left, l) : l;
    right = any ? std::max(right, r) : r;
    any = true;
  }
  TPixelRect bounds;
  bounds.left = static_cast<int32_t>(left);
  bounds.right = static_cast<int32_t>(right);
  bounds.top = mVerticalAnchor + static_cast<int32_t>(scale * mVerticalOffset);
  bounds.bottom = static_cast<int32_t>(scale * static_cast<float>(mTotalHeight) + static_cast<float>(bounds.top));
  return bounds;
}

TSharedString TTextBlock::GetLinkAt(const TPixelPoint& point, int32_t lineGap) const {
  float top = static_cast<float>(mVerticalAnchor) + mVerticalOffset;
  const float x = static_cast<float>(point.x), y = static_cast<float>(point.y);
  for (size_t i = FirstVisibleLine(mScroll); i < mLines.size(); ++i) {
    const TTextLine& line = *mLines[i];
    // A line claims the gap above it as well as its own height, so a point in a gap counts for the
    // line below; the point is compared without any scale.
    if (top - static_cast<float>(lineGap) <= y && y < top + static_cast<float>(line.height)) {
      for (const TTextRun& run : line.runs) {
        const float start = static_cast<float>(line.xAnchor + run.startX) + line.xOffset;
        const float end = static_cast<float>(line.xAnchor + run.endX) + line.xOffset;
        if (start <= x && x < end) return run.linkId;
      }
    }
    top += static_cast<float>(lineGap + line.height);
  }
  return TSharedString();
}

bool TTextBlock::SetActiveLink(const TPixelPoint* point, int32_t lineGap) {
  TSharedString link = point ? GetLinkAt(*point, lineGap) : TSharedString();
  if (link == mActiveLink) return false;
  mActiveLink = link;
  return true;
}

// Adds the scaled line heights from the last line upward and returns one past the first index at
// which they exceed mHeight. Example: five 20-pixel lines, gap 0, scale 1, mHeight 50 give sums
// 20, 40, 60 at index 2, so 3 is returned; if all lines fit, 0.
int32_t TTextBlock::GetScrollLimit(float scale, int32_t lineGap) const {
  float sum = 0;
  for (size_t i = mLines.size(); i-- > 0;) {
    sum += scale * static_cast<float>(mLines[i]->height + lineGap);
    if (sum > static_cast<float>(mHeight)) return static_cast<int32_t>(i) + 1;
  }
  return 0;
}
