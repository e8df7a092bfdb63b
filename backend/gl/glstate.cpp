// How the device's registers become GL state before a draw.
#include "backend/gl/glstate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backend/gl/gldevice.h"

namespace glbackend {

// Any value outside the ten listed, 0 included, falls back to GL_ONE.
GLenum BlendToGl(uint32_t b) {
  switch (b) {
    case GfxBlend::Zero: return GL_ZERO;
    case GfxBlend::One: return GL_ONE;
    case GfxBlend::SrcColor: return GL_SRC_COLOR;
    case GfxBlend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case GfxBlend::SrcAlpha: return GL_SRC_ALPHA;
    case GfxBlend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case GfxBlend::DestAlpha: return GL_DST_ALPHA;
    case GfxBlend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case GfxBlend::DestColor: return GL_DST_COLOR;
    case GfxBlend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

// Values 1 to 8 index the table in order, so 1 gives GL_NEVER and 8 GL_ALWAYS; 0 or anything above
// 8 gives GL_LEQUAL.
GLenum CmpToGl(uint32_t c) {
  static const GLenum table[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return c >= 1 && c <= 8 ? table[c - 1] : GL_LEQUAL;
}

// Every value but wrap and mirror, unknown ones included, clamps to the edge.
GLint AddressToGl(uint32_t a) {
  if (a == GfxTAddress::Wrap) return GL_REPEAT;
  if (a == GfxTAddress::Mirror) return GL_MIRRORED_REPEAT;
  return GL_CLAMP_TO_EDGE;
}

// Sets vertices to the count drawn: lists drop a trailing partial primitive, so 7 triangle-list
// vertices give 6 and 5 line-list vertices give 4. An unknown type returns 0 with vertices left at
// count.
GLenum PrimToGl(int32_t type, uint32_t count, uint32_t& vertices) {
  vertices = count;
  switch (type) {
    case GfxPrim::PointList: return GL_POINTS;
    case GfxPrim::LineList: vertices = count - count % 2; return GL_LINES;
    case GfxPrim::LineStrip: return GL_LINE_STRIP;
    case GfxPrim::TriangleList: vertices = count - count % 3; return GL_TRIANGLES;
    case GfxPrim::TriangleStrip: return GL_TRIANGLE_STRIP;
    case GfxPrim::TriangleFan: return GL_TRIANGLE_FAN;
    default: return 0;
  }
}

GfxMatrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Row-major: element (i, j) is row i of a dotted with column j of b, so a row vector times the
// result applies a first, then b.
GfxMatrix Multiply(const GfxMatrix& a, const GfxMatrix& b) {
  GfxMatrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = s;
    }
  return r;
}

// 0xFF804000 gives red 0.502, green 0.251, blue 0 and alpha 1 (alpha last).
void ColorToVec(uint32_t argb, float out[4]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
  out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

// An unchanged value returns without flushing. Otherwise Flush runs before the write, so what it
// submits still sees the old value, and dirty_ makes the next Prepare reapply GL state.
GfxResult GlDevice::SetRenderState(GfxRS state, uint32_t value) {
  const int i = static_cast<int>(state);
  if (i < 0 || i >= static_cast<int>(GfxRS::Count)) return GfxErr::InvalidArg;
  if (rs_[i] == value) return GfxErr::Ok;
  Flush();
  rs_[i] = value;
  dirty_ = true;
  return GfxErr::Ok;
}

GfxResult GlDevice::SetTextureStageState(int32_t stage, GfxTSS state, uint32_t value) {
  const int i = static_cast<int>(state);
  if (stage != 0 || i < 0 || i >= static_cast<int>(GfxTSS::Count)) return GfxErr::InvalidArg;
  if (tss_[i] == value) return GfxErr::Ok;
  Flush();
  tss_[i] = value;
  dirty_ = true;
  return GfxErr::Ok;
}

// A non-null texture must belong to this device; null unbinds, and the pointer comparison makes
// rebinding the same surface free.
GfxResult GlDevice::SetTexture(int32_t stage, const GfxSurfacePtr& texture) {
  if (stage != 0) return GfxErr::InvalidArg;
  if (texture && !Own(texture.get())) return GfxErr::InvalidArg;
  if (texture == texture_) return GfxErr::Ok;
  Flush();
  texture_ = std::static_pointer_cast<GlSurface>(texture);
  dirty_ = true;
  return GfxErr::Ok;
}

// Only slots 0 to 2 exist; ApplyUniforms multiplies them in that order into wv and wvp.
GfxResult GlDevice::SetTransform(GfxTransform which, const GfxMatrix& m) {
  const int i = static_cast<int>(which);
  if (i < 0 || i > 2) return GfxErr::InvalidArg;
  if (transforms_[i] == m) return GfxErr::Ok;
  Flush();
  transforms_[i] = m;
  dirty_ = true;
  return GfxErr::Ok;
}

GfxResult GlDevice::GetTransform(GfxTransform which, GfxMatrix& m) {
  const int i = static_cast<int>(which);
  if (i < 0 || i > 2) return GfxErr::InvalidArg;
  m = transforms_[i];
  return GfxErr::Ok;
}

// No equality check: every call flushes and dirties, even with an unchanged material.
GfxResult GlDevice::SetMaterial(const GfxMaterial& material) {
  Flush();
  material_ = material;
  dirty_ = true;
  return GfxErr::Ok;
}

// Flush runs before validation, so a rejected call still flushes; the same holds for LightEnable.
GfxResult GlDevice::SetLight(int32_t index, const GfxLight& light) {
  Flush();
  if (index < 0 || index >= 8) return GfxErr::InvalidArg;
  if (light.type < GfxLightType::Point || light.type > GfxLightType::Directional)
    return GfxErr::InvalidArg;
  lights_[index] = light;
  dirty_ = true;
  return GfxErr::Ok;
}

GfxResult GlDevice::LightEnable(int32_t index, bool enable) {
  Flush();
  if (index < 0 || index >= 8) return GfxErr::InvalidArg;
  lightOn_[index] = enable;
  dirty_ = true;
  return GfxErr::Ok;
}

// Writes the arrays directly: nothing is flushed, dirty_ is untouched, and transforms, lights,
// texture and viewport keep their values.
void GlDevice::ResetRegisters() {
  auto set = [&](GfxRS s, uint32_t v) { rs_[static_cast<int>(s)] = v; };
  set(GfxRS::ZEnable, 1);
  set(GfxRS::ZWriteEnable, 1);
  set(GfxRS::ZFunc, GfxCmp::LessEqual);
  set(GfxRS::AlphaBlendEnable, 0);
  set(GfxRS::SrcBlend, GfxBlend::One);
  set(GfxRS::DestBlend, GfxBlend::Zero);
  set(GfxRS::AlphaTestEnable, 0);
  set(GfxRS::AlphaRef, 0);
  set(GfxRS::AlphaFunc, GfxCmp::Always);
  set(GfxRS::CullMode, GfxCull::CounterClockwise);
  set(GfxRS::ShadeMode, GfxShade::Gouraud);
  set(GfxRS::Lighting, 1);
  set(GfxRS::ColorVertex, 1);
  set(GfxRS::TextureFactor, 0xFFFFFFFF);
  set(GfxRS::Clipping, 1);
  auto tss = [&](GfxTSS s, uint32_t v) { tss_[static_cast<int>(s)] = v; };
  tss(GfxTSS::ColorOp, GfxTOP::Modulate);
  tss(GfxTSS::ColorArg1, GfxTA::Texture);
  tss(GfxTSS::ColorArg2, GfxTA::Current);
  tss(GfxTSS::AlphaOp, GfxTOP::SelectArg1);
  tss(GfxTSS::AlphaArg1, GfxTA::Texture);
  tss(GfxTSS::AlphaArg2, GfxTA::Current);
  tss(GfxTSS::AddressU, GfxTAddress::Wrap);
  tss(GfxTSS::AddressV, GfxTAddress::Wrap);
  tss(GfxTSS::MagFilter, GfxTFilter::Point);
  tss(GfxTSS::MinFilter, GfxTFilter::Point);
  tss(GfxTSS::MipFilter, GfxMipFilter::None);
  material_ = {};
}

// Reads the flags Prepare caches (constDiffuse_, whiteDiffuse_, affineUv_), so Prepare must update
// them before ApplyUniforms calls this. A texture that is also the render target counts as none.
CombinerKey GlDevice::CurrentKey(int layout) const {
  CombinerKey k{};
  k.lit = layout == 0;
  k.colorOp = TSS(GfxTSS::ColorOp);
  k.colorArg1 = TSS(GfxTSS::ColorArg1);
  k.colorArg2 = TSS(GfxTSS::ColorArg2);
  k.alphaOp = TSS(GfxTSS::AlphaOp);
  k.alphaArg1 = TSS(GfxTSS::AlphaArg1);
  k.alphaArg2 = TSS(GfxTSS::AlphaArg2);
  k.texture = texture_ && texture_ != renderTarget_;
  k.specularAdd = RS(GfxRS::SpecularEnable) != 0;
  k.flat = RS(GfxRS::ShadeMode) == GfxShade::Flat;
  const uint32_t func = RS(GfxRS::AlphaFunc);
  k.alphaFunc = RS(GfxRS::AlphaTestEnable) && func >= 1 && func <= 8 ? func : 0;
  k.constDiffuse = constDiffuse_;
  k.whiteDiffuse = constDiffuse_ && whiteDiffuse_;
  k.windowTarget = renderTarget_->InWindow();
  k.affineUv = affineUv_;
  // Discarding alpha 0 changes nothing a source-alpha blend would not already
  // leave alone (the source weighs 0), so that common case skips the discard,
  // which is costly on software rasterisers.
  const uint32_t src = RS(GfxRS::SrcBlend), dst = RS(GfxRS::DestBlend);
  // Only refs 0 and 1 qualify: with ref 2, alpha 1 would be discarded, yet under this blend that
  // fragment still changes the destination slightly.
  if (k.alphaFunc == GfxCmp::GreaterEqual && (RS(GfxRS::AlphaRef) & 0xFF) <= 1 && RS(GfxRS::AlphaBlendEnable) &&
      src == GfxBlend::SrcAlpha && (dst == GfxBlend::InvSrcAlpha || dst == GfxBlend::One))
    k.alphaFunc = 0;
  return k;
}

// Clip control is called only when the target switches between window and texture; clipUpperLeft_
// remembers the last setting.
void GlDevice::BindTarget(bool scissor) {
  const GlFuncs& gl = shared_->gl;
  gl.BindFramebuffer(GL_FRAMEBUFFER, renderTarget_->PixelFramebuffer());
  // In the bottom-up window the upper-left clip origin mirrors rows, and with
  // them the rasteriser's edge rule and winding, so the window gets the very
  // pixels the top-down render targets get.
  const bool window = renderTarget_->InWindow();
  if (window != clipUpperLeft_) {
    clipControl_(window ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    clipUpperLeft_ = window;
  }
  // GL places a viewport by its lower-left corner, so in the window y is the row RowOf gives for
  // the viewport's bottom edge.
  const int y = window ? renderTarget_->RowOf(viewport_.y + viewport_.height) : viewport_.y;
  gl.Viewport(viewport_.x, y, viewport_.width, viewport_.height);
  if (scissor) {
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(viewport_.x, y, viewport_.width, viewport_.height);
  } else {
    gl.Disable(GL_SCISSOR_TEST);
  }
}

void GlDevice::Prepare(int layout, bool exact, bool constDiffuse, bool sameW) {
  const GlFuncs& gl = shared_->gl;
  const bool hasTexture = texture_ && texture_ != renderTarget_;
  // The window has no depth buffer of ours, and cannot be sampled.
  if (RS(GfxRS::ZEnable) && renderTarget_->HasDepth()) renderTarget_->LeaveWindow();
  if (hasTexture) texture_->LeaveWindow();
  // LeaveWindow sets targetMoved, so this check must follow the two calls above; it forces the
  // full reapply below.
  if (shared_->targetMoved) {
    shared_->targetMoved = false;
    dirty_ = true;
  }
  GLuint tex = 0;
  if (hasTexture) {
    // Texture may create storage or upload CPU pixels, and RefreshMips rebuilds stale mips; both
    // bind textures, hence the rebinding below.
    tex = texture_->Texture();
    texture_->RefreshMips();
  }
  // Locks and uploads may have moved these bindings since the last draw.
  gl.BindFramebuffer(GL_FRAMEBUFFER, renderTarget_->PixelFramebuffer());
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, tex);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Only 0xFFFFFFFF counts; 0xFEFFFFFF does not.
  const bool white = constDiffuse && pendingDiffuse_ == 0xFFFFFFFFu;
  // Transformed vertices share w when the projection's last column is (0, 0, 0, w).
  const bool affine = layout == 2 ? sameW : ProjectedWIsConstant();
  // The four cached flags feed CurrentKey, so a change in any of them can select another program
  // and takes the full path even with no register changed.
  if (dirty_ || layout != lastLayout_ || constDiffuse != constDiffuse_ || white != whiteDiffuse_ ||
      affine != affineUv_) {
    constDiffuse_ = constDiffuse;
    whiteDiffuse_ = white;
    affineUv_ = affine;
    BindTarget(false);
    gl.DepthRange(viewport_.minZ, viewport_.maxZ);
    ApplyFixedState();
    ApplyUniforms(layout);
    gl.BindVertexArray(vaos_[layout]);
    lastLayout_ = layout;
    dirty_ = false;
  }
  // Sent every draw: the check above compares only whether the colour is white, and ApplyUniforms
  // may have switched u_ to another program.
  if (constDiffuse) {
    float c[4];
    ColorToVec(pendingDiffuse_, c);
    gl.Uniform4fv(u_.diffuse, 1, c);
  }
  // boundSampler_ tracks the bound sampler across draws, so an unchanged choice costs no call.
  const GLuint sampler = exact ? exactSampler_ : sampler_;
  if (sampler != boundSampler_) {
    gl.BindSampler(0, sampler);
    boundSampler_ = sampler;
  }
}

// True when every triangle maps pixels one-to-one onto texels with pixel centres on texel centres,
// where linear filtering reads a single texel and matches exactSampler_'s nearest filtering. With
// no texture, no linear filter, or mipmaps, it returns false.
bool GlDevice::TexelsExact(const uint8_t* vertices, size_t count, int layout) const {
  if (!texture_ || texture_ == renderTarget_ || texture_->Mipmapped()) return false;
  if (TSS(GfxTSS::MagFilter) != GfxTFilter::Linear && TSS(GfxTSS::MinFilter) != GfxTFilter::Linear) return false;
  const double tw = texture_->Desc().width, th = texture_->Desc().height;
  GfxMatrix wvp{};
  if (layout != 2) wvp = Multiply(Multiply(transforms_[0], transforms_[1]), transforms_[2]);
  const double vw = std::max(viewport_.width, 1), vh = std::max(viewport_.height, 1);
  // Window position (pixel centres at .5), clip w, texel position.
  auto corner = [&](const uint8_t* v, double out[5]) {
    // Vertices are 32 bytes of floats: position first, w in float 3 for layout 2, texture
    // coordinates in floats 6 and 7, scaled here to texels.
    float f[8];
    std::memcpy(f, v, sizeof f);
    if (layout == 2) {
      out[0] = f[0] + 0.5;
      out[1] = f[1] + 0.5;
      out[2] = f[3];
    } else {
      double c[4];
      for (int j = 0; j < 4; ++j)
        c[j] = f[0] * wvp[j] + f[1] * wvp[4 + j] + f[2] * wvp[8 + j] + wvp[12 + j];
      // A vertex with clip w 0 cannot be placed, so the draw is refused.
      if (c[3] == 0) return false;
      // Clip space to window with y flipped: with vw 640, NDC x 0 gives 320.5, and NDC y 1 gives
      // 0.5, the top row.
      out[0] = (c[0] / c[3] + 1) / 2 * vw + 0.5;
      out[1] = (1 - c[1] / c[3]) / 2 * vh + 0.5;
      out[2] = c[3];
    }
    out[3] = f[6] * tw;
    out[4] = f[7] * th;
    return true;
  };
  auto integral = [](double v) { return std::abs(v - std::round(v)) < 1e-3; };
  // Triangle list order; a trailing one or two vertices go unchecked, so fewer than three vertices
  // count as exact.
  for (size_t t = 0; t + 2 < count; t += 3) {
    double p[3][5];
    for (int k = 0; k < 3; ++k)
      if (!corner(vertices + (t + k) * 32, p[k])) return false;
    // Varying w interpolates with perspective.
    if (std::abs(p[1][2] - p[0][2]) > 1e-6 * std::abs(p[0][2]) ||
        std::abs(p[2][2] - p[0][2]) > 1e-6 * std::abs(p[0][2]))
      return false;
    const double ex = p[1][0] - p[0][0], ey = p[1][1] - p[0][1];
    const double fx = p[2][0] - p[0][0], fy = p[2][1] - p[0][1];
    const double det = ex * fy - ey * fx;
    if (std::abs(det) < 1e-9) continue;  // no pixels
    double grad[2][2];  // d(texel)/d(window) for u and v
    // Cramer's rule gives texels per pixel. Example: corners (10.5, 0.5), (20.5, 0.5), (10.5,
    // 10.5) with u 10.5, 20.5, 10.5 give ex 10, fy 10, det 100, du/dx = 10·10/100 = 1 and du/dy =
    // 0.
    for (int a = 0; a < 2; ++a) {
      const double d1 = p[1][3 + a] - p[0][3 + a], d2 = p[2][3 + a] - p[0][3 + a];
      grad[a][0] = (d1 * fy - d2 * ey) / det;
      grad[a][1] = (d2 * ex - d1 * fx) / det;
    }
    constexpr double kScale = 1e-5;
    // Within 1e-5, each gradient is ±1 on its own axis and 0 across: mirroring passes, while
    // scaling, rotation or swapped axes fail.
    if (std::abs(std::abs(grad[0][0]) - 1) > kScale || std::abs(grad[0][1]) > kScale ||
        std::abs(grad[1][0]) > kScale || std::abs(std::abs(grad[1][1]) - 1) > kScale)
      return false;
    // The texel position at the window origin: whole, so that pixel centres
    // (n + 0.5) meet texel centres.
    if (!integral(p[0][3] - std::round(grad[0][0]) * p[0][0]) ||
        !integral(p[0][4] - std::round(grad[1][1]) * p[0][1]))
      return false;
  }
  return true;
}

// Attaches depth at the first depth-tested draw and clears it to PendingDepth, with scissor off so
// the whole buffer clears and the mask open because a closed depth mask blocks depth clears;
// ApplyFixedState sets the mask right after.
void GlDevice::EnsureDepth() {
  if (renderTarget_->DepthAttached() || !renderTarget_->HasDepth()) return;
  const GlFuncs& gl = shared_->gl;
  // Depth attaches to the surface's own framebuffer, so its pixels leave the window first.
  renderTarget_->LeaveWindow();
  renderTarget_->AttachDepth();
  gl.Disable(GL_SCISSOR_TEST);
  gl.DepthMask(GL_TRUE);
  gl.ClearDepth(renderTarget_->PendingDepth());
  gl.Clear(GL_DEPTH_BUFFER_BIT);
}

void GlDevice::ApplyFixedState() {
  const GlFuncs& gl = shared_->gl;
  if (RS(GfxRS::AlphaBlendEnable)) {
    gl.Enable(GL_BLEND);
    gl.BlendFunc(BlendToGl(RS(GfxRS::SrcBlend)), BlendToGl(RS(GfxRS::DestBlend)));
  } else {
    gl.Disable(GL_BLEND);
  }
  // Without a depth buffer on the target, ZEnable is ignored rather than refused.
  const bool z = RS(GfxRS::ZEnable) != 0 && renderTarget_->HasDepth();
  if (z) {
    EnsureDepth();
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(CmpToGl(RS(GfxRS::ZFunc)));
    gl.DepthMask(RS(GfxRS::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  } else {
    gl.Disable(GL_DEPTH_TEST);
  }
  // Rows are stored top-down, so a triangle clockwise on screen is counter-clockwise to GL.
  const uint32_t cull = RS(GfxRS::CullMode);
  if (cull == GfxCull::Clockwise || cull == GfxCull::CounterClockwise) {
    gl.Enable(GL_CULL_FACE);
    gl.FrontFace(GL_CCW);
    gl.CullFace(cull == GfxCull::Clockwise ? GL_FRONT : GL_BACK);
  } else {
    gl.Disable(GL_CULL_FACE);
  }
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Sampler from the stage registers.
  const bool linMag = TSS(GfxTSS::MagFilter) == GfxTFilter::Linear;
  const bool linMin = TSS(GfxTSS::MinFilter) == GfxTFilter::Linear;
  GLint minFilter = linMin ? GL_LINEAR : GL_NEAREST;
  const uint32_t mip = TSS(GfxTSS::MipFilter);
  // Mip filters apply only to a bound mipmapped texture: MinFilter Linear with MipFilter Linear on
  // a texture without mips gives plain GL_LINEAR.
  if (texture_ && texture_->Mipmapped() && mip != GfxMipFilter::None) {
    if (mip == GfxMipFilter::Point)
      minFilter = linMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
      minFilter = linMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  gl.SamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, linMag ? GL_LINEAR : GL_NEAREST);
  gl.SamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, minFilter);
  gl.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, AddressToGl(TSS(GfxTSS::AddressU)));
  gl.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, AddressToGl(TSS(GfxTSS::AddressV)));
  // The exact sampler is always nearest but shares the wrap modes, so choosing it changes
  // filtering alone.
  gl.SamplerParameteri(exactSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.SamplerParameteri(exactSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.SamplerParameteri(exactSampler_, GL_TEXTURE_WRAP_S, AddressToGl(TSS(GfxTSS::AddressU)));
  gl.SamplerParameteri(exactSampler_, GL_TEXTURE_WRAP_T, AddressToGl(TSS(GfxTSS::AddressV)));
  // This resets the choice to sampler_; Prepare swaps in exactSampler_ afterwards when the draw
  // asks.
  gl.BindSampler(0, sampler_);
  boundSampler_ = sampler_;
}

// If the key's program fails to compile, this returns before setting anything, leaving u_ and the
// bound program as they were.
void GlDevice::ApplyUniforms(int layout) {
  const GlFuncs& gl = shared_->gl;
  const GlProgram* program = programs_.For(gl, CurrentKey(layout), nullptr);
  if (!program) return;
  u_ = program->u;
  gl.UseProgram(program->id);
  // Layouts 0 and 1 send swapped mode numbers, 1 and 0; layout 2 sends 2.
  gl.Uniform1i(u_.mode, layout == 0 ? 1 : layout == 1 ? 0 : 2);
  const GfxMatrix wv = Multiply(transforms_[0], transforms_[1]);
  const GfxMatrix wvp = Multiply(wv, transforms_[2]);
  // Row-major rows become GLSL columns, so M * v in the shader is v * M here.
  gl.UniformMatrix4fv(u_.wvp, 1, GL_FALSE, wvp.data());
  gl.UniformMatrix4fv(u_.wv, 1, GL_FALSE, wv.data());
  gl.Uniform4f(u_.viewport, static_cast<float>(viewport_.x), static_cast<float>(viewport_.y),
               static_cast<float>(viewport_.width), static_cast<float>(viewport_.height));
  gl.Uniform1i(u_.lighting, RS(GfxRS::Lighting) ? 1 : 0);
  gl.Uniform1i(u_.specularOn, RS(GfxRS::SpecularEnable) ? 1 : 0);
  float c[4];
  ColorToVec(RS(GfxRS::Ambient), c);
  gl.Uniform4fv(u_.ambient, 1, c);
  gl.Uniform4fv(u_.matDiffuse, 1, &material_.diffuse.r);
  gl.Uniform4fv(u_.matAmbient, 1, &material_.ambient.r);
  gl.Uniform4fv(u_.matSpecular, 1, &material_.specular.r);
  gl.Uniform4fv(u_.matEmissive, 1, &material_.emissive.r);
  gl.Uniform1f(u_.matPower, material_.power);
  // Light uniforms load only for layout 0 with lighting on.
  if (layout == 0 && RS(GfxRS::Lighting)) ApplyLights();
  gl.Uniform1i(u_.flat, RS(GfxRS::ShadeMode) == GfxShade::Flat ? 1 : 0);
  const bool hasTexture = texture_ && texture_ != renderTarget_;
  gl.Uniform1i(u_.hasTexture, hasTexture ? 1 : 0);
  gl.Uniform1i(u_.texture, 0);
  gl.Uniform1i(u_.colorOp, static_cast<GLint>(TSS(GfxTSS::ColorOp)));
  gl.Uniform1i(u_.colorArg1, static_cast<GLint>(TSS(GfxTSS::ColorArg1)));
  gl.Uniform1i(u_.colorArg2, static_cast<GLint>(TSS(GfxTSS::ColorArg2)));
  gl.Uniform1i(u_.alphaOp, static_cast<GLint>(TSS(GfxTSS::AlphaOp)));
  gl.Uniform1i(u_.alphaArg1, static_cast<GLint>(TSS(GfxTSS::AlphaArg1)));
  gl.Uniform1i(u_.alphaArg2, static_cast<GLint>(TSS(GfxTSS::AlphaArg2)));
  ColorToVec(RS(GfxRS::TextureFactor), c);
  gl.Uniform4fv(u_.tfactor, 1, c);
  gl.Uniform1i(u_.specularAdd, RS(GfxRS::SpecularEnable) ? 1 : 0);
  gl.Uniform1i(u_.alphaTest, RS(GfxRS::AlphaTestEnable) ? 1 : 0);
  gl.Uniform1i(u_.alphaFunc, static_cast<GLint>(RS(GfxRS::AlphaFunc)));
  // Only the low byte of AlphaRef counts, as 0 to 255.
  gl.Uniform1f(u_.alphaRef, static_cast<float>(RS(GfxRS::AlphaRef) & 0xFF));
}

// Packs enabled lights of nonzero type into the first n slots in index order: with lights 2 and 5
// on they fill slots 0 and 1 and lightCount is 2. All eight slots are sent, unused ones as zeros.
void GlDevice::ApplyLights() {
  const GlFuncs& gl = shared_->gl;
  const GfxMatrix& v = transforms_[1];
  GLint type[8] = {};
  float dif[32] = {}, spe[32] = {}, amb[32] = {}, pos[24] = {}, dir[24] = {}, att[32] = {},
        spot[24] = {};
  int n = 0;
  for (int i = 0; i < 8; ++i) {
    if (!lightOn_[i] || lights_[i].type == 0) continue;
    const GfxLight& l = lights_[i];
    type[n] = l.type;
    std::memcpy(&dif[n * 4], &l.diffuse.r, 16);
    std::memcpy(&spe[n * 4], &l.specular.r, 16);
    std::memcpy(&amb[n * 4], &l.ambient.r, 16);
    for (int k = 0; k < 3; ++k) {
      // Positions take transforms_[1]'s translation row, directions do not.
      pos[n * 3 + k] = l.position[0] * v[k] + l.position[1] * v[4 + k] + l.position[2] * v[8 + k] + v[12 + k];
      dir[n * 3 + k] = l.direction[0] * v[k] + l.direction[1] * v[4 + k] + l.direction[2] * v[8 + k];
    }
    // Directional lights get a range near the float maximum, so no range test cuts them off.
    att[n * 4] = l.type == GfxLightType::Directional ? 3.4e38f : l.range;
    att[n * 4 + 1] = l.attenuation0;
    att[n * 4 + 2] = l.attenuation1;
    att[n * 4 + 3] = l.attenuation2;
    // Theta and phi are stored as cosines of their halves.
    spot[n * 3] = std::cos(l.theta / 2);
    spot[n * 3 + 1] = std::cos(l.phi / 2);
    spot[n * 3 + 2] = l.falloff;
    ++n;
  }
  gl.Uniform1i(u_.lightCount, n);
  gl.Uniform1iv(u_.lightType, 8, type);
  gl.Uniform4fv(u_.lightDiffuse, 8, dif);
  gl.Uniform4fv(u_.lightSpecular, 8, spe);
  gl.Uniform4fv(u_.lightAmbient, 8, amb);
  gl.Uniform3fv(u_.lightPos, 8, pos);
  gl.Uniform3fv(u_.lightDir, 8, dir);
  gl.Uniform4fv(u_.lightAtt, 8, att);
  gl.Uniform3fv(u_.lightSpot, 8, spot);
}

}  // namespace glbackend
