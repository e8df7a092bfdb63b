/*
 * Implements 3x3 transforms for 2-D points in the row-vector convention, where the third row is
 * the translation, plus a 4x4 perspective projection. Rotate and Scale compose through
 * MultiplyLinearPart, which keeps the translation row, while operator* composes full matrices.
 */
#include "core/base/xform.h"

#include <cmath>

void TXform3x3::SetIdentity() {
  row[0] = {1, 0, 0};
  row[1] = {0, 1, 0};
  row[2] = {0, 0, 1};
}

// The existing linear part applies first, then the rotation.
void TXform3x3::Rotate(float radians) { *this = MultiplyLinearPart(*this, MakeRotationXform(radians)); }

void TXform3x3::Scale(float sx, float sy) {
  *this = MultiplyLinearPart(*this, TXform3x3(sx, 0, 0, 0, sy, 0, 0, 0, 1));
}

TVec3 operator*(const TVec3& v, const TXform3x3& m) {
  return {v.x * m.At(0, 0) + v.y * m.At(1, 0) + v.z * m.At(2, 0),
          v.x * m.At(0, 1) + v.y * m.At(1, 1) + v.z * m.At(2, 1),
          v.x * m.At(0, 2) + v.y * m.At(1, 2) + v.z * m.At(2, 2)};
}

// Takes the point with w = 1 and does not use the third column: (1, 2) with translation (10, 20)
// and an identity linear part gives (11, 22).
TVec2 operator*(const TVec2& p, const TXform3x3& m) {
  return {p.x * m.At(0, 0) + p.y * m.At(1, 0) + m.At(2, 0), p.x * m.At(0, 1) + p.y * m.At(1, 1) + m.At(2, 1)};
}

TXform3x3 operator*(const TXform3x3& a, const TXform3x3& b) {
  TXform3x3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.At(i, j) = a.At(i, 0) * b.At(0, j) + a.At(i, 1) * b.At(1, j) + a.At(i, 2) * b.At(2, j);
  return r;
}

TXform3x3 MultiplyLinearPart(const TXform3x3& a, const TXform3x3& b) {
  TXform3x3 r;
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) r.At(i, j) = a.At(i, 0) * b.At(0, j) + a.At(i, 1) * b.At(1, j);
    r.At(i, 2) = 0;
  }
  // Only a's translation is kept; b's third row takes no part.
  r.row[2] = a.row[2];
  return r;
}

TXform3x3 MakeRotationXform(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  // With radians = pi/2, c = 0 and s = 1, so (1, 0) maps to (0, 1).
  return TXform3x3(c, s, 0, -s, c, 0, 0, 0, 1);
}

TXform3x3 Inverse(const TXform3x3& m, bool* ok) {
  auto a = [&m](int r, int c) { return static_cast<double>(m.At(r, c)); };
  // Cofactors of row 0, computed in double; their dot product with row 0 gives the determinant.
  const double c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  const double c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
  const double c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
  const double det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
  // A near-zero or non-finite determinant counts as singular.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
    if (ok) *ok = false;
    return TXform3x3();
  }
  const double k = 1.0 / det;
  auto f = [k](double v) { return static_cast<float>(v * k); };
  if (ok) *ok = true;
  // Each entry is an adjugate entry divided by the determinant.
  return TXform3x3(f(c00), f(a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)), f(a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)),
                   f(c01), f(a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)), f(a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)),
                   f(c02), f(a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)), f(a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)));
}

void TXform4x4::SetIdentity() {
  row[0] = {1, 0, 0, 0};
  row[1] = {0, 1, 0, 0};
  row[2] = {0, 0, 1, 0};
  row[3] = {0, 0, 0, 1};
}

void TXform4x4::SetPerspective(float nearZ, float farZ, float fov, float aspect, const TVec2& shift) {
  const float c = std::cos(fov / 2) / std::sin(fov / 2);
  for (auto& r : row) r = {};
  At(0, 0) = c * aspect;
  At(1, 1) = c;
  At(2, 2) = farZ / (farZ - nearZ);
  At(2, 3) = 1;
  At(3, 2) = -nearZ * farZ / (farZ - nearZ);
  // The two shifts differ in sign on purpose: screen y runs downwards.
  At(2, 0) = std::fabs(shift.x) == 1.0f ? -10000.0f : -shift.x / (1 - std::fabs(shift.x));
  At(2, 1) = std::fabs(shift.y) == 1.0f ? -10000.0f : shift.y / (1 - std::fabs(shift.y));
}
