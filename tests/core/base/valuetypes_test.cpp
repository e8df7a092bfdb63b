/*
 * Tests small value types: vectors, 3x3 and 4x4 transforms applied to row vectors, packed and
 * float colours, rectangles with exclusive right and bottom edges, and draw parameters that
 * combine parent with child.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/base/colour.h"
#include "core/base/drawparams.h"
#include "core/base/rect.h"
#include "core/base/vec.h"
#include "core/base/xform.h"

namespace {

TEST(Vectors, NormalizeLeavesZeroAlone) {
  TVec2 zero;
  // A zero vector has no direction; Normalize must leave it at (0,0).
  zero.Normalize();
  EXPECT_EQ(zero, TVec2(0, 0));
  TVec2 v(3, 4);
  EXPECT_FLOAT_EQ(v.Length(), 5);
  v.Normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  TVec3 w(0, 0, 2);
  w.Normalize();
  EXPECT_EQ(w, TVec3(0, 0, 1));
  EXPECT_FLOAT_EQ(Dot(TVec2(1, 2), TVec2(3, 4)), 11);
  EXPECT_EQ(TVec2(TVec3(1, 2, 3)), TVec2(1, 2));
}

TEST(Xform3x3, RowVectorsWithTranslationInTheLastRow) {
  TXform3x3 move(1, 0, 0, 0, 1, 0, 10, 20, 1);
  // A TVec2 is taken as a point with a third component of 1, so it picks up row 2; a TVec3 with z
  // of 0 does not.
  EXPECT_EQ(TVec2(1, 2) * move, TVec2(11, 22));
  EXPECT_EQ(TVec3(1, 2, 0) * move, TVec3(1, 2, 0));  // a direction ignores translation

  // Scale then move: with row vectors the left factor applies first.
  TXform3x3 scale(2, 0, 0, 0, 2, 0, 0, 0, 1);
  // (1,1) scaled is (2,2), then moved is (12,22); moved first it is (11,21), then scaled (22,42).
  EXPECT_EQ(TVec2(1, 1) * (scale * move), TVec2(12, 22));
  EXPECT_EQ(TVec2(1, 1) * (move * scale), TVec2(22, 42));
}

TEST(Xform3x3, RotateAndScaleKeepThePosition) {
  TXform3x3 m(1, 0, 0, 0, 1, 0, 10, 20, 1);
  m.Rotate(0.7f);
  m.Scale(3, 2);
  // Rotate and Scale touch only the upper 2x2, so the translation row and the zero third column
  // survive.
  EXPECT_EQ(m.row[2], TVec3(10, 20, 1));
  EXPECT_EQ(m.At(0, 2), 0);
  EXPECT_EQ(m.At(1, 2), 0);

  TXform3x3 r;
  r.Rotate(static_cast<float>(M_PI / 2));
  TVec2 p = TVec2(1, 0) * r;
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 1, 1e-6);
}

TEST(Xform3x3, InverseMapsPointsBack) {
  TXform3x3 m(1, 0, 0, 0, 1, 0, 30, -7, 1);
  m.Rotate(0.6f);
  m.Scale(2, 0.5f);
  bool ok = false;
  const TXform3x3 inv = Inverse(m, &ok);
  ASSERT_TRUE(ok);
  for (const TVec2& p : {TVec2(0, 0), TVec2(5, -3), TVec2(100, 40)}) {
    const TVec2 back = (p * m) * inv;
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
  }
  const TXform3x3 flat(1, 2, 0, 2, 4, 0, 5, 5, 1);  // rows 0 and 1 are parallel
  // The determinant is 1·4 − 2·2 = 0, so Inverse reports failure and returns the identity.
  EXPECT_EQ(Inverse(flat, &ok), TXform3x3());
  EXPECT_FALSE(ok);
}

TEST(Xform4x4, PerspectiveShifts) {
  const struct {
    TVec2 shift;
    float m20, m21;
  } cases[] = {{{1, -1}, -10000.0f, -10000.0f}, {{0.5f, 0.5f}, -1, 1}, {{0, 0}, 0, 0}};
  for (const auto& c : cases) {
    TXform4x4 m;
    // Near 1 and far 101 give 101/100 = 1.01 at (2,2) and −1·101/100 at (3,2); the shift changes
    // only columns 0 and 1 of row 2.
    m.SetPerspective(1, 101, static_cast<float>(M_PI / 2), 0.75f, c.shift);
    EXPECT_FLOAT_EQ(m.At(2, 0), c.m20);
    EXPECT_FLOAT_EQ(m.At(2, 1), c.m21);
    EXPECT_FLOAT_EQ(m.At(0, 0), 0.75f);
    EXPECT_FLOAT_EQ(m.At(1, 1), 1);
    EXPECT_FLOAT_EQ(m.At(2, 2), 1.01f);
    EXPECT_FLOAT_EQ(m.At(2, 3), 1);
    EXPECT_FLOAT_EQ(m.At(3, 2), -1.01f);
    EXPECT_EQ(m.At(3, 3), 0);
  }
}

TEST(Colours, PackingTruncatesAndClamps) {
  const struct {
    TRgbaColor in;
    uint32_t packed;
  } cases[] = {
      {{1, 0.5f, 0, 1}, 0xFFFF7F00u},
      {{0, 0, 1, 0.5f}, 0x7F0000FFu},
      {{1.5f, -0.2f, 2, -1}, 0x00FF00FFu},
      {{std::numeric_limits<float>::quiet_NaN(), 1, 1, 1}, 0xFF00FFFFu},
  };
  // Packing is 0xAARRGGBB, with each channel clamped to 0–1 and truncated: 0.5·255 = 127.5 gives
  // 0x7F, and NaN gives 0.
  for (const auto& c : cases) EXPECT_EQ(TPackedColor::FromRgbaColor(c.in).value, c.packed) << std::hex << c.packed;

  // FromRgba and SetGreen keep only the low byte of each argument, so 0x112 becomes 0x12 and 0x1AB
  // becomes 0xAB.
  TPackedColor p = TPackedColor::FromRgba(0x112, 0x34, 0x56, 0x78);
  EXPECT_EQ(p.value, 0x78123456u);
  p.SetGreen(0x1AB);
  EXPECT_EQ(p.GetGreen(), 0xABu);
  EXPECT_EQ(p.GetAlpha(), 0x78u);
  TRgbaColor c;
  c.SetFromBytes(255, 0, 51, 255);
  EXPECT_EQ(c, TRgbaColor(1, 0, 0.2f, 1));
  EXPECT_TRUE(c != TRgbaColor(1, 0, 0.2f, 0.99f));
}

TEST(Colours, DataChannelsAreClampedToBytes) {
  const struct {
    int32_t in;
    unsigned byte;
  } cases[] = {{0, 0}, {128, 128}, {255, 255}, {256, 255}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, 255}};
  for (const auto& c : cases) EXPECT_EQ(ClampByte(c.in), c.byte) << c.in;
  TRgbaColor colour;
  colour.SetFromBytes(ClampByte(-4), ClampByte(300), ClampByte(51), ClampByte(255));
  EXPECT_EQ(colour, TRgbaColor(0, 1, 0.2f, 1));
}

TEST(Rectangles, RightAndBottomAreExclusive) {
  TPixelRect r = TPixelRect::FromXYWH(0, 0, 10, 10);
  EXPECT_TRUE(r.Contains({9, 9}));
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_FALSE(r.Contains({10, 5}));
  EXPECT_FALSE(r.Contains({5, 10}));
  EXPECT_FALSE(r.Contains({-1, 5}));
  // The third and fourth values are right and bottom: 3+5 = 8 and 4+6 = 10.
  EXPECT_EQ(TPixelRect::FromXYWH(3, 4, 5, 6), TPixelRect(3, 4, 8, 10));
  EXPECT_TRUE(PointEquals({1, 2}, {1, 2}));
  EXPECT_FALSE(PointEquals({1, 2}, {2, 1}));
}

TEST(DrawParams, ConstructionPutsThePositionInTheLastRow) {
  TDrawParams p(TVec2(5, 6), 0.5f, 2.0f, TDrawParams::kMirrorX);
  EXPECT_EQ(p.transform.row[0], TVec3(2, 0, 0));
  EXPECT_EQ(p.transform.row[1], TVec3(0, 2, 0));
  EXPECT_EQ(p.transform.row[2], TVec3(5, 6, 1));
  EXPECT_EQ(p.colour, TRgbaColor(1, 1, 1, 1));
  EXPECT_EQ(p.alpha, 0.5f);
  EXPECT_EQ(p.blendMode, -1);
  EXPECT_EQ(p.source, TPixelRect());
}

TEST(DrawParams, CombineFromParentToChild) {
  const struct {
    int childFlags, parentFlags, flags;
    int childBlend, parentBlend, blend;
  } cases[] = {
      {1, 1, 0, -1, 3, 3},
      {0, 1, 1, 0, 3, 0},
      {4 | 8, 2 | 4 | 8, 4 | 8 | 2, 2, -1, 2},
      {3, 2, 1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    TDrawParams child(TVec2(1, 0), 0.5f, 1.0f, c.childFlags);
    child.blendMode = c.childBlend;
    child.origin = {7, 8};
    TDrawParams parent(TVec2(100, 200), 0.5f, 2.0f, c.parentFlags);
    parent.blendMode = c.parentBlend;
    TDrawParams r = TDrawParams::Combine(child, parent);
    // In these cases bits 1 and 2 combine by exclusive or (1 with 1 gives 0), while 4 and 8 stay
    // set when both have them. The child's blend mode wins unless it is -1, and the alphas
    // multiply: 0.5·0.5 = 0.25.
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.blendMode, c.blend);
    EXPECT_EQ(r.alpha, 0.25f);
    EXPECT_EQ(r.origin, TVec2(7, 8));
    // The child's offset is scaled by the parent, then moved.
    EXPECT_EQ(TVec2(0, 0) * r.transform, TVec2(102, 200));
  }
}

}  // namespace
