// Point interpolation, arc points and wrapped point access.

#include "game/util/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Results are truncated toward zero rather than floored: 10 * 0.55 = 5.5 gives 5 and -5.5 gives
// -5, and -10 + 10 * 0.33 = -6.7 gives -6. An overflowing result such as 2e9 * 2 is clamped to
// INT32_MAX.
TEST(LerpPoint, TruncatesTowardZero) {
  struct Case {
    int32_t x0, y0, x1, y1;
    float t;
    int32_t x, y;
  } cases[] = {
      {0, 0, 10, -10, 0.55f, 5, -5},
      {0, 0, 10, 10, 0.0f, 0, 0},
      {0, 0, 10, 10, 1.0f, 10, 10},
      {3, -3, 3, -3, 0.7f, 3, -3},
      {-10, 0, 0, 0, 0.33f, -6, 0},
      {0, 0, 2000000000, 0, 2.0f, INT32_MAX, 0},  // saturates instead of overflowing
  };
  for (const Case& c : cases) {
    TPixelPoint p;
    LerpPoint(p, c.x0, c.y0, c.x1, c.y1, c.t);
    EXPECT_EQ(p.x, c.x) << c.x0 << "," << c.x1 << " at " << c.t;
    EXPECT_EQ(p.y, c.y) << c.y0 << "," << c.y1 << " at " << c.t;
  }
  TPixelPoint p;
  // A NaN factor yields 0 for x rather than an undefined conversion.
  LerpPoint(p, 0, 0, 10, 10, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(p.x, 0);
}

void ExpectPoint(const TVec2& p, float x, float y) {
  EXPECT_NEAR(p.x, x, 1e-4f);
  EXPECT_NEAR(p.y, y, 1e-4f);
}

// For centre (10, 20), radius 2 and 0 to 30 degrees, the points come in this order: the end at 30
// degrees, the centre, then one point every 15 degrees from the start (0 and 15), all after the
// existing point.
TEST(AppendArcPoints, EndCentreThenFromTheStart) {
  std::vector<TVec2> points{{-1, -1}};
  ASSERT_TRUE(AppendArcPoints(10, 20, 2, 0, 30, points));
  ASSERT_EQ(points.size(), 5u);
  ExpectPoint(points[0], -1, -1);  // appended, not replaced
  ExpectPoint(points[1], 10 + 2 * std::cos(0.5235988f), 20 + 2 * std::sin(0.5235988f));
  ExpectPoint(points[2], 10, 20);
  ExpectPoint(points[3], 12, 20);
  ExpectPoint(points[4], 10 + 2 * std::cos(0.2617994f), 20 + 2 * std::sin(0.2617994f));
}

// Steps are 15 degrees apart and stop before the end. From 0 to 345 that is 0 to 330, 23 steps; 0
// to 14.9 gives one step and 0 to 15.1 two. With the end and the centre the size is steps + 2.
TEST(AppendArcPoints, ArcsEndingOnTheStepGetNoExtraPoint) {
  struct Case {
    float from, to;
    size_t steps;  // points from the start, before the end
  } cases[] = {{0, 345, 23}, {0, 360, 24}, {30, 180, 10}, {-90, 90, 12}, {7.5f, 352.5f, 23},
               {0, 90, 6},   {45, 315, 18}, {0, 1080, 72}, {0, 14.9f, 1},   {0, 15.1f, 2}};
  for (const Case& c : cases) {
    std::vector<TVec2> points;
    ASSERT_TRUE(AppendArcPoints(0, 0, 1, c.from, c.to, points));
    ASSERT_EQ(points.size(), c.steps + 2) << c.from << " to " << c.to;
    // The last point is the last step below the end.
    const float last = (c.from + 15.0f * static_cast<float>(c.steps - 1)) * 0.017453292f;
    ExpectPoint(points.back(), std::cos(last), std::sin(last));
  }
}

// Equal, reversed and NaN bounds return false and append nothing.
TEST(AppendArcPoints, RefusesEmptyAndBadArcs) {
  std::vector<TVec2> points;
  EXPECT_FALSE(AppendArcPoints(0, 0, 1, 30, 30, points));
  EXPECT_FALSE(AppendArcPoints(0, 0, 1, 40, 30, points));
  EXPECT_FALSE(AppendArcPoints(0, 0, 1, 0, std::numeric_limits<float>::quiet_NaN(), points));
  EXPECT_TRUE(points.empty());
  // An arc too wide to step through is cut, not looped over without end.
  EXPECT_TRUE(AppendArcPoints(0, 0, 1, 1e20f, 1e30f, points));
  EXPECT_LE(points.size(), 4096u + 2u);
}

// An empty curve gives the zero vector. Otherwise the index wraps modulo the point count,
// negatives included: with four points, -1 and -5 give 3, INT32_MIN gives 0, and INT32_MAX (2^31 -
// 1) gives 3.
TEST(Curve, PointAtWrapped) {
  Curve_t curve;
  EXPECT_EQ(curve.PointAtWrapped(3), TVec2());
  curve.points = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  struct Case {
    int32_t index;
    float x;
  } cases[] = {{0, 0}, {5, 1}, {-1, 3}, {-4, 0}, {-5, 3}, {INT32_MIN, 0}, {INT32_MAX, 3}};
  for (const Case& c : cases) EXPECT_EQ(curve.PointAtWrapped(c.index).x, c.x) << c.index;
}

}  // namespace
