// The device's registers in GL's terms: blend factors, comparisons,
// addressing, primitives, matrices and colours.
#pragma once

#include <cstdint>

#include "backend/gfxdevice.h"
#include "backend/gl/glfuncs.h"

namespace glbackend {

GLenum BlendToGl(uint32_t b);
GLenum CmpToGl(uint32_t c);
GLint AddressToGl(uint32_t a);
GLenum PrimToGl(int32_t type, uint32_t count, uint32_t& vertices);
GfxMatrix Identity();
GfxMatrix Multiply(const GfxMatrix& a, const GfxMatrix& b);
void ColorToVec(uint32_t argb, float out[4]);

}  // namespace glbackend
