/*
 * Checks the Mersenne Twister generator against fixed outputs for an integer seed and an array
 * seed, and checks that its range helpers stay in bounds.
 */
#include "core/base/mersennetwister.h"

#include <gtest/gtest.h>

namespace {

TEST(MersenneTwister, ReferenceOutputs) {
  TMersenneTwister a;
  a.Seed(5489);
  EXPECT_EQ(a.Next(), 3499211612u);
  EXPECT_EQ(a.Next(), 581869302u);

  TMersenneTwister b;
  const uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
  b.SeedArray(key, 4);
  EXPECT_EQ(b.Next(), 1067595299u);
  EXPECT_EQ(b.Next(), 955945823u);
  // The 1000th output of the reference run crosses a block boundary.
  for (int i = 2; i < 999; ++i) b.Next();
  EXPECT_EQ(b.Next(), 3460025646u);
}

TEST(MersenneTwister, UnseededGeneratorsAgree) {
  // Two unseeded generators start from the same default state.
  TMersenneTwister a, b;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.Next(), b.Next());
}

TEST(MersenneTwister, RangesStayInBounds) {
  TMersenneTwister g;
  bool seen[2] = {false, false};
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(g.NextInRange(5, 5), 5);
    int v = g.NextInRange(0, 1);
    ASSERT_TRUE(v == 0 || v == 1);
    seen[v] = true;
    double d = g.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    int w = g.NextInRange(-3, 3);
    ASSERT_GE(w, -3);
    ASSERT_LE(w, 3);
  }
  EXPECT_TRUE(seen[0] && seen[1]);
  // A reversed range returns its first bound; the full int range must merely return without
  // trapping.
  EXPECT_EQ(g.NextInRange(7, 2), 7);
  int big = g.NextInRange(INT32_MIN, INT32_MAX);
  (void)big;
}

}  // namespace
