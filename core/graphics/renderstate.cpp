// The drawing half of the display handler: render states of the 2-D and 3-D
// blocks, the blend table and its texture stages, vertex formats and the 2-D
// projection, draws, rectangle fills, render targets, viewports and options.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/files/log.h"
#include "core/graphics/displayhandler.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/graphics/gfxerror.h"
#include "core/graphics/renderer.h"
#include "core/graphics/vertexset.h"

namespace {

// Copies row by row: element (r, c) goes to index r * 4 + c; FromGfx undoes it.
GfxMatrix ToGfx(const TXform4x4& m) {
  GfxMatrix g;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) g[r * 4 + c] = m.At(r, c);
  return g;
}

TXform4x4 FromGfx(const GfxMatrix& g) {
  TXform4x4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.At(r, c) = g[r * 4 + c];
  return m;
}

uint32_t PackArgb(const TRgbaColor& c) { return TPackedColor::FromRgbaColor(c).value; }

// D3DXMatrixOrthoOffCenterLH.
TXform4x4 OrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
  TXform4x4 m;
  // All sixteen entries are zeroed first so only the ones set below are nonzero; with l = 0 and r
  // = 640, x = 0 maps to -1 and x = 640 to +1.
  for (auto& row : m.row) row = {};
  m.At(0, 0) = 2 / (r - l);
  m.At(1, 1) = 2 / (t - b);
  m.At(2, 2) = 1 / (zf - zn);
  m.At(3, 0) = (l + r) / (l - r);
  m.At(3, 1) = (t + b) / (b - t);
  m.At(3, 2) = zn / (zn - zf);
  m.At(3, 3) = 1;
  return m;
}

// Fills the low bpp bytes of a zeroed word in host byte order, so bpp must be 1 to 4.
uint32_t ReadNative(const uint8_t* p, int bpp) {
  uint32_t v = 0;
  std::memcpy(&v, p, bpp);
  return v;
}

void WriteNative(uint8_t* p, int bpp, uint32_t v) { std::memcpy(p, &v, bpp); }

// Replaces the alpha bits of native values, keeping the colour bits as they
// are; the format is looked at once, not per pixel.
class AlphaWriter {
 public:
  // Finds where the alpha run starts and how long it is: mask 0xFF000000 gives shift 24 and 8
  // bits, mask 0x8000 gives shift 15 and 1 bit. A format without alpha leaves mask_ 0, and the
  // writer then returns values unchanged.
  explicit AlphaWriter(GfxFormat format) : mask_(GfxFormatInfo(format).alpha) {
    if (!mask_) return;
    while (!((mask_ >> shift_) & 1)) ++shift_;
    while (shift_ + bits_ < 32 && ((mask_ >> (shift_ + bits_)) & 1)) ++bits_;
  }
  uint32_t operator()(uint32_t value, uint32_t alpha8) const {
    if (!mask_) return value;
    // Keeps the top bits of the 8-bit alpha: with 1 bit, alpha 200 becomes 1 and lands as 0x8000.
    const uint32_t a = (alpha8 >> (8 - bits_)) << shift_;
    return (value & ~mask_) | (a & mask_);
  }

 private:
  uint32_t mask_;
  int shift_ = 0, bits_ = 0;
};

// Sets every alpha bit of a locked surface, keeping the colour bits: what
// the alpha writer does with 255, word by word.
void MakeOpaque(const GfxLockedRect& locked, int32_t width, int32_t height, int bpp, uint32_t alphaMask) {
  for (int32_t y = 0; y < height; ++y) {
    // Rows advance by the lock pitch, which may exceed width times bpp; 3-byte and 1-byte formats
    // take the slower byte copy.
    uint8_t* row = locked.bits + static_cast<size_t>(y) * locked.pitch;
    if (bpp == 4) {
      uint32_t* p = reinterpret_cast<uint32_t*>(row);
      for (int32_t x = 0; x < width; ++x) p[x] |= alphaMask;
    } else if (bpp == 2) {
      uint16_t* p = reinterpret_cast<uint16_t*>(row);
      const uint16_t mask = static_cast<uint16_t>(alphaMask);
      for (int32_t x = 0; x < width; ++x) p[x] |= mask;
    } else {
      for (int32_t x = 0; x < width; ++x) WriteNative(row + x * bpp, bpp, ReadNative(row + x * bpp, bpp) | alphaMask);
    }
  }
}

// Copies rc of the back buffer into the same place of the texture by hand,
// each pixel with alpha 255; with makeOpaque the whole texture is made
// opaque in the same lock. False when either cannot be locked.
bool CopyByHand(GfxSurface& back, GfxSurface& tex, const GfxRect& rc, bool makeOpaque) {
  const GfxFormat bf = back.Desc().format, tf = tex.Desc().format;
  const int bbpp = GfxBytesPerPixel(bf), tbpp = GfxBytesPerPixel(tf);
  GfxLockedRect bl, tl;
  // The back buffer lock covers rc alone, so its bits start at rc's top-left; if the texture
  // cannot be locked, the back buffer is unlocked before failing.
  if (GfxFailed(back.Lock(&rc, GfxLock::ReadOnly, bl))) return false;
  if (GfxFailed(tex.Lock(makeOpaque ? nullptr : &rc, 0, tl))) {
    back.Unlock();
    return false;
  }
  // With makeOpaque the whole texture is locked, so the copy starts at rc's offset inside it;
  // otherwise the lock covers rc and its bits already start there.
  uint8_t* const first =
      makeOpaque ? tl.bits + static_cast<size_t>(rc.top) * tl.pitch + static_cast<size_t>(rc.left) * tbpp : tl.bits;
  // Alpha is set for the whole texture below, and the two 32-bit formats
  // keep A, R, G, B in one order: their pixels go across as they are.
  const bool asTheyAre = makeOpaque && bbpp == 4 && tbpp == 4;
  for (int32_t y = 0; y < rc.Height(); ++y) {
    const uint8_t* from = bl.bits + static_cast<size_t>(y) * bl.pitch;
    uint8_t* to = first + static_cast<size_t>(y) * tl.pitch;
    if (asTheyAre) {
      // The copied alpha bytes are overwritten by MakeOpaque below.
      std::memcpy(to, from, static_cast<size_t>(rc.Width()) * 4);
      continue;
    }
    for (int32_t x = 0; x < rc.Width(); ++x) {
      const uint32_t argb = GfxReadColor(bf, from + x * bbpp);
      // Each pixel is read as ARGB, given alpha 255 and packed again in the texture's format.
      WriteNative(to + x * tbpp, tbpp, GfxPackExpanded(tf, argb | 0xFF000000u));
    }
  }
  back.Unlock();
  // The back buffer is released first; the texture stays locked until MakeOpaque has covered every
  // pixel.
  if (makeOpaque) MakeOpaque(tl, tex.Desc().width, tex.Desc().height, tbpp, GfxFormatInfo(tf).alpha);
  tex.Unlock();
  return true;
}

}  // namespace

// Blocks.

bool TDxDisplayHandler::Begin2d() {
  GfxDevice* dev = GetDevice();
  TPlatformData& d = *data_;
  // in2d is set first; PrepareVertexFormat reads it to decide whether to rebuild the 2-D
  // projection.
  d.in2d = true;
  if (dev) {
    CheckDx(dev->SetRenderState(GfxRS::SpecularEnable, 0), __LINE__);
    CheckDx(dev->SetRenderState(GfxRS::Clipping, 0), __LINE__);
  }
  // Addressing 3 is clamp, filter 1 is linear and cull 1 is none, by the mappings in those
  // setters.
  SetTextureAddressing(3, 3);
  SetBlendMode(0);
  SetTextureFilter(1);
  SetZEnable(false);
  SetZWriteEnable(false);
  SetCullMode(1);
  const TXform4x4 identity;
  SetWorldTransform(identity);
  SetViewTransform(identity);
  // The next draw of a format that is not pre-transformed rebuilds the orthographic projection in
  // PrepareVertexFormat.
  d.projectionDirty = true;
  return true;
}

void TDxDisplayHandler::End2d() {
  data_->in2d = false;
  // Unbinding the texture also clears rendererTextureBound and reapplies the texture stages when
  // the device is valid.
  SetTexture(nullptr);
  const TXform4x4 identity;
  SetWorldTransform(identity);
  SetViewTransform(identity);
}

bool TDxDisplayHandler::Begin3d() {
  GfxDevice* dev = GetDevice();
  if (dev) {
    // Specular follows the noSpecular flag; depth test and write go on, addressing 1 is wrap and
    // cull 3 is counter-clockwise. Transforms and projection are left as the caller set them.
    CheckDx(dev->SetRenderState(GfxRS::SpecularEnable, data_->noSpecular ? 0 : 1), __LINE__);
    CheckDx(dev->SetRenderState(GfxRS::Clipping, 1), __LINE__);
  }
  SetZEnable(true);
  SetZWriteEnable(true);
  SetBlendMode(0);
  SetTextureFilter(1);
  SetTextureAddressing(1, 1);
  SetCullMode(3);
  return true;
}

// Render states.

void TDxDisplayHandler::SetTextureAddressing(int32_t u, int32_t v) {
  GfxDevice* dev = GetDevice();
  if (!dev) return;
  auto mode = [](int32_t k) {
    // 1 wraps, 2 mirrors and every other value clamps.
    return k == 1 ? GfxTAddress::Wrap : k == 2 ? GfxTAddress::Mirror : GfxTAddress::Clamp;
  };
  CheckDx(dev->SetTextureStageState(0, GfxTSS::AddressU, mode(u)), __LINE__);
  CheckDx(dev->SetTextureStageState(0, GfxTSS::AddressV, mode(v)), __LINE__);
}

void TDxDisplayHandler::SetTextureFilter(int32_t kind) {
  GfxDevice* dev = GetDevice();
  // Only 0 (point) and 1 (linear) are accepted; any other kind leaves the filters as they are.
  if (!dev || (kind != 0 && kind != 1)) return;
  const uint32_t f = kind == 0 ? GfxTFilter::Point : GfxTFilter::Linear;
  CheckDx(dev->SetTextureStageState(0, GfxTSS::MinFilter, f), __LINE__);
  CheckDx(dev->SetTextureStageState(0, GfxTSS::MagFilter, f), __LINE__);
  CheckDx(dev->SetTextureStageState(0, GfxTSS::MipFilter, kind == 0 ? GfxMipFilter::Point : GfxMipFilter::Linear),
          __LINE__);
}

void TDxDisplayHandler::SetZEnable(bool on) {
  // The flag is recorded even without a device.
  data_->zEnable = on;
  if (GfxDevice* dev = GetDevice()) CheckDx(dev->SetRenderState(GfxRS::ZEnable, on), __LINE__);
}

void TDxDisplayHandler::SetZWriteEnable(bool on) {
  data_->zWrite = on;
  if (GfxDevice* dev = GetDevice()) CheckDx(dev->SetRenderState(GfxRS::ZWriteEnable, on), __LINE__);
}

void TDxDisplayHandler::SetCullMode(int32_t kind) {
  GfxDevice* dev = GetDevice();
  if (!dev) return;
  // 2 culls clockwise faces, 3 counter-clockwise ones, any other value none.
  const uint32_t c = kind == 2 ? GfxCull::Clockwise : kind == 3 ? GfxCull::CounterClockwise : GfxCull::None;
  CheckDx(dev->SetRenderState(GfxRS::CullMode, c), __LINE__);
}

void TDxDisplayHandler::SetShadeMode(int32_t kind) {
  if (GfxDevice* dev = GetDevice())
    CheckDx(dev->SetRenderState(GfxRS::ShadeMode, kind == 2 ? GfxShade::Gouraud : GfxShade::Flat), __LINE__);
}

void TDxDisplayHandler::SetBlendMode(int32_t mode) {
  TPlatformData& d = *data_;
  // The mode is stored before the device check, so ApplyTextureStages can use it once a device
  // exists.
  d.blendMode = mode;
  GfxDevice* dev = GetDevice();
  if (!dev) return;
  // A kind-4 render target collects a mask: EndRenderTarget turns what is drawn into the texture's
  // alpha.
  const bool alphaTarget = d.renderTarget.surface && d.renderTargetKind == 4;
  auto blend = [&](uint32_t src, uint32_t dst) {
    CheckDx(dev->SetRenderState(GfxRS::SrcBlend, src), __LINE__);
    CheckDx(dev->SetRenderState(GfxRS::DestBlend, dst), __LINE__);
    CheckDx(dev->SetRenderState(GfxRS::AlphaBlendEnable, 1), __LINE__);
  };
  switch (mode) {
    // Mode 0 blends by source alpha over the destination, but adds source times alpha to it on a
    // kind-4 target; mode 1 turns blending off; mode 2 adds source times alpha.
    case 0:
      blend(GfxBlend::SrcAlpha, alphaTarget ? GfxBlend::One : GfxBlend::InvSrcAlpha);
      break;
    case 1:
      CheckDx(dev->SetRenderState(GfxRS::AlphaBlendEnable, 0), __LINE__);
      break;
    case 2:
      blend(GfxBlend::SrcAlpha, GfxBlend::One);
      break;
    case 3:
      // Mode 3 scales the destination by one minus the source colour, darkening it; on a kind-4
      // target it adds plainly under new_subtractive and blends by alpha otherwise.
      if (alphaTarget)
        d.newSubtractive ? blend(GfxBlend::One, GfxBlend::One) : blend(GfxBlend::SrcAlpha, GfxBlend::InvSrcAlpha);
      else
        blend(GfxBlend::Zero, GfxBlend::InvSrcColor);
      break;
    case 4:
      // Mode 4 multiplies the destination by the source colour; unknown modes change no blend
      // state but still reapply the stages.
      blend(GfxBlend::Zero, GfxBlend::SrcColor);
      break;
    default:
      break;
  }
  ApplyTextureStages();
}

void TDxDisplayHandler::ApplyTextureStages() {
  TPlatformData& d = *data_;
  GfxDevice* dev = GetDevice();
  if (!dev) return;
  const int32_t mode = d.blendMode;
  auto tss = [&](GfxTSS s, uint32_t v) { CheckDx(dev->SetTextureStageState(0, s, v), __LINE__); };
  // A white, opaque texture factor makes selecting TFactor mean full intensity and alpha 255.
  CheckDx(dev->SetRenderState(GfxRS::TextureFactor, 0xFFFFFFFF), __LINE__);
  const bool alphaTarget = d.renderTarget.surface && d.renderTargetKind == 4;
  // On a kind-4 target the colour written is white under new-subtractive mode 3, otherwise the
  // texture's or the diffuse alpha replicated into every channel, and the alpha written is always
  // the factor's 255, so EndRenderTarget can read the grey back.
  if (alphaTarget) {
    if (mode == 3 && d.newSubtractive) {
      tss(GfxTSS::ColorArg1, GfxTA::TFactor);
    } else if (d.rendererTextureBound) {
      tss(GfxTSS::ColorArg1, GfxTA::Texture | GfxTA::AlphaReplicate);
      if (d.newRenderBlend) {
        tss(GfxTSS::ColorArg2, GfxTA::Diffuse | GfxTA::AlphaReplicate);
        tss(GfxTSS::ColorOp, GfxTOP::Modulate);
      }
    } else {
      tss(GfxTSS::ColorArg1, GfxTA::Diffuse | GfxTA::AlphaReplicate);
      if (d.newRenderBlend) tss(GfxTSS::ColorOp, GfxTOP::SelectArg1);
    }
    // Without new_render_blend the colour is the first argument alone.
    if (!d.newRenderBlend) tss(GfxTSS::ColorOp, GfxTOP::SelectArg1);
    tss(GfxTSS::AlphaArg1, GfxTA::TFactor);
    tss(GfxTSS::AlphaOp, GfxTOP::SelectArg1);
    return;
  }
  // On other targets colour is the texture times the second argument, which is the current colour
  // under new_render_blend and otherwise stays as the device holds it.
  tss(GfxTSS::ColorArg1, GfxTA::Texture);
  if (d.newRenderBlend) tss(GfxTSS::ColorArg2, GfxTA::Current);
  tss(GfxTSS::ColorOp, GfxTOP::Modulate);
  // Opaque modes take alpha from the factor; the rest modulate the texture's alpha.
  if (mode == 1 || (mode == 3 && d.newSubtractive)) {
    tss(GfxTSS::AlphaArg1, GfxTA::TFactor);
    tss(GfxTSS::AlphaOp, GfxTOP::SelectArg1);
  } else {
    tss(GfxTSS::AlphaArg1, GfxTA::Texture);
    tss(GfxTSS::AlphaOp, GfxTOP::Modulate);
  }
}

void TDxDisplayHandler::SetTexture(const GfxSurfacePtr& surface) {
  // The flag is kept even when the device is not valid, so the stage setup chosen later still
  // knows a texture is bound.
  data_->rendererTextureBound = surface != nullptr;
  if (!IsDeviceValid()) return;
  CheckDx(GetDevice()->SetTexture(0, surface), __LINE__);
  ApplyTextureStages();
}

// Transforms, lights, material.

void TDxDisplayHandler::SetWorldTransform(const TXform4x4& m) {
  if (GfxDevice* dev = GetDevice()) dev->SetTransform(GfxTransform::World, ToGfx(m));
}

void TDxDisplayHandler::SetViewTransform(const TXform4x4& m) {
  if (GfxDevice* dev = GetDevice()) CheckDx(dev->SetTransform(GfxTransform::View, ToGfx(m)), __LINE__);
}

// False without a device or when the device call fails; m is then left untouched.
bool TDxDisplayHandler::GetViewTransform(TXform4x4& m) {
  GfxDevice* dev = GetDevice();
  if (!dev) return false;
  GfxMatrix g;
  const GfxResult r = dev->GetTransform(GfxTransform::View, g);
  if (GfxFailed(r)) {
    CheckDx(r, __LINE__);
    return false;
  }
  m = FromGfx(g);
  return true;
}

void TDxDisplayHandler::SetProjection(const TXform4x4& m) {
  TPlatformData& d = *data_;
  // The matrix is kept even without a device, and the dirty flag is set.
  d.projection = m;
  d.projectionDirty = true;
  if (GfxDevice* dev = GetDevice()) CheckDx(dev->SetTransform(GfxTransform::Projection, ToGfx(m)), __LINE__);
}

void TDxDisplayHandler::SetPerspective(float nearZ, float farZ, float fovY, float aspect) {
  TPlatformData& d = *data_;
  d.nearZ = nearZ;
  d.farZ = farZ;
  const TPixelRect r = IntersectRects(IntersectRects(d.viewport, d.displayRect), d.clipRect);
  const TPixelRect& vp = d.viewport;
  // The visible part r is viewport, display and clip intersected; an empty one, or an empty
  // viewport, leaves the projection unchanged, though nearZ and farZ are already stored.
  if (r.Width() <= 0 || r.Height() <= 0 || vp.Width() <= 0 || vp.Height() <= 0) return;
  // An aspect of 0 takes height over width of the visible part, e.g. 600 / 800 = 0.75.
  if (aspect == 0) aspect = static_cast<float>(r.Height()) / static_cast<float>(r.Width());
  if (r.Height() != vp.Height())
    fovY = 2 * std::atan(std::tan(fovY / 2) * r.Height() / static_cast<float>(vp.Height()));
  const float vpW = static_cast<float>(vp.Width()), vpH = static_cast<float>(vp.Height());
  // The shift sums the edge offsets relative to the viewport size: a viewport 800 wide cut to its
  // left 400 pixels gives (400 - 800) / 800 + 0 = -0.5.
  const TVec2 shift((r.right - vp.right) / vpW + (r.left - vp.left) / vpW,
                    (r.bottom - vp.bottom) / vpH + (r.top - vp.top) / vpH);
  TXform4x4 m;
  m.SetPerspective(nearZ, farZ, fovY, aspect, shift);
  SetProjection(m);
}

void TDxDisplayHandler::SetAmbientLight(const TRgbaColor& colour) {
  if (GfxDevice* dev = GetDevice()) CheckDx(dev->SetRenderState(GfxRS::Ambient, PackArgb(colour)), __LINE__);
}

void TDxDisplayHandler::SetMaterial(const GfxMaterial& material) {
  if (GfxDevice* dev = GetDevice()) CheckDx(dev->SetMaterial(material), __LINE__);
}

void TDxDisplayHandler::SetLight(int32_t index, const TLightDesc* light) {
  GfxDevice* dev = GetDevice();
  if (!dev) return;
  // A null light turns the slot off.
  if (!light) {
    CheckDx(dev->LightEnable(index, false), __LINE__);
    return;
  }
  GfxResult r = dev->LightEnable(index, true);
  if (GfxFailed(r)) {
    CheckDx(r, __LINE__);
    return;
  }
  GfxLight l;
  // Kinds 0, 1 and 2 are directional, point and spot; any other kind passes type 0.
  l.type = light->kind == 0 ? GfxLightType::Directional
           : light->kind == 1 ? GfxLightType::Point
           : light->kind == 2 ? GfxLightType::Spot
                              : 0;
  auto colour = [](const TRgbaColor& c) { return GfxColorValue{c.r, c.g, c.b, c.a}; };
  l.diffuse = colour(light->diffuse);
  l.specular = colour(light->specular);
  l.ambient = colour(light->ambient);
  l.position[0] = light->position.x;
  l.position[1] = light->position.y;
  l.position[2] = light->position.z;
  l.direction[0] = light->direction.x;
  l.direction[1] = light->direction.y;
  l.direction[2] = light->direction.z;
  l.range = light->range;
  l.falloff = 1.0f;
  l.attenuation0 = light->attenuation0;
  l.attenuation1 = light->attenuation1;
  l.attenuation2 = light->attenuation2;
  l.theta = light->innerCone;
  l.phi = light->outerCone;
  r = dev->SetLight(index, l);
  if (GfxFailed(r)) {
    CheckDx(r, __LINE__);
    // A light the device refused is switched off again, so no half-set light stays on.
    dev->LightEnable(index, false);
  }
}

// Viewports and clip.

void TDxDisplayHandler::GetViewportRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  left = data_->viewport.left;
  top = data_->viewport.top;
  right = data_->viewport.right;
  bottom = data_->viewport.bottom;
}

void TDxDisplayHandler::ApplyViewport() {
  TPlatformData& d = *data_;
  GfxDevice* dev = GetDevice();
  if (!dev) return;
  // Clipping is done by shrinking the device viewport to the viewport intersected with the clip
  // rect, clamped into the display: on 800 x 600, (-10, -10, 900, 700) becomes x 0, y 0, 800 x
  // 600, and an empty rectangle gives zero width or height.
  const TPixelRect r = IntersectRects(d.viewport, d.clipRect);
  const int32_t w = d.displayRect.Width(), h = d.displayRect.Height();
  int32_t x = std::max(r.left, 0), y = std::max(r.top, 0);
  int32_t right = std::max(r.right, x), bottom = std::max(r.bottom, y);
  x = std::min(x, w - 1);
  y = std::min(y, h - 1);
  right = std::min(right, w);
  bottom = std::min(bottom, h);
  x = std::max(x, 0);
  y = std::max(y, 0);
  GfxViewport vp{x, y, std::max(right - x, 0), std::max(bottom - y, 0), 0.0f, 1.0f};
  // The result is kept for callers that need to know whether the rectangle was accepted.
  lastViewportResult_ = dev->SetViewport(vp);
}

void TDxDisplayHandler::SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TPlatformData& d = *data_;
  const TPixelRect previous = d.viewport;
  d.viewport = TPixelRect(left, top, right, bottom);
  ApplyViewport();
  if (GfxFailed(lastViewportResult_)) {
    LogPrintf("Bad viewport: %d, %d, %d, %d", left, top, right, bottom);
    // Only the stored rectangle is restored; the projection is marked dirty either way.
    d.viewport = previous;
  }
  d.projectionDirty = true;
}

void TDxDisplayHandler::PushViewport(const TPixelRect& rect) {
  // push_front here and front in PopViewport make a last-in, first-out stack; the current viewport
  // is saved even when SetViewport then rejects the new one, so pushes and pops stay paired.
  data_->viewportStack.push_front(data_->viewport);
  SetViewport(rect.left, rect.top, rect.right, rect.bottom);
}

void TDxDisplayHandler::PopViewport() {
  TPlatformData& d = *data_;
  // A pop on an empty stack is logged and ignored.
  if (d.viewportStack.empty()) {
    LogPrintf("ERROR: PopViewport called without a matching PushViewport");
    return;
  }
  d.viewport = d.viewportStack.front();
  d.viewportStack.pop_front();
  ApplyViewport();
  d.projectionDirty = true;
}

void TDxDisplayHandler::SetClipRect(const TPixelRect& rect) {
  data_->clipRect = rect;
  data_->projectionDirty = true;
  ApplyViewport();
}

bool TDxDisplayHandler::SetRenderTargetSurface(const GfxSurfacePtr& oldSurface, const GfxSurfacePtr& newSurface) {
  TPlatformData& d = *data_;
  GfxDevice* dev = GetDevice();
  // The same surface, no device or a null new surface change nothing and count as success.
  if (oldSurface == newSurface || !dev || !newSurface) return true;
  const TPixelRect previous = d.displayRect;
  GfxResult r = dev->SetRenderTarget(newSurface);
  if (!GfxFailed(r)) {
    // On success the display rect and viewport take the new surface's size.
    d.displayRect = TPixelRect(0, 0, newSurface->Desc().width, newSurface->Desc().height);
    d.viewport = d.displayRect;
    ApplyViewport();
    r = lastViewportResult_;
  }
  if (!GfxFailed(r)) return true;
  d.displayRect = previous;
  LogPrintf("Bad viewport in switching render target!");
  ApplyViewport();
  // Only a not-available error with a 16-bit surface flags the context and breaks the handler;
  // other depths are logged once per process, since the flag is static.
  if (r == GfxErr::CurrentlyNotAvail) {
    if (GfxFormatInfo(newSurface->Desc().format).bits == 16) {
      LogPrintf("Failed to SetRenderTarget with bit depth 16");
      d.context->renderTargetFailure = true;
      MarkBroken();
    } else {
      static bool logged = false;
      if (!logged) {
        logged = true;
        LogPrintf("Failed to SetRenderTarget with alpha bit depth %d", GfxFormatInfo(newSurface->Desc().format).bits);
      }
    }
  }
  // Every path returns true; failure shows only in the state and the log.
  return true;
}

// Draws.

bool TDxDisplayHandler::PrepareVertexFormat(int32_t format, uint32_t& fvf) {
  TPlatformData& d = *data_;
  GfxDevice* dev = GetDevice();
  // Callers have checked the device. Formats 1 to 3 are drawn unlit, every other format lit;
  // format 3 is pre-transformed and skips the projection.
  CheckDx(dev->SetRenderState(GfxRS::Lighting, format >= 1 && format <= 3 ? 0 : 1), __LINE__);
  fvf = format == 1 || format == 2 ? GfxFvf::LVertex : format == 3 ? GfxFvf::TLVertex : GfxFvf::Vertex;
  if (format == 3) return true;
  // In a 2-D block the dirty projection becomes an orthographic one over the visible part, top and
  // bottom swapped so y grows downward and shifted by the pixel offset: 640 x 480 with offset -0.5
  // spans 0.5 to 640.5 and 480.5 to 0.5.
  if (d.projectionDirty && d.in2d) {
    // dx and dy are how far the clip rect starts inside the viewport: viewport left 100 and clip
    // left 150 give dx 50, so viewport x 50 lands at the device viewport's left edge, which
    // ApplyViewport put at the clip's left.
    const int32_t dx = std::max(d.clipRect.left - d.viewport.left, 0);
    const int32_t dy = std::max(d.clipRect.top - d.viewport.top, 0);
    const TPixelRect r = IntersectRects(IntersectRects(d.viewport, d.displayRect), d.clipRect);
    const float W = static_cast<float>(std::max(r.Width(), 1)), H = static_cast<float>(std::max(r.Height(), 1));
    const float off = d.pixelOffset;
    TXform4x4 m = OrthoOffCenterLH(dx - off, dx + W - off, dy + H - off, dy - off, d.nearZ, d.farZ);
    // Depth passes through unchanged instead of being scaled between nearZ and farZ.
    m.At(2, 2) = 1;
    m.At(2, 3) = 0;
    m.At(3, 2) = 0;
    m.At(3, 3) = 1;
    SetProjection(m);
  }
  return true;
}

void TDxDisplayHandler::DrawVertices(int32_t primitiveType, const TVertexSet& set) {
  TPlatformData& d = *data_;
  GfxDevice* dev = GetDevice();
  if (d.broken || !dev) return;
  // With this setting plain draws go through the indexed path with an identity index table; counts
  // above 0xFFFF are cut.
  if (GetDisplayHost().GetSettingFlag("brokenindexedverts")) {
    const uint32_t n = std::min<uint32_t>(set.GetCount(), 0xFFFF);
    if (d.identityIndices.size() < n) {
      size_t len = d.identityIndices.empty() ? 1 : d.identityIndices.size();
      while (len < n) len = std::min<size_t>(len * 2, 0xFFFF);
      d.identityIndices.resize(len);
      for (size_t i = 0; i < len; ++i) d.identityIndices[i] = static_cast<uint16_t>(i);
    }
    DrawIndexedVertices(primitiveType, set, d.identityIndices.data(), n);
    return;
  }
  uint32_t fvf = 0;
  PrepareVertexFormat(set.GetFormat(), fvf);
  const GfxResult r = dev->DrawPrimitive(primitiveType, fvf, set.GetVertices(), set.GetCount(), 0);
  // Running out of video memory goes to OutOfVideoMemory; other failures are logged and mark the
  // handler broken, and draws return early while d.broken is set.
  if (r == GfxErr::OutOfVideoMemory) {
    LogPrintf("DrawVertices out of video memory");
    OutOfVideoMemory();
  } else if (GfxFailed(r)) {
    LogDxError(r, "dxdisplayhandler", __LINE__);
    MarkBroken();
  }
}

void TDxDisplayHandler::DrawIndexedVertices(int32_t primitiveType, const TVertexSet& set,
                                            const uint16_t* indices, uint32_t count) {
  TPlatformData& d = *data_;
  GfxDevice* dev = GetDevice();
  if (d.broken || !dev) return;
  uint32_t fvf = 0;
  PrepareVertexFormat(set.GetFormat(), fvf);
  const auto* vertices = static_cast<const uint8_t*>(set.GetVertices());
  GfxResult r;
  if (deIndex_) {
    // Expands the draw into a plain vertex list in scratch_, taking every vertex as 32 bytes; one
    // index past the set stops the whole draw.
    scratch_.resize(static_cast<size_t>(count) * 32);
    for (uint32_t i = 0; i < count; ++i) {
      // An index past the set would read outside the caller's array.
      if (indices[i] >= set.GetCount()) {
        LogPrintf("ERROR: DrawIndexedVertices index %u out of range", indices[i]);
        return;
      }
      std::memcpy(&scratch_[static_cast<size_t>(i) * 32], vertices + static_cast<size_t>(indices[i]) * 32, 32);
    }
    r = dev->DrawPrimitive(primitiveType, fvf, scratch_.data(), count, 0);
  } else {
    // Otherwise the device does the indexing, with no range check here.
    r = dev->DrawIndexedPrimitive(primitiveType, fvf, vertices, set.GetCount(), indices, count, 0);
  }
  if (GfxFailed(r)) CheckDx(r, __LINE__);
}

void TDxDisplayHandler::FillRectangle(TPixelRect rect, const TRgbaColor& colour, const TTextureSurfaceInfo& target) {
  TPlatformData& d = *data_;
  GfxDevice* dev = GetDevice();
  if (!dev) return;
  TRenderer* renderer = PeekRenderer();
  // Without a target surface while the renderer is drawing, the fill is drawn as a quad through
  // the normal pipeline: a 3-D block is ended and a 2-D block opened if needed, and both are
  // restored afterwards.
  if (!target.surface && renderer && renderer->IsDrawing()) {
    const bool was3d = renderer->IsIn3d();
    if (was3d) renderer->End3d();
    const bool opened2d = !renderer->IsIn2d() && renderer->Begin2d();
    const bool alphaTarget = d.renderTarget.surface && d.renderTargetKind == 4;
    TLVertex quad[4];
    TVec2 corners[4] = {{static_cast<float>(rect.left), static_cast<float>(rect.top)},
                        {static_cast<float>(rect.right), static_cast<float>(rect.top)},
                        {static_cast<float>(rect.right), static_cast<float>(rect.bottom)},
                        {static_cast<float>(rect.left), static_cast<float>(rect.bottom)}};
    const float uv[4] = {0, 0, 1, 1};
    // The rectangle arrives in display coordinates, so the viewport origin is taken off to get the
    // viewport-relative vertices the 2-D projection expects; the quad's alpha argument is the
    // colour's alpha only on a kind-4 target.
    BuildSpriteQuad(TVec2(static_cast<float>(-d.viewport.left), static_cast<float>(-d.viewport.top)), quad,
                    corners, uv, TXform3x3(), alphaTarget ? colour.a : 1.0f, colour);
    const std::shared_ptr<TTexture> previous = renderer->GetRenderTexture();
    // The renderer's texture is set aside and put back, so the quad is untextured; the blend mode
    // is left at 0.
    renderer->SetRenderTexture(nullptr);
    SetBlendMode(0);
    TVertexSet set;
    set.InitFormat2(reinterpret_cast<float*>(quad), 4);
    DrawVertices(6, set);
    renderer->SetRenderTexture(previous);
    if (opened2d) renderer->End2d();
    if (was3d) renderer->Begin3d();
    return;
  }
  // Otherwise the device fills directly: a target is bounded by its own size, the back buffer by
  // the renderer's clip rect and the display, and a default clip rect means the whole display.
  GfxSurface* dst = target.surface ? target.surface.get() : dev->BackBuffer().get();
  if (!dst) return;
  TPixelRect bounds = target.surface ? TPixelRect(0, 0, dst->Desc().width, dst->Desc().height)
                                     : IntersectRects(renderer ? renderer->GetClipRect() : d.clipRect, d.displayRect);
  if (!target.surface && renderer && renderer->GetClipRect() == TPixelRect()) bounds = d.displayRect;
  const TPixelRect r = IntersectRects(rect, bounds);
  // Empty intersections fill nothing.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const GfxRect gr{r.left, r.top, r.right, r.bottom};
  const uint32_t value = GfxPackColor(dst->Desc().format, colour.r, colour.g, colour.b, colour.a);
  CheckDx(dev->ColorFill(dst, &gr, value), __LINE__);
}

// Render targets.

bool TDxDisplayHandler::BeginRenderTarget(const TTextureSurfaceInfo& texture, int32_t kind) {
  TPlatformData& d = *data_;
  GfxDevice* dev = GetDevice();
  if (!dev || d.broken) return false;
  // A null surface marks the handler broken.
  if (!texture.surface) {
    MarkBroken();
    return false;
  }
  d.renderTargetKind = kind;
  d.renderTarget = texture;
  // Waits for a pending flip, up to 1000 sleeps of 1.
  for (int i = 0; i < 1000 && dev->GetFlipStatus() == GfxErr::WasStillDrawing; ++i) GetDisplayHost().Sleep(1);
  const int32_t tw = texture.surface->Desc().width, th = texture.surface->Desc().height;
  // Drawing goes to the back buffer with the viewport pushed to the texture's size;
  // EndRenderTarget copies the result into the texture.
  PushViewport(TPixelRect(0, 0, tw, th));
  d.savedTargetRect = TPixelRect(0, 0, tw, th);
  GetDisplayHost().InvalidateWindows();
  GfxSurface* back = dev->BackBuffer().get();
  // The part copied is the texture limited to the display: a 1024 x 512 texture on an 800 x 600
  // display gives 800 x 512.
  const int32_t cw = std::min(tw, d.displayRect.right), ch = std::min(th, d.displayRect.bottom);
  // Undoes the target and the viewport pushed above.
  auto fail = [&] {
    d.renderTarget = {};
    PopViewport();
    return false;
  };
  // Kinds 2 and 3 start from the texture's current contents, kind 4 from a fill of 0, other kinds
  // from what the back buffer holds.
  if ((kind == 2 || kind == 3) && cw > 0 && ch > 0) {
    const GfxRect rc{0, 0, cw, ch};
    const GfxResult r = dev->Blt(back, &rc, texture.surface.get(), &rc);
    if (GfxFailed(r)) {
      CheckDx(r, __LINE__);
      LogPrintf("BeginRenderTarget failed because of the above DX error.");
      return fail();
    }
  } else if (kind == 4 && cw > 0 && ch > 0) {
    const GfxRect rc{0, 0, cw, ch};
    CheckDx(dev->ColorFill(back, &rc, 0), __LINE__);
  }
  if (!BeginDraw()) return fail();
  return true;
}

void TDxDisplayHandler::EndRenderTarget() {
  TPlatformData& d = *data_;
  // Without an active target nothing happens.
  if (!d.renderTarget.surface) return;
  GfxDevice* dev = GetDevice();
  EndDraw(false);
  PopViewport();
  const int32_t right = std::min(d.savedTargetRect.right, d.displayRect.right);
  const int32_t bottom = std::min(d.savedTargetRect.bottom, d.displayRect.bottom);
  d.savedTargetRect = d.displayRect;
  const TTextureSurfaceInfo target = d.renderTarget;
  const int32_t kind = d.renderTargetKind;
  // The target is cleared before the copy, so later blend and stage setups no longer treat it as
  // an alpha target.
  d.renderTarget = {};
  if (!dev || right <= 0 || bottom <= 0) return;
  GfxSurface* back = dev->BackBuffer().get();
  GfxSurface* tex = target.surface.get();
  const GfxRect rc{0, 0, right, bottom};
  const GfxFormat bf = back->Desc().format, tf = tex->Desc().format;
  const int bbpp = GfxBytesPerPixel(bf), tbpp = GfxBytesPerPixel(tf);
  // Kinds 0 to 3 copy the back buffer into the texture; kind 1 keeps whatever alpha the copy
  // brings, the others make an alpha format opaque. The hand copy is tried first, then a device
  // copy with the hand copy as fallback, then the opaque pass.
  if (kind >= 0 && kind <= 3) {
    // A texture that is made opaque comes to memory anyway; copying the
    // frame there too spares the device a copy of its own (a software
    // rasteriser compiles a shader for its first one).
    const bool makeOpaque = kind != 1 && GfxFormatInfo(tf).alpha;
    if (makeOpaque && CopyByHand(*back, *tex, rc, true)) return;
    if (GfxFailed(dev->Blt(tex, &rc, back, &rc))) CopyByHand(*back, *tex, rc, false);
    if (makeOpaque) {
      GfxLockedRect tl;
      if (!GfxFailed(tex->Lock(nullptr, 0, tl))) {
        MakeOpaque(tl, tex->Desc().width, tex->Desc().height, tbpp, GfxFormatInfo(tf).alpha);
        tex->Unlock();
      }
    }
  } else if (kind == 4) {
    GfxLockedRect bl, tl;
    if (!GfxFailed(back->Lock(&rc, GfxLock::ReadOnly, bl))) {
      if (!GfxFailed(tex->Lock(&rc, 0, tl))) {
        const AlphaWriter withAlpha(tf);
        const bool back32 = GfxFormatInfo(bf).bits == 32;
        for (int32_t y = 0; y < bottom; ++y)
          for (int32_t x = 0; x < right; ++x) {
            const uint32_t b = ReadNative(bl.bits + y * bl.pitch + x * bbpp, bbpp);
            // Kind 4 writes a grey into the texture's alpha bits alone: the low byte of a 32-bit
            // back-buffer pixel, or bits 16 to 23 of the unpacked colour otherwise. With the
            // kind-4 stage setup that grey is the alpha that was drawn.
            const uint32_t grey = back32 ? (b & 0xFF) : (GfxUnpackColor(bf, b) >> 16) & 0xFF;
            uint8_t* p = tl.bits + y * tl.pitch + x * tbpp;
            WriteNative(p, tbpp, withAlpha(ReadNative(p, tbpp), grey));
          }
        tex->Unlock();
      }
      back->Unlock();
    }
  }
}

// Options.

void TDxDisplayHandler::SetOption(const std::string& key, const std::string& value) {
  TPlatformData& d = *data_;
  // Any value that parses above 0 is on; "0", "" and non-numbers are off.
  const bool on = std::strtol(value.c_str(), nullptr, 10) > 0;
  if (key == "antialias") {
    d.antialias = on;
    // The flag is kept without a device; the device gets 2 or 0.
    if (GfxDevice* dev = GetDevice()) CheckDx(dev->SetRenderState(GfxRS::Antialias, on ? 2 : 0), __LINE__);
  } else if (key == "hint_antialias") {
    d.hintAntialias = on;
  } else if (key == "new_subtractive") {
    d.newSubtractive = on;
  } else if (key == "new_render_blend") {
    d.newRenderBlend = on;
  }
}

std::string TDxDisplayHandler::GetOption(const std::string& key) const {
  const TPlatformData& d = *data_;
  // new_render_blend cannot be read back, unknown keys give "", and 16bitmode is derived and
  // read-only.
  if (key == "antialias") return d.antialias ? "1" : "0";
  if (key == "hint_antialias") return d.hintAntialias ? "1" : "0";
  if (key == "new_subtractive") return d.newSubtractive ? "1" : "0";
  if (key == "16bitmode")
    return d.lowMemoryVideo || d.displayBitDepth == 15 || d.displayBitDepth == 16 ? "1" : "0";
  return "";
}

// The start-up calibration of the 2-D pixel offset: a 16 x 16 picture with
// black corners is drawn at ten offsets; the first that lands texel on pixel wins.
void TDxDisplayHandler::TestRenderTarget() {
  TPlatformData& d = *data_;
  if (d.renderTargetTestDone) return;
  // Marked done first and unmarked on each early failure, so a later call can try again.
  d.renderTargetTestDone = true;
  GfxDevice* dev = GetDevice();
  if (!dev) {
    d.renderTargetTestDone = false;
    return;
  }
  GfxSurfaceDesc sd;
  sd.width = sd.height = 16;
  sd.format = GfxFormat::X8R8G8B8;
  sd.caps = GfxCaps::Texture | GfxCaps::RenderTarget;
  GfxSurfacePtr small, large;
  if (GfxFailed(dev->CreateSurface(sd, small))) {
    d.renderTargetTestDone = false;
    return;
  }
  // The small picture is filled white, then the colour bits of pixels (0, 0) and (15, 15) are
  // cleared, leaving those corners black.
  dev->ColorFill(small.get(), nullptr, GfxPackColor(sd.format, 1, 1, 1, 1));
  GfxLockedRect lr;
  if (!GfxFailed(small->Lock(nullptr, 0, lr))) {
    for (int p : {0, 15}) {
      uint32_t* px = reinterpret_cast<uint32_t*>(lr.bits + p * lr.pitch) + p;
      *px &= 0xFF000000u;
    }
    small->Unlock();
  }
  GfxSurfaceDesc ld = sd;
  ld.width = 1024;
  ld.height = 512;
  ld.format = GfxFormat::A8R8G8B8;
  if (GfxFailed(dev->CreateSurface(ld, large))) {
    d.renderTargetTestDone = false;
    return;
  }
  const GfxRect redRect{0, 0, 512, 512};
  // The large target is 1024 x 512 with its left 512 x 512 red; copy i is drawn at x = 16 i with
  // offset i times 0.1 minus 0.5, so i = 5 tries 0.0.
  dev->ColorFill(large.get(), &redRect, GfxPackColor(ld.format, 1, 0, 0, 1));
  TTextureSurfaceInfo target{large, 1024, 512, 0, true};
  if (!BeginRenderTarget(target, 0)) {
    d.renderTargetTestDone = false;
    return;
  }
  // The handler's own 2-D block is used, so the renderer's flags never change; point filtering
  // keeps each texel whole.
  Begin2d();
  SetTextureFilter(0);
  for (int i = 0; i < 10; ++i) {
    d.pixelOffset = i * 0.1f - 0.5f;
    d.projectionDirty = true;
    TLVertex quad[4];
    TVec2 corners[4] = {{16.0f * i, 0}, {16.0f * i + 16, 0}, {16.0f * i + 16, 16}, {16.0f * i, 16}};
    const float uv[4] = {0, 0, 1, 1};
    BuildSpriteQuad(TVec2(0, 0), quad, corners, uv, TXform3x3(), 1.0f, TRgbaColor(1, 1, 1, 1));
    SetTexture(small);
    TVertexSet set;
    set.InitFormat2(reinterpret_cast<float*>(quad), 4);
    DrawVertices(6, set);
  }
  SetTextureFilter(1);
  End2d();
  EndRenderTarget();
  // The default -0.5 stays when no copy has both corners black or the target cannot be locked.
  d.pixelOffset = -0.5f;
  if (!GfxFailed(large->Lock(nullptr, GfxLock::ReadOnly, lr))) {
    for (int i = 0; i < 10; ++i) {
      const uint32_t* a = reinterpret_cast<const uint32_t*>(lr.bits) + 16 * i;
      // b is pixel (15, 15) of copy i, at row 15 and column 16 i + 15.
      const uint32_t* b = reinterpret_cast<const uint32_t*>(lr.bits + 15 * lr.pitch) + 16 * i + 15;
      if ((*a & 0xFFFFFF) == 0 && (*b & 0xFFFFFF) == 0) {
        d.pixelOffset = i * 0.1f - 0.5f;
        break;
      }
    }
    large->Unlock();
  }
  if (TRenderer* renderer = PeekRenderer()) {
    // When the renderer is not drawing, a direct fill is bounded by the clip rect, so pushing the
    // display makes the black clear after the test cover the whole display.
    renderer->PushClipRect(d.displayRect);
    FillRectangle(d.displayRect, TRgbaColor(0, 0, 0, 1), {});
    renderer->PopClipRect();
  } else {
    FillRectangle(d.displayRect, TRgbaColor(0, 0, 0, 1), {});
  }
}
