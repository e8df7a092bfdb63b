#pragma once

#include "core/base/vec.h"

// Row-vector convention: p' = p x M, so in A x B the transform A applies
// first. For 2-D work the third row is the translation (tx, ty, 1).
struct TXform3x3 {
  TVec3 row[3];

  TXform3x3() { SetIdentity(); }
  TXform3x3(const TVec3& r0, const TVec3& r1, const TVec3& r2) : row{r0, r1, r2} {}
  TXform3x3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
      : row{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

  void SetIdentity();
  float& At(int r, int c) { return (&row[r].x)[c]; }
  float At(int r, int c) const { return (&row[r].x)[c]; }
  bool operator==(const TXform3x3& o) const { return row[0] == o.row[0] && row[1] == o.row[1] && row[2] == o.row[2]; }

  // These change only the linear part: the translation row stays, so
  // rotating or scaling never moves the position.
  void Rotate(float radians);
  void Scale(float sx, float sy);
  void Scale(float s) { Scale(s, s); }
};

TVec3 operator*(const TVec3& v, const TXform3x3& m);
// The vector as a point: translation applies.
TVec2 operator*(const TVec2& p, const TXform3x3& m);
TXform3x3 operator*(const TXform3x3& a, const TXform3x3& b);
// Product of the upper-left 2x2 parts; the third row is copied from a.
TXform3x3 MultiplyLinearPart(const TXform3x3& a, const TXform3x3& b);
TXform3x3 MakeRotationXform(float radians);
// The inverse, mapping points back (hit tests). A singular matrix has none:
// the result is the identity and ok (when given) is false.
TXform3x3 Inverse(const TXform3x3& m, bool* ok = nullptr);

struct TXform4x4 {
  TVec4 row[4];

  TXform4x4() { SetIdentity(); }
  TXform4x4(const TVec4& r0, const TVec4& r1, const TVec4& r2, const TVec4& r3) : row{r0, r1, r2, r3} {}

  void SetIdentity();
  float& At(int r, int c) { return (&row[r].x)[c]; }
  float At(int r, int c) const { return (&row[r].x)[c]; }
  // Left-handed, row-vector perspective projection with a centre shift.
  void SetPerspective(float nearZ, float farZ, float fovRadians, float aspect, const TVec2& shift);
};
