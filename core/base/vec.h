/*
 * Provides float vectors of two, three and four components with component-wise arithmetic. Each
 * binary operator takes its left side by value and returns it after applying the compound
 * operator, so the arithmetic lives in one place.
 */
#pragma once

#include <cmath>

// Declared ahead so TVec2 can name its conversion from TVec3, whose body is defined once TVec3 is
// complete.
struct TVec3;

struct TVec2 {
  float x = 0, y = 0;

  TVec2() = default;
  TVec2(float x_, float y_) : x(x_), y(y_) {}
  // Explicit because the conversion drops z.
  explicit TVec2(const TVec3& v);

  TVec2& operator+=(const TVec2& o) { x += o.x; y += o.y; return *this; }
  TVec2& operator-=(const TVec2& o) { x -= o.x; y -= o.y; return *this; }
  TVec2& operator*=(float s) { x *= s; y *= s; return *this; }
  TVec2& operator/=(float s) { x /= s; y /= s; return *this; }
  TVec2 operator-() const { return {-x, -y}; }
  // Uses exact float equality, so values that differ only by rounding compare unequal.
  bool operator==(const TVec2& o) const { return x == o.x && y == o.y; }

  float LengthSquared() const { return x * x + y * y; }
  // Square root of the squared length; (3, 4) gives 5.
  float Length() const { return std::sqrt(LengthSquared()); }
  // A zero vector stays unchanged.
  void Normalize() {
    float len = Length();
    if (len != 0) *this /= len;
  }
};

// a is a copy, so changing it leaves the caller's vector alone.
inline TVec2 operator+(TVec2 a, const TVec2& b) { return a += b; }
inline TVec2 operator-(TVec2 a, const TVec2& b) { return a -= b; }
inline TVec2 operator*(TVec2 a, float s) { return a *= s; }
inline TVec2 operator*(float s, TVec2 a) { return a *= s; }
inline float Dot(const TVec2& a, const TVec2& b) { return a.x * b.x + a.y * b.y; }

struct TVec3 {
  float x = 0, y = 0, z = 0;

  TVec3() = default;
  TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  TVec3(const TVec2& v, float z_) : x(v.x), y(v.y), z(z_) {}

  TVec3& operator+=(const TVec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  TVec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  bool operator==(const TVec3& o) const { return x == o.x && y == o.y && z == o.z; }

  float LengthSquared() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(LengthSquared()); }
  // As in TVec2, a zero vector is left unchanged instead of being divided by zero.
  void Normalize() {
    float len = Length();
    if (len != 0) *this /= len;
  }
};

inline TVec2::TVec2(const TVec3& v) : x(v.x), y(v.y) {}
inline TVec3 operator+(TVec3 a, const TVec3& b) { return a += b; }
inline float Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct TVec4 {
  float x = 0, y = 0, z = 0, w = 0;

  TVec4() = default;
  TVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  TVec4(const TVec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
  bool operator==(const TVec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};
