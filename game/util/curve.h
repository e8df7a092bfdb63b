#pragma once
// Point helpers of the game's shapes and paths.

#include <cstdint>
#include <vector>

#include "core/base/rect.h"
#include "core/base/vec.h"

// Interpolates in single precision and truncates each coordinate toward zero.
TPixelPoint& LerpPoint(TPixelPoint& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float t);

// Appends the arc's end point, the centre, then the points from the start
// angle every 15 degrees while below the end angle: a triangle fan that
// starts at the end, pivots on the centre and runs from the start. False, and
// nothing appended, unless end > start.
bool AppendArcPoints(float cx, float cy, float radius, float startDegrees, float endDegrees,
                     std::vector<TVec2>& points);

struct Curve_t {
  std::vector<TVec2> points;

  // The point at index modulo the length; -1 is the last point. An empty
  // curve gives (0, 0).
  TVec2 PointAtWrapped(int32_t index) const;
};
