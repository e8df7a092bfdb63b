/*
 * Builds GL programs from combiner keys and caches them by the key's packed value. The vertex
 * source is the shared placement code plus either the lighting main or the plain main. The
 * fragment source is generated from the key's combiner operations, diffuse source, specular add
 * and alpha test. For compiles and links on the first request for a key, then looks up the uniform
 * locations. A key that failed stays cached with id 0, so later requests return null without
 * compiling again, until DeleteAll empties the cache.
 */
#include "backend/gl/glprograms.h"

#include <SDL2/SDL.h>

namespace glbackend {
namespace {

// The vertex stage comes in two programs: one where the device lights the
// vertices, and a small one for pre-lit and pre-transformed vertices (all
// 2-D drawing), which the driver compiles and runs far more cheaply.
const char* kVertexCommon = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aUV;
uniform int uMode;  // 0 pre-lit, 1 lit by the device, 2 pre-transformed
uniform mat4 uWVP;
uniform vec4 uViewport;
out vec4 vDiffuse;
out vec4 vSpecular;
flat out vec4 vDiffuseFlat;
flat out vec4 vSpecularFlat;
UV_QUALIFIER out vec2 vUV;

void Place() {
  vec2 vp = max(uViewport.zw, vec2(1.0));
  if (uMode == 2) {
    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 p = (aPos.xy + 0.5 - uViewport.xy) / vp * 2.0 - 1.0;
    gl_Position = vec4(p * w, (2.0 * aPos.z - 1.0) * w, w);
  } else {
    vec4 c = uWVP * vec4(aPos.xyz, 1.0);
    gl_Position = vec4(c.x + c.w / vp.x, -c.y + c.w / vp.y, 2.0 * c.z - c.w, c.w);
  }
}
)";

// Copies the vertex colours unchanged into both the smooth and the flat outputs, so the fragment
// stage can pick either one from its key. No lighting uniforms exist in this program, so their
// locations come back as -1.
const char* kPlainVertexMain = R"(
void main() {
  Place();
  vDiffuse = aDiffuse;
  vSpecular = aSpecular;
  vDiffuseFlat = aDiffuse;
  vSpecularFlat = aSpecular;
  vUV = aUV;
}
)";

// Mode 1 lights each vertex in view space through uWV; with lighting off it gives white diffuse
// and no specular. Other modes pass the vertex colours through. A point or spot light beyond its
// range (att.x) is skipped. Otherwise attenuation is 1/(y + z·d + w·d²): with y=1, z=0, w=0.5 at
// d=2 that is 1/3. Type 3 is directional and type 2 adds the spot falloff.
const char* kLitVertexMain = R"(
uniform mat4 uWV;
uniform bool uLighting;
uniform bool uSpecularOn;
uniform vec4 uAmbient;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmissive;
uniform float uMatPower;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec4 uLightAtt[8];
uniform vec3 uLightSpot[8];

void Light(vec3 P, vec3 N, out vec4 diffuse, out vec4 specular) {
  vec3 amb = uAmbient.rgb * uMatAmbient.rgb;
  vec3 dif = vec3(0.0);
  vec3 spe = vec3(0.0);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 L;
    float att = 1.0;
    if (uLightType[i] == 3) {
      L = -normalize(uLightDir[i]);
    } else {
      vec3 d = uLightPos[i] - P;
      float dist = length(d);
      if (dist > uLightAtt[i].x) continue;
      L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);
      float q = uLightAtt[i].y + uLightAtt[i].z * dist + uLightAtt[i].w * dist * dist;
      att = q > 0.0 ? 1.0 / q : 1.0;
      if (uLightType[i] == 2) {
        float rho = dot(-L, normalize(uLightDir[i]));
        float cosTheta = uLightSpot[i].x;
        float cosPhi = uLightSpot[i].y;
        if (rho <= cosPhi) att = 0.0;
        else if (rho < cosTheta)
          att *= pow((rho - cosPhi) / max(cosTheta - cosPhi, 1e-6), uLightSpot[i].z);
      }
    }
    amb += uLightAmbient[i].rgb * uMatAmbient.rgb * att;
    float nl = max(dot(N, L), 0.0);
    dif += uLightDiffuse[i].rgb * uMatDiffuse.rgb * nl * att;
    if (uSpecularOn && nl > 0.0) {
      vec3 H = normalize(L + normalize(-P));
      spe += uLightSpecular[i].rgb * uMatSpecular.rgb * pow(max(dot(N, H), 0.0), uMatPower) * att;
    }
  }
  diffuse = vec4(clamp(amb + dif + uMatEmissive.rgb, 0.0, 1.0), uMatDiffuse.a);
  specular = vec4(clamp(spe, 0.0, 1.0), uMatSpecular.a);
}

void main() {
  Place();
  if (uMode == 1) {
    if (uLighting) {
      vec3 P = (uWV * vec4(aPos.xyz, 1.0)).xyz;
      vec3 N = mat3(uWV) * aNormal;
      N = dot(N, N) > 0.0 ? normalize(N) : N;
      Light(P, N, vDiffuse, vSpecular);
    } else {
      vDiffuse = vec4(1.0);
      vSpecular = vec4(0.0);
    }
  } else {
    vDiffuse = aDiffuse;
    vSpecular = aSpecular;
  }
  vDiffuseFlat = vDiffuse;
  vSpecularFlat = vSpecular;
  vUV = aUV;
}
)";

// Where every vertex of a draw has the same clip w, texture coordinates
// interpolate linearly in screen space, as they would with perspective: the
// rasteriser is spared its divide per pixel.
std::string WithUvQualifier(std::string src, bool affineUv) {
  // Only the first occurrence is replaced; each source holds one marker. With affineUv false the
  // marker becomes empty, leaving the default perspective-correct interpolation. For passes the
  // same key.affineUv to both stages, so the qualifiers on vUV match.
  const std::string marker = "UV_QUALIFIER";
  const size_t at = src.find(marker);
  if (at != std::string::npos) src.replace(at, marker.size(), affineUv ? "noperspective" : "");
  return src;
}

// Select bits other than texture, texture factor or specular all fall back to diffuse. The
// complement wraps before the replicate, so Complement|AlphaReplicate on the texture gives
// vec4((vec4(1.0) - tex).a), which is one minus the texel's alpha.
std::string ArgExpr(uint32_t a) {
  const uint32_t s = a & GfxTA::SelectMask;
  std::string v = s == GfxTA::Texture ? "tex" : s == GfxTA::TFactor ? "uTFactor" : s == GfxTA::Specular ? "spec" : "diff";
  if (a & GfxTA::Complement) v = "(vec4(1.0) - " + v + ")";
  if (a & GfxTA::AlphaReplicate) v = "vec4(" + v + ".a)";
  return v;
}

// Only three operations are generated; any other operation yields the plain diffuse colour.
std::string OpExpr(uint32_t op, uint32_t a1, uint32_t a2) {
  if (op == GfxTOP::SelectArg1) return ArgExpr(a1);
  if (op == GfxTOP::SelectArg2) return ArgExpr(a2);
  if (op == GfxTOP::Modulate) return "(" + ArgExpr(a1) + " * " + ArgExpr(a2) + ")";
  return "diff";
}

std::string FragmentSource(const CombinerKey& k) {
  std::string colour, alpha;
  // Disabling the colour operation makes both colour and alpha the diffuse, whatever the alpha
  // operation says.
  if (k.colorOp == GfxTOP::Disable) {
    colour = alpha = "diff";
  } else {
    colour = OpExpr(k.colorOp, k.colorArg1, k.colorArg2);
    alpha = OpExpr(k.alphaOp, k.alphaArg1, k.alphaArg2);
  }
  std::string src = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
flat in vec4 vDiffuseFlat;
flat in vec4 vSpecularFlat;
UV_QUALIFIER in vec2 vUV;
uniform sampler2D uTexture;
uniform vec4 uTFactor;
uniform float uAlphaRef;
uniform vec4 uDiffuse;
out vec4 oColor;
void main() {
)";
  // Precedence is white, then the constant uniform, then flat, then smooth interpolation.
  src += k.whiteDiffuse    ? "  vec4 diff = vec4(1.0);\n"
         : k.constDiffuse ? "  vec4 diff = uDiffuse;\n" : k.flat ? "  vec4 diff = vDiffuseFlat;\n" : "  vec4 diff = vDiffuse;\n";
  src += k.flat ? "  vec4 spec = vSpecularFlat;\n" : "  vec4 spec = vSpecular;\n";
  // An unbound texture reads as opaque white.
  if ((colour + alpha).find("tex") != std::string::npos)
    src += k.texture ? "  vec4 tex = texture(uTexture, vUV);\n" : "  vec4 tex = vec4(1.0);\n";
  src += "  vec3 rgb = " + colour + ".rgb;\n  float a = " + alpha + ".a;\n";
  if (k.specularAdd) src += "  rgb = min(rgb + spec.rgb, vec3(1.0));\n";
  // Only indices 1 to 7 produce a test. A function of 0 or 8 emits no discard, so every fragment
  // passes.
  static const char* kTests[] = {"", "false", "a8 < uAlphaRef", "a8 == uAlphaRef", "a8 <= uAlphaRef",
                                 "a8 > uAlphaRef", "a8 != uAlphaRef", "a8 >= uAlphaRef", "true"};
  if (k.alphaFunc >= 1 && k.alphaFunc <= 7) {
    // Alpha is rounded to the 0–255 scale: a=0.5 gives floor(128.0)=128. uAlphaRef must therefore
    // be on that same scale.
    src += "  float a8 = floor(clamp(a, 0.0, 1.0) * 255.0 + 0.5);\n";
    src += std::string("  if (!(") + kTests[k.alphaFunc] + ")) discard;\n";
  }
  // The clamp changes nothing on fixed-point targets, but keeps the software
  // rasteriser off its 8-bit "linear" shader path, which in the driver this
  // was measured on (Mesa 22.3) swaps channels and drops alpha for these
  // shaders in render-target textures. In the window that path is right, and cheaper.
  src += k.windowTarget ? "  oColor = vec4(rgb, a);\n}\n" : "  oColor = clamp(vec4(rgb, a), 0.0, 1.0);\n}\n";
  return WithUvQualifier(src, k.affineUv);
}

}  // namespace

// Returns the cached program for the key, or null when this key failed. In that case error, if
// given, receives the compile or link log, but only on the first attempt.
const GlProgram* GlProgramCache::For(const GlFuncs& gl, const CombinerKey& key, std::string* error) {
  const uint64_t packed = key.Pack();
  auto it = programs_.find(packed);
  if (it != programs_.end()) return it->second.id ? &it->second : nullptr;
  // The entry is made before compiling, so a failure is remembered under this key as id 0.
  GlProgram& p = programs_[packed];
  std::string log;
  auto compile = [&](GLenum kind, const std::string& text) -> GLuint {
    const char* src = text.c_str();
    GLuint sh = gl.CreateShader(kind);
    gl.ShaderSource(sh, 1, &src, nullptr);
    gl.CompileShader(sh);
    GLint ok = 0;
    gl.GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buf[2048] = {};
      gl.GetShaderInfoLog(sh, sizeof buf, nullptr, buf);
      log = buf;
      gl.DeleteShader(sh);
      return 0;
    }
    return sh;
  };
  // The vertex source is the shared placement code with the main chosen by key.lit, and the UV
  // qualifier is set as in the fragment source.
  GLuint vs = compile(GL_VERTEX_SHADER, WithUvQualifier(std::string(kVertexCommon) + (key.lit ? kLitVertexMain : kPlainVertexMain), key.affineUv));
  // The fragment stage is compiled only when the vertex stage compiled, so the log holds the first
  // error.
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, FragmentSource(key)) : 0;
  if (vs && fs) {
    p.id = gl.CreateProgram();
    gl.AttachShader(p.id, vs);
    gl.AttachShader(p.id, fs);
    gl.LinkProgram(p.id);
    GLint ok = 0;
    gl.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[2048] = {};
      gl.GetProgramInfoLog(p.id, sizeof buf, nullptr, buf);
      log = buf;
      gl.DeleteProgram(p.id);
      p.id = 0;
    }
  }
  // The shaders are deleted whether or not the link succeeded; a linked program keeps working
  // without them.
  if (vs) gl.DeleteShader(vs);
  if (fs) gl.DeleteShader(fs);
  if (!p.id) {
    SDL_Log("OpenGL shader: %s", log.c_str());
    if (error) *error = log;
    return nullptr;
  }
  // GL returns -1 for names absent from the linked program, and glUniform calls on -1 do nothing.
  // The order of the list must match the field order of p.u.
  auto loc = [&](const char* n) { return gl.GetUniformLocation(p.id, n); };
  p.u = {loc("uMode"), loc("uWVP"), loc("uWV"), loc("uViewport"), loc("uLighting"),
         loc("uSpecularOn"), loc("uAmbient"), loc("uMatDiffuse"), loc("uMatAmbient"),
         loc("uMatSpecular"), loc("uMatEmissive"), loc("uMatPower"), loc("uLightCount"),
         loc("uLightType"), loc("uLightDiffuse"), loc("uLightSpecular"), loc("uLightAmbient"),
         loc("uLightPos"), loc("uLightDir"), loc("uLightAtt"), loc("uLightSpot"), loc("uFlat"),
         loc("uHasTexture"), loc("uTexture"), loc("uColorOp"), loc("uColorArg1"),
         loc("uColorArg2"), loc("uAlphaOp"), loc("uAlphaArg1"), loc("uAlphaArg2"),
         loc("uTFactor"), loc("uSpecularAdd"), loc("uAlphaTest"), loc("uAlphaFunc"),
         loc("uAlphaRef"), loc("uDiffuse")};
  return &p;
}

// Failed entries are dropped too, so a later For on the same key compiles again. This needs the
// context the programs were made in to be current.
void GlProgramCache::DeleteAll(const GlFuncs& gl) {
  for (auto& [key, p] : programs_)
    if (p.id) gl.DeleteProgram(p.id);
  programs_.clear();
}

}  // namespace glbackend
