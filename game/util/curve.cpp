#include "game/util/curve.h"

#include <cmath>

#include "backend/angles.h"
#include "core/files/log.h"

namespace {

constexpr double kArcStepDegrees = 15;
// More than enough for any arc a shape can use; stops absurd angles from
// filling memory.
constexpr int kMaxArcSteps = 4096;

int32_t Truncate(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

TPixelPoint& LerpPoint(TPixelPoint& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float t) {
  const float fx = static_cast<float>(x0) + (static_cast<float>(x1) - static_cast<float>(x0)) * t;
  const float fy = static_cast<float>(y0) + (static_cast<float>(y1) - static_cast<float>(y0)) * t;
  out.x = Truncate(fx);
  out.y = Truncate(fy);
  return out;
}

bool AppendArcPoints(float cx, float cy, float radius, float startDegrees, float endDegrees,
                     std::vector<TVec2>& points) {
  if (!(endDegrees > startDegrees)) return false;
  const float a1 = endDegrees * kDegreesToRadians;
  points.emplace_back(cx + radius * std::cos(a1), cy + radius * std::sin(a1));
  points.emplace_back(cx, cy);
  // Each angle is start + i * 15 degrees, worked out afresh: an angle summed
  // step by step drifts below an end that is a multiple of the step and
  // adds a point on the end.
  for (int i = 0;; ++i) {
    const double degrees = static_cast<double>(startDegrees) + i * kArcStepDegrees;
    if (!(degrees < static_cast<double>(endDegrees))) break;
    if (i == kMaxArcSteps) {
      LogPrintf("ERROR: arc from %g to %g degrees cut at %d points", startDegrees, endDegrees, kMaxArcSteps);
      break;
    }
    const float a = static_cast<float>(degrees) * kDegreesToRadians;
    points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
  }
  return true;
}

TVec2 Curve_t::PointAtWrapped(int32_t index) const {
  if (points.empty()) return {};
  const int64_t n = static_cast<int64_t>(points.size());
  int64_t i = static_cast<int64_t>(index) % n;
  if (i < 0) i += n;
  return points[static_cast<size_t>(i)];
}
