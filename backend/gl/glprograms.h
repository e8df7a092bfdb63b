// The device's shader programs: a vertex stage that places (and may light)
// the vertices, and a fragment stage per combination of the texture
// combiner's registers, compiled on first use.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "backend/gfxdevice.h"
#include "backend/gl/glfuncs.h"

namespace glbackend {

// The stage-0 combiner is compiled per register combination: straight-line
// shaders keep the software rasteriser fast. The key packs the registers.
struct CombinerKey {
  uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  bool texture, specularAdd, flat;
  uint32_t alphaFunc;  // 0: no alpha test
  // Every vertex of the draw has the same diffuse colour: it comes from a
  // uniform, which spares the rasteriser interpolating it per pixel.
  bool constDiffuse;
  // That shared colour is opaque white: the shader knows it as a constant, so
  // modulating by it costs nothing per pixel (the common untinted sprite).
  bool whiteDiffuse;
  bool windowTarget;  // drawing into the window's own framebuffer
  bool affineUv;      // every vertex has the same clip w
  // The device lights the vertices (untransformed vertices with normals).
  bool lit;

  uint64_t Pack() const {
    uint64_t k = 0;
    for (uint32_t v : {colorOp & 7u, colorArg1 & 63u, colorArg2 & 63u, alphaOp & 7u, alphaArg1 & 63u, alphaArg2 & 63u,
                       alphaFunc & 15u})
      k = k << 6 | v;
    return k << 8 | (lit ? 128u : 0u) | (affineUv ? 64u : 0u) | (windowTarget ? 32u : 0u) | (whiteDiffuse ? 16u : 0u) | (constDiffuse ? 8u : 0u) | (texture ? 4u : 0u) | (specularAdd ? 2u : 0u) | (flat ? 1u : 0u);
  }
};

// Where each program keeps its settings.
struct Uniforms {
  GLint mode, wvp, wv, viewport, lighting, specularOn, ambient, matDiffuse, matAmbient, matSpecular,
      matEmissive, matPower, lightCount, lightType, lightDiffuse, lightSpecular, lightAmbient,
      lightPos, lightDir, lightAtt, lightSpot, flat, hasTexture, texture, colorOp, colorArg1,
      colorArg2, alphaOp, alphaArg1, alphaArg2, tfactor, specularAdd, alphaTest, alphaFunc,
      alphaRef, diffuse;
};

struct GlProgram {
  GLuint id = 0;
  Uniforms u{};
};

// The programs made so far, by packed combiner key; a key that failed to
// compile stays failed.
class GlProgramCache {
 public:
  // The program for a combiner key, compiled on first use; null when it
  // fails (the driver's log is logged, and given in error when asked for).
  const GlProgram* For(const GlFuncs& gl, const CombinerKey& key, std::string* error);
  void DeleteAll(const GlFuncs& gl);

 private:
  std::unordered_map<uint64_t, GlProgram> programs_;
};

}  // namespace glbackend
