/*
 * Gives nearly transparent pixels inside a picture's visible outline a faint black alpha. It takes
 * the corners of every pixel with alpha of at least one half, builds their convex hull with Hull,
 * and then tests each pixel centre against the hull's edges.
 */
#include "hull.h"

#include <algorithm>
#include <vector>

namespace {

struct TPoint {
  long x = 0, y = 0;
};

// The value is positive when o, a and b turn counter-clockwise, zero when they are collinear.
long Cross(const TPoint& o, const TPoint& a, const TPoint& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise hull of the points (Andrew's monotone chain), in pixel
// corners doubled so that a pixel's centre is an odd coordinate.
std::vector<TPoint> Hull(std::vector<TPoint> points) {
  std::sort(points.begin(), points.end(), [](const TPoint& a, const TPoint& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }),
               points.end());
  // Fewer than three distinct points are returned unchanged, and the caller then paints nothing.
  if (points.size() < 3) return points;
  std::vector<TPoint> hull(points.size() * 2);
  size_t k = 0;
  for (const TPoint& p : points) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The last point repeats the first and is dropped.
  hull.resize(k - 1);
  return hull;
}

}  // namespace

void CoverHullFaintly(TCanvas& canvas) {
  constexpr float kVisible = 0.5f;
  constexpr float kFaint = 2.0f / 255.0f;
  std::vector<TPoint> corners;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.At(x, y).a >= kVisible)
        for (const TPoint& c : {TPoint{2L * x, 2L * y}, TPoint{2L * x + 2, 2L * y}, TPoint{2L * x, 2L * y + 2},
                                TPoint{2L * x + 2, 2L * y + 2}})
          corners.push_back(c);
  const std::vector<TPoint> hull = Hull(std::move(corners));
  if (hull.size() < 3) return;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      TColor& c = canvas.At(x, y);
      // Pixels at or above the faint alpha are kept as they are. The others are overwritten, not
      // blended.
      if (c.a >= kFaint) continue;
      const TPoint centre{2L * x + 1, 2L * y + 1};
      bool inside = true;
      for (size_t i = 0; i < hull.size() && inside; ++i)
        inside = Cross(hull[i], hull[(i + 1) % hull.size()], centre) >= 0;
      if (inside) c = TColor{0, 0, 0, kFaint};
    }
}
