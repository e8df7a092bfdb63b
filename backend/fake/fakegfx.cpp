/*
 * Implements an in-memory drawing backend for tests. FakeGfxDisplay::CreateDevice hands out a
 * FakeGfxDevice and remembers it in its device pointer, which the device clears when it is
 * destroyed. Most device calls first go through Hook, which logs the call name and may return an
 * injected result before the call does anything else. Surfaces keep their pixels in one byte
 * vector that Lock, Blt and ColorFill address with the same layout, rows of width times bytes per
 * pixel. Draw calls draw nothing: they append a Draw holding a copy of the device state at that
 * moment.
 */
#include "backend/fake/fakegfx.h"

#include <algorithm>
#include <cstring>

namespace {

// The 16 values put ones at positions 0, 5, 10 and 15, the diagonal of a 4x4 matrix, and zeros
// elsewhere.
GfxMatrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Right and bottom may equal the surface size but not exceed it, and the rect must not be Empty;
// on a 64x32 surface {0,0,64,32} passes and {0,0,65,32} fails.
bool Inside(const GfxRect& r, const GfxSurfaceDesc& d) {
  return r.left >= 0 && r.top >= 0 && r.right <= d.width && r.bottom <= d.height && !r.Empty();
}

}  // namespace

FakeGfxSurface::FakeGfxSurface(const GfxSurfaceDesc& desc) : desc_(desc) {
  // The size is computed in size_t and the buffer starts zero-filled, so a new surface reads as
  // all zero bytes.
  bytes.assign(static_cast<size_t>(desc.width) * desc.height * GfxBytesPerPixel(desc.format), 0);
}

// Checks run in a fixed order: a lost surface wins over an injected lockResult, which wins over a
// lock already open, so a test can stage each failure on its own.
GfxResult FakeGfxSurface::Lock(const GfxRect* rect, uint32_t flags, GfxLockedRect& out) {
  if (lost) return GfxErr::SurfaceLost;
  if (GfxFailed(lockResult)) return lockResult;
  if (locked_) return GfxErr::Locked;
  GfxRect r{0, 0, desc_.width, desc_.height};
  if (rect) {
    if (!Inside(*rect, desc_)) return GfxErr::InvalidArg;
    r = *rect;
  }
  const int bpp = GfxBytesPerPixel(desc_.format);
  // The pitch is always a full row, even for a sub-rect, so the caller steps rows by the whole
  // surface width; with 2 bytes per pixel, width 100 and rect top 5, left 10, pitch is 200 and
  // bits starts 5*200+10*2 = 1020 bytes in.
  out.pitch = desc_.width * bpp;
  out.bits = bytes.data() + static_cast<size_t>(r.top) * out.pitch + static_cast<size_t>(r.left) * bpp;
  // A second Lock before Unlock answers Locked, and Unlock without a lock answers NotLocked.
  locked_ = true;
  return GfxErr::Ok;
}

GfxResult FakeGfxSurface::Unlock() {
  if (!locked_) return GfxErr::NotLocked;
  locked_ = false;
  return GfxErr::Ok;
}

// Always succeeds and counts itself in restores; it does not touch the pixels.
GfxResult FakeGfxSurface::Restore() {
  ++restores;
  lost = false;
  return GfxErr::Ok;
}

// Only bytes-per-pixel bytes are copied into a zeroed word, so for a 2-byte format the upper part
// of the result stays zero; Set writes back the same number of bytes from value.
uint32_t FakeGfxSurface::Get(int x, int y) const {
  const int bpp = GfxBytesPerPixel(desc_.format);
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + (static_cast<size_t>(y) * desc_.width + x) * bpp, bpp);
  return v;
}

void FakeGfxSurface::Set(int x, int y, uint32_t value) {
  const int bpp = GfxBytesPerPixel(desc_.format);
  std::memcpy(bytes.data() + (static_cast<size_t>(y) * desc_.width + x) * bpp, &value, bpp);
}

FakeGfxDevice::FakeGfxDevice(FakeGfxDisplay* owner, const GfxCreateParams& params) : owner_(owner) {
  // Any bitsPerPixel other than 16 gives the 32-bit format.
  displayFormat = params.bitsPerPixel == 16 ? GfxFormat::R5G6B5 : GfxFormat::X8R8G8B8;
  caps.maxTextureWidth = caps.maxTextureHeight = 4096;
  caps.hardwareRasterization = caps.hardwareTransformAndLight = true;
  caps.colorGouraud = caps.specularGouraud = true;
  caps.renderDepths = (1 << 2) | (1 << 3) | (1 << 4);
  caps.totalVideoMemory = 256u << 20;
  caps.monitorFrequency = 60;
  caps.description = "Fake device";
  caps.driver = "fake";
  GfxSurfaceDesc bb;
  bb.width = params.width;
  bb.height = params.height;
  bb.format = displayFormat;
  bb.caps = GfxCaps::RenderTarget;
  // The back buffer starts as the render target too, so drawing targets it until SetRenderTarget
  // changes that.
  backBuffer_ = std::make_shared<FakeGfxSurface>(bb);
  renderTarget_ = backBuffer_;
  viewport_ = {0, 0, params.width, params.height, 0, 1};
  // Every transform starts as identity, so GetTransform before any SetTransform returns identity.
  for (auto& m : transforms_) m = Identity();
}

FakeGfxDevice::~FakeGfxDevice() {
  // Clears the display's pointer only when it still names this device, so destroying an older
  // device after a newer one was created leaves the newer one visible.
  if (owner_ && owner_->device == this) owner_->device = nullptr;
}

// Replaces any earlier injection for the same name, including its remaining count.
void FakeGfxDevice::Inject(const std::string& call, GfxResult r, int times) {
  injected_[call] = {r, times};
}

int FakeGfxDevice::CountCalls(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

// The name is logged before the injection lookup, so failed calls still show in calls; with
// Inject("Present", e, 2) the first two Present calls return e, the second erases the entry, and
// the third returns Ok.
GfxResult FakeGfxDevice::Hook(const std::string& call) {
  calls.push_back(call);
  auto it = injected_.find(call);
  if (it == injected_.end()) return GfxErr::Ok;
  const GfxResult r = it->second.first;
  // A count of zero or below is never decremented, so such an entry is never removed.
  if (it->second.second > 0 && --it->second.second == 0) injected_.erase(it);
  return r;
}

GfxResult FakeGfxDevice::CreateSurface(const GfxSurfaceDesc& desc, GfxSurfacePtr& out) {
  // Reset first so that every failure path leaves out empty.
  out.reset();
  if (GfxResult r = Hook("CreateSurface"); GfxFailed(r)) return r;
  // Limits come from the public caps, so a test can shrink maxTextureWidth to make large surfaces
  // fail.
  if (desc.width <= 0 || desc.height <= 0 || desc.width > caps.maxTextureWidth ||
      desc.height > caps.maxTextureHeight || desc.format == GfxFormat::Unknown)
    return GfxErr::InvalidArg;
  out = std::make_shared<FakeGfxSurface>(desc);
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::Blt(GfxSurface* dst, const GfxRect* dstRect, GfxSurface* src,
                             const GfxRect* srcRect) {
  if (GfxResult r = Hook("Blt"); GfxFailed(r)) return r;
  auto* d = dynamic_cast<FakeGfxSurface*>(dst);
  auto* s = dynamic_cast<FakeGfxSurface*>(src);
  if (!d || !s) return GfxErr::InvalidArg;
  if (d->lost || s->lost) return GfxErr::SurfaceLost;
  // A missing rect means the whole surface, for destination and source alike.
  const GfxRect dr = dstRect ? *dstRect : GfxRect{0, 0, d->Desc().width, d->Desc().height};
  const GfxRect sr = srcRect ? *srcRect : GfxRect{0, 0, s->Desc().width, s->Desc().height};
  if (!Inside(dr, d->Desc()) || !Inside(sr, s->Desc())) return GfxErr::InvalidArg;
  const FakeGfxSurface copy = *s;  // the source may be the destination
  const bool same = d->Desc().format == s->Desc().format;
  for (int y = 0; y < dr.Height(); ++y)
    for (int x = 0; x < dr.Width(); ++x) {
      // Nearest-pixel scaling by integer division: with a 4-wide source and an 8-wide destination,
      // x = 5 reads source column left + 5*4/8 = left + 2.
      const int sx = sr.left + x * sr.Width() / dr.Width();
      const int sy = sr.top + y * sr.Height() / dr.Height();
      uint32_t v = copy.Get(sx, sy);
      if (!same) {
        // When formats differ the pixel is unpacked from the source format and repacked in the
        // destination format; equal formats copy the raw value.
        v = GfxPackExpanded(d->Desc().format, GfxUnpackColor(s->Desc().format, v));
      }
      d->Set(dr.left + x, dr.top + y, v);
    }
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::ColorFill(GfxSurface* dst, const GfxRect* rect, uint32_t nativeValue) {
  if (GfxResult r = Hook("ColorFill"); GfxFailed(r)) return r;
  auto* d = dynamic_cast<FakeGfxSurface*>(dst);
  if (!d) return GfxErr::InvalidArg;
  if (d->lost) return GfxErr::SurfaceLost;
  const GfxRect r = rect ? *rect : GfxRect{0, 0, d->Desc().width, d->Desc().height};
  if (!Inside(r, d->Desc())) return GfxErr::InvalidArg;
  // Right and bottom are exclusive, and the value is written as raw bytes in the surface's format
  // without conversion.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) d->Set(x, y, nativeValue);
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::BeginScene() {
  if (GfxResult r = Hook("BeginScene"); GfxFailed(r)) return r;
  // A second BeginScene without EndScene is accepted.
  inScene_ = true;
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::EndScene() {
  if (GfxResult r = Hook("EndScene"); GfxFailed(r)) return r;
  // The injected result is checked first, so an injection overrides the missing-BeginScene check.
  if (!inScene_) return GfxErr::SceneEndFailed;
  inScene_ = false;
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::Clear(uint32_t flags, uint32_t argb, float z) {
  if (GfxResult r = Hook("Clear"); GfxFailed(r)) return r;
  // Only the flags are kept; the colour and depth values are not recorded.
  clears.push_back(flags);
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::SetRenderTarget(const GfxSurfacePtr& surface) {
  if (GfxResult r = Hook("SetRenderTarget"); GfxFailed(r)) return r;
  if (!surface) return GfxErr::InvalidArg;
  renderTarget_ = surface;
  // A new target resets the viewport to cover all of it, discarding any earlier SetViewport.
  viewport_ = {0, 0, surface->Desc().width, surface->Desc().height, 0, 1};
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::SetViewport(const GfxViewport& v) {
  if (GfxResult r = Hook("SetViewport"); GfxFailed(r)) return r;
  const GfxSurfaceDesc& d = renderTarget_->Desc();
  // The viewport must fit inside the current render target; zero width or height is accepted.
  if (v.x < 0 || v.y < 0 || v.width < 0 || v.height < 0 || v.x + v.width > d.width ||
      v.y + v.height > d.height)
    return GfxErr::InvalidViewport;
  viewport_ = v;
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::SetRenderState(GfxRS state, uint32_t value) {
  if (GfxResult r = Hook("SetRenderState"); GfxFailed(r)) return r;
  const int i = static_cast<int>(state);
  // Out-of-range states are refused here and read back as 0 by GetRenderState.
  if (i < 0 || i >= static_cast<int>(GfxRS::Count)) return GfxErr::InvalidArg;
  rs_[i] = value;
  return GfxErr::Ok;
}

uint32_t FakeGfxDevice::GetRenderState(GfxRS state) const {
  const int i = static_cast<int>(state);
  return i >= 0 && i < static_cast<int>(GfxRS::Count) ? rs_[i] : 0;
}

GfxResult FakeGfxDevice::SetTextureStageState(int32_t stage, GfxTSS state, uint32_t value) {
  if (GfxResult r = Hook("SetTextureStageState"); GfxFailed(r)) return r;
  const int i = static_cast<int>(state);
  // Only stage 0 exists in this device; any other stage is refused.
  if (stage != 0 || i < 0 || i >= static_cast<int>(GfxTSS::Count)) return GfxErr::InvalidArg;
  tss_[i] = value;
  return GfxErr::Ok;
}

uint32_t FakeGfxDevice::GetTextureStageState(int32_t stage, GfxTSS state) const {
  const int i = static_cast<int>(state);
  return stage == 0 && i >= 0 && i < static_cast<int>(GfxTSS::Count) ? tss_[i] : 0;
}

GfxResult FakeGfxDevice::SetTexture(int32_t stage, const GfxSurfacePtr& texture) {
  if (GfxResult r = Hook("SetTexture"); GfxFailed(r)) return r;
  if (stage != 0) return GfxErr::InvalidArg;
  texture_ = texture;
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::SetTransform(GfxTransform which, const GfxMatrix& m) {
  if (GfxResult r = Hook("SetTransform"); GfxFailed(r)) return r;
  transforms_[static_cast<int>(which)] = m;
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::GetTransform(GfxTransform which, GfxMatrix& m) {
  if (GfxResult r = Hook("GetTransform"); GfxFailed(r)) return r;
  m = transforms_[static_cast<int>(which)];
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::SetMaterial(const GfxMaterial& m) {
  if (GfxResult r = Hook("SetMaterial"); GfxFailed(r)) return r;
  material = m;
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::SetLight(int32_t index, const GfxLight& light) {
  if (GfxResult r = Hook("SetLight"); GfxFailed(r)) return r;
  // The range matches the eight entries of lights and lightOn.
  if (index < 0 || index >= 8) return GfxErr::InvalidArg;
  // Relies on the enum order: only types from Point through Directional are accepted.
  if (light.type < GfxLightType::Point || light.type > GfxLightType::Directional)
    return GfxErr::InvalidArg;
  lights[index] = light;
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::LightEnable(int32_t index, bool enable) {
  if (GfxResult r = Hook("LightEnable"); GfxFailed(r)) return r;
  if (index < 0 || index >= 8) return GfxErr::InvalidArg;
  lightOn[index] = enable;
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::DrawPrimitive(int32_t type, uint32_t fvf, const void* vertices,
                                       uint32_t count, uint32_t flags) {
  if (GfxResult r = Hook("DrawPrimitive"); GfxFailed(r)) return r;
  // No index pointer, so the recorded Draw has empty indices.
  Record(type, fvf, vertices, count, nullptr, 0);
  return GfxErr::Ok;
}

GfxResult FakeGfxDevice::DrawIndexedPrimitive(int32_t type, uint32_t fvf, const void* vertices,
                                              uint32_t vertexCount, const uint16_t* indices,
                                              uint32_t indexCount, uint32_t flags) {
  if (GfxResult r = Hook("DrawIndexedPrimitive"); GfxFailed(r)) return r;
  Record(type, fvf, vertices, vertexCount, indices, indexCount);
  return GfxErr::Ok;
}

// A draw with the states it was made under.
void FakeGfxDevice::Record(int32_t type, uint32_t fvf, const void* vertices, uint32_t vertexCount,
                           const uint16_t* indices, uint32_t indexCount) {
  Draw d;
  d.type = type;
  d.fvf = fvf;
  const auto* p = static_cast<const uint8_t*>(vertices);
  // Copies vertexCount times 32 bytes whatever the fvf says; null vertices leave the recorded
  // bytes empty.
  if (p) d.vertices.assign(p, p + static_cast<size_t>(vertexCount) * 32);
  if (indices) d.indices.assign(indices, indices + indexCount);
  // Holds a shared pointer, so the recorded draw keeps its texture alive after SetTexture changes
  // it.
  d.texture = texture_;
  d.viewport = viewport_;
  d.projection = transforms_[2];
  // The blend and stage values are copied now, so state set after the draw does not change what
  // the draw recorded.
  d.blendEnable = GetRenderState(GfxRS::AlphaBlendEnable);
  d.srcBlend = GetRenderState(GfxRS::SrcBlend);
  d.destBlend = GetRenderState(GfxRS::DestBlend);
  d.colorOp = tss_[static_cast<int>(GfxTSS::ColorOp)];
  d.colorArg1 = tss_[static_cast<int>(GfxTSS::ColorArg1)];
  d.colorArg2 = tss_[static_cast<int>(GfxTSS::ColorArg2)];
  d.alphaOp = tss_[static_cast<int>(GfxTSS::AlphaOp)];
  d.alphaArg1 = tss_[static_cast<int>(GfxTSS::AlphaArg1)];
  draws.push_back(std::move(d));
}

GfxResult FakeGfxDevice::Present() {
  if (GfxResult r = Hook("Present"); GfxFailed(r)) return r;
  // An injected failure returns above, so a failed Present neither runs onPresent nor counts.
  if (onPresent) onPresent();
  ++presents;
  return GfxErr::Ok;
}

// These return the Hook result as is: Ok unless a result was injected.
GfxResult FakeGfxDevice::GetFlipStatus() { return Hook("GetFlipStatus"); }
GfxResult FakeGfxDevice::TestCooperativeLevel() { return Hook("TestCooperativeLevel"); }
GfxResult FakeGfxDevice::SetCooperativeLevelExclusive() { return Hook("SetCooperativeLevelExclusive"); }
GfxResult FakeGfxDevice::WaitForVerticalBlank() { return Hook("WaitForVerticalBlank"); }
GfxResult FakeGfxDevice::FlipToDesktop() { return Hook("FlipToDesktop"); }

GfxResult FakeGfxDevice::RestoreAllSurfaces() {
  if (GfxResult r = Hook("RestoreAllSurfaces"); GfxFailed(r)) return r;
  // Only the back buffer is marked found again; surfaces from CreateSurface keep their lost flag
  // until their own Restore.
  if (auto* b = dynamic_cast<FakeGfxSurface*>(backBuffer_.get())) b->lost = false;
  return GfxErr::Ok;
}

GfxResult FakeGfxDisplay::CreateDevice(const GfxCreateParams& params, std::unique_ptr<GfxDevice>& out) {
  out.reset();
  // Parameters are logged before the scripted result, so failed attempts appear in creates too.
  creates.push_back(params);
  if (!createResults.empty()) {
    const GfxResult r = createResults.front();
    // The front entry is used up whether it is a failure or Ok.
    createResults.erase(createResults.begin());
    if (GfxFailed(r)) return r;
  }
  auto d = std::make_unique<FakeGfxDevice>(this, params);
  // configure runs before the device is stored and handed out, so its caps and injections apply
  // from the first call.
  if (configure) configure(*d);
  // Always points at the newest device; an older device still alive is no longer reachable from
  // here.
  device = d.get();
  out = std::move(d);
  return GfxErr::Ok;
}
