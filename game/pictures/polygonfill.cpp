/*
 * Fills a polygon's interior into one chosen byte per pixel of a locked buffer, one scan line at a
 * time. Snap truncates the vertices and drops repeats, and AddEdge orders each pair of neighbours
 * into a top-to-bottom edge. FillCurve then moves edges from a pending list to an active list as
 * the scan line reaches them, and fills between the sorted crossings taken in pairs (even-odd
 * rule).
 */
#include "game/pictures/polygonfill.h"

#include <algorithm>
#include <vector>

#include "game/util/curve.h"

namespace {

struct CurveEdge {
  float topX, topY, bottomX, bottomY;
  float inverseSlope;
};

// Snapped copies of the polygon: integer coordinates, no vertex equal to
// the one after it.
std::vector<TVec2> Snap(const Curve_t& polygon) {
  std::vector<TVec2> out;
  const std::vector<TVec2>& p = polygon.points;
  // Fewer than three points give an empty result, so FillCurve draws nothing.
  if (p.size() < 3) return out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const TVec2& next = p[(i + 1) % p.size()];
    const float x = static_cast<float>(static_cast<int32_t>(p[i].x)), y = static_cast<float>(static_cast<int32_t>(p[i].y));
    if (x == static_cast<float>(static_cast<int32_t>(next.x)) && y == static_cast<float>(static_cast<int32_t>(next.y)))
      continue;
    out.push_back(TVec2{x, y});
  }
  return out;
}

void AddEdge(const TVec2& a, const TVec2& b, std::vector<CurveEdge>& edges) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  if (dx * dx + dy * dy < 1) return;
  const TVec2& top = a.y <= b.y ? a : b;
  const TVec2& bottom = a.y <= b.y ? b : a;
  CurveEdge e{top.x, top.y, bottom.x, bottom.y, 0};
  // Horizontal edges never become active; their slope is never used.
  if (bottom.y != top.y) e.inverseSlope = (bottom.x - top.x) / (bottom.y - top.y);
  edges.push_back(e);
}

}  // namespace

void FillCurve(const FillTarget& target, const Curve_t& polygon, uint8_t value) {
  const std::vector<TVec2> points = Snap(polygon);
  if (points.empty() || !target.firstByte || target.bytesPerPixel < 1) return;
  int32_t minY = static_cast<int32_t>(points[0].y), maxY = minY;
  for (const TVec2& p : points) {
    minY = std::min(minY, static_cast<int32_t>(p.y));
    maxY = std::max(maxY, static_cast<int32_t>(p.y));
  }
  std::vector<CurveEdge> pending;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) AddEdge(points[i], points[i + 1], pending);
  if (points.size() >= 3) AddEdge(points.back(), points.front(), pending);

  std::vector<CurveEdge> active;
  std::vector<int32_t> crossings;
  // Example: the triangle (0,0), (10,0), (0,10) has a horizontal top edge, which is never active.
  // The edge from (10,0) down to (0,10) has inverse slope -1, and the left edge has slope 0. At
  // y=0 no edge is active yet. At y=1 the crossings are 9 and 0, sorted to 0..9 and filled. At
  // y=10 both crossings are 0.
  for (int32_t y = minY; y <= maxY; ++y) {
    // An edge covers the lines top < y <= bottom.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [y](const CurveEdge& e) { return static_cast<int32_t>(e.bottomY) < y; }),
                 active.end());
    for (auto it = pending.begin(); it != pending.end();) {
      // Because the top is exclusive, a vertex shared by an edge ending on this line and one
      // starting on it is counted once, not twice.
      if (static_cast<int32_t>(it->topY) < y && y < static_cast<int32_t>(it->bottomY + 1)) {
        active.push_back(*it);
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
    crossings.clear();
    for (const CurveEdge& e : active)
      crossings.push_back(static_cast<int32_t>((static_cast<float>(y) - e.topY) * e.inverseSlope + e.topX));
    std::sort(crossings.begin(), crossings.end());
    if (crossings.size() < 2 || y < 0 || y >= target.height) continue;
    uint8_t* row = target.firstByte + static_cast<std::ptrdiff_t>(y) * target.pitch;
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const int32_t x1 = std::max(0, crossings[i]);
      const int32_t x2 = std::min(target.width - 1, crossings[i + 1]);
      for (int32_t x = x1; x <= x2; ++x) {
        uint8_t* byte = row + static_cast<std::ptrdiff_t>(x) * target.bytesPerPixel;
        if (target.bytesPerPixel >= 4) {
          // The three bytes before the chosen byte are read as the pixel's colour. Pure white or
          // pure black pixels keep their old value.
          const bool white = byte[-1] == 0xFF && byte[-2] == 0xFF && byte[-3] == 0xFF;
          const bool black = byte[-1] == 0 && byte[-2] == 0 && byte[-3] == 0;
          if (white || black) continue;
        }
        *byte = value;
      }
    }
  }
}
