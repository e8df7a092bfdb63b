/*
 * Implements the drawing device on OpenGL through SDL, with GL entry points, the surface list and
 * a flush callback held in the shared state. Triangle lists and fans are gathered as raw 32-byte
 * vertices in pending_ and drawn by Flush. Nearly every other call runs Flush first, so batched
 * triangles land under the state, target and viewport they were queued with. Present either only
 * swaps, when the back buffer already lives in the window, or blits it letterboxed into the
 * window. It then fences each frame to bound how many frames are queued. Init must succeed before
 * other calls; the destructor releases the GL objects and marks the shared state as no longer
 * alive.
 */
#include "backend/gl/gldevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "backend/gl/gldisplay.h"

namespace glbackend {
namespace {

// Called by PresentFrame on every frame while it is set; null means no observer. It is atomic so
// that storing and loading it are each single atomic operations.
std::atomic<GlFrameObserver> gFrameObserver{nullptr};

}  // namespace

GlDevice::~GlDevice() {
  // The callback captures this, so it is cleared before anything else so that nothing holding the
  // shared state reaches Flush on a dead device. The pending batch is dropped, not drawn.
  shared_->flush = nullptr;
  pending_.clear();
  const GlFuncs& gl = shared_->gl;
  texture_.reset();
  renderTarget_.reset();
  backBuffer_.reset();
  // Surfaces still held elsewhere give up their GL objects now, while this device is still tearing
  // down the context state.
  for (GlSurface* s : shared_->surfaces) s->ReleaseGl();
  programs_.DeleteAll(gl);
  // All three vertex arrays are generated together in Init, so testing the first one is enough.
  if (vaos_[0]) gl.DeleteVertexArrays(3, vaos_);
  if (vbo_) gl.DeleteBuffers(1, &vbo_);
  if (ibo_) gl.DeleteBuffers(1, &ibo_);
  if (sampler_) gl.DeleteSamplers(1, &sampler_);
  if (exactSampler_) gl.DeleteSamplers(1, &exactSampler_);
  for (GLsync f : framesInFlight_) deleteSync_(f);
  // Puts the clip origin and depth range back to GL's defaults if they were switched to
  // upper-left.
  if (clipUpperLeft_) clipControl_(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  shared_->alive = false;
}

bool GlDevice::Init(const GfxCreateParams& p, std::string& error) {
  const GlFuncs& gl = shared_->gl;
  // Only 16 bits per pixel picks R5G6B5; every other value gets the 32-bit format.
  displayFormat_ = p.bitsPerPixel == 16 ? GfxFormat::R5G6B5 : GfxFormat::X8R8G8B8;
  // Lets code that holds only the shared state draw the pending triangles on demand.
  shared_->flush = [this] { Flush(); };
  if (!BuildProgram(error)) return false;
  LoadPresentProcs();
  gl.GenVertexArrays(3, vaos_);
  gl.GenBuffers(1, &vbo_);
  gl.GenBuffers(1, &ibo_);
  // One vertex array per vertex layout, in the order Layout() numbers them (0, 1, 2). All three
  // use a 32-byte stride over the same vbo_ and ibo_.
  const uint32_t fvfs[3] = {GfxFvf::Vertex, GfxFvf::LVertex, GfxFvf::TLVertex};
  for (int i = 0; i < 3; ++i) {
    gl.BindVertexArray(vaos_[i]);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    auto at = [](size_t off) { return reinterpret_cast<const void*>(off); };
    // For this layout, attributes 0 and 1 are three floats each, at bytes 0 and 12.
    if (fvfs[i] == GfxFvf::Vertex) {
      gl.EnableVertexAttribArray(0);
      gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, at(0));
      gl.EnableVertexAttribArray(1);
      gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, at(12));
    } else {
      gl.EnableVertexAttribArray(0);
      // The other two layouts use four position floats for TLVertex, whose fourth float at byte 12
      // is the value DrawPrimitive compares as pendingRhw_, and three for LVertex. Both have
      // colour words at 16 and 20.
      gl.VertexAttribPointer(0, fvfs[i] == GfxFvf::TLVertex ? 4 : 3, GL_FLOAT, GL_FALSE, 32, at(0));
      gl.EnableVertexAttribArray(2);
      // Passing GL_BGRA as the size makes GL reorder the four bytes into red, green, blue, alpha
      // and normalise them to 0..1.
      gl.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, at(16));
      gl.EnableVertexAttribArray(3);
      gl.VertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, at(20));
    }
    gl.EnableVertexAttribArray(4);
    // Every layout has two texture-coordinate floats at byte 24.
    gl.VertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, 32, at(24));
  }
  gl.BindVertexArray(0);
  gl.GenSamplers(1, &sampler_);
  gl.GenSamplers(1, &exactSampler_);
  // Flat-shaded values are taken from the first vertex of each triangle.
  gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);

  GLint maxTex = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  caps_.maxTextureWidth = caps_.maxTextureHeight = maxTex;
  caps_.hardwareRasterization = true;
  caps_.hardwareTransformAndLight = true;
  caps_.colorGouraud = caps_.specularGouraud = true;
  caps_.renderDepths = (1 << 2) | (1 << 3) | (1 << 4);
  // This is a fixed figure, not a value queried from the driver.
  caps_.totalVideoMemory = 256u << 20;
  const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  caps_.description = renderer ? renderer : "";
  caps_.driver = version ? version : "";
  SDL_DisplayMode mode;
  // SDL returns a negative index on failure, so the query then falls back to display 0.
  const int displayIndex = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetCurrentDisplayMode(displayIndex, &mode) == 0) caps_.monitorFrequency = mode.refresh_rate;

  GfxSurfaceDesc bb;
  bb.width = p.width;
  bb.height = p.height;
  bb.format = displayFormat_;
  bb.caps = GfxCaps::RenderTarget | GfxCaps::VideoMemory;
  // The true argument makes the back buffer a render target, as CreateSurface does for
  // RenderTarget caps; it is also the first render target.
  auto back = std::make_shared<GlSurface>(shared_, bb, true);
  backBuffer_ = back;
  renderTarget_ = back;
  // The back buffer starts cleared, in the window where it can live there: its
  // first frame then needs no programs of its own for the render target, and
  // its own storage is made only when its pixels leave the window.
  if (DrawsInWindow()) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    backBuffer_->EnterWindow();
  } else {
    // Outside the window, the back buffer gets its framebuffer at once and must be complete for
    // Init to succeed.
    back->Framebuffer();
    if (!back->Complete()) {
      error = "back buffer framebuffer incomplete";
      return false;
    }
  }
  if (GfxFailed(GlErrorResult(gl))) {
    error = "back buffer creation failed";
    return false;
  }
  viewport_ = {0, 0, p.width, p.height, 0.0f, 1.0f};
  // Every transform starts as identity, and ResetRegisters restores the default render state
  // before the first draw.
  for (auto& m : transforms_) m = Identity();
  ResetRegisters();
  return true;
}

GfxResult GlDevice::CreateSurface(const GfxSurfaceDesc& desc, GfxSurfacePtr& out) {
  out.reset();
  Flush();
  // Sizes are bounded by the texture size limit read in Init; zero or negative sizes and Unknown
  // format are rejected with out left empty.
  if (desc.width <= 0 || desc.height <= 0 || desc.width > caps_.maxTextureWidth ||
      desc.height > caps_.maxTextureHeight || desc.format == GfxFormat::Unknown)
    return GfxErr::InvalidArg;
  const GlFuncs& gl = shared_->gl;
  // Discards any earlier GL error, so r reports only what creating this surface raised.
  GlErrorResult(gl);
  auto s = std::make_shared<GlSurface>(shared_, desc, (desc.caps & GfxCaps::RenderTarget) != 0);
  // Storage is made when the GPU first needs the surface (see Texture):
  // pixels written before then go up with it, once, and a target that is
  // only drawn through the back buffer and read by hand never needs it.
  const GfxResult r = GlErrorResult(gl);
  dirty_ = true;
  if (GfxFailed(r)) return r;
  out = s;
  return GfxErr::Ok;
}

GfxResult GlDevice::Blt(GfxSurface* dst, const GfxRect* dstRect, GfxSurface* src,
              const GfxRect* srcRect) {
  Flush();
  auto* d = Own(dst);
  auto* s = Own(src);
  if (!d || !s) return GfxErr::InvalidArg;
  const GfxRect dr = dstRect ? *dstRect : GfxRect{0, 0, d->Desc().width, d->Desc().height};
  const GfxRect sr = srcRect ? *srcRect : GfxRect{0, 0, s->Desc().width, s->Desc().height};
  if (!Inside(dr, d->Desc()) || !Inside(sr, s->Desc())) return GfxErr::InvalidArg;
  // A copy within one surface goes through the memory buffer tmp, not the GPU paths below. That
  // path does no scaling, so the sizes must match.
  if (d == s) {
    if (dr.Width() != sr.Width() || dr.Height() != sr.Height()) return GfxErr::InvalidArg;
    std::vector<uint8_t> tmp;
    s->CopyRectFromCpu(sr, tmp);
    d->CopyRectToCpu(dr, tmp);
    return GfxErr::Ok;
  }
  const GlFuncs& gl = shared_->gl;
  // An unscaled copy between two textures of one storage format, neither
  // being drawn into, goes without a draw: a blit costs the software
  // rasteriser a shader per pair of formats.
  if (gl.CopyImageSubData && dr.Width() == sr.Width() && dr.Height() == sr.Height() &&
      ToGl(d->Desc().format).internal == ToGl(s->Desc().format).internal && NotDrawnInto(d) && NotDrawnInto(s)) {
    gl.CopyImageSubData(s->Texture(), GL_TEXTURE_2D, 0, sr.left, sr.top, 0, d->Texture(), GL_TEXTURE_2D, 0, dr.left,
                        dr.top, 0, sr.Width(), sr.Height(), 1);
    d->GpuWritten();
    dirty_ = true;
    return GlErrorResult(gl);
  }
  // RowOf maps each rectangle's rows into that surface's framebuffer row order, so the two
  // surfaces may differ in orientation. GL_NEAREST leaves scaled copies unfiltered.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s->PixelFramebuffer());
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, d->PixelFramebuffer());
  // A scissor left on by drawing would otherwise clip the blit.
  gl.Disable(GL_SCISSOR_TEST);
  gl.BlitFramebuffer(sr.left, s->RowOf(sr.top), sr.right, s->RowOf(sr.bottom), dr.left, d->RowOf(dr.top), dr.right,
                     d->RowOf(dr.bottom), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  d->GpuWritten();
  dirty_ = true;
  return GlErrorResult(gl);
}

GfxResult GlDevice::ColorFill(GfxSurface* dst, const GfxRect* rect, uint32_t nativeValue) {
  Flush();
  auto* d = Own(dst);
  if (!d) return GfxErr::InvalidArg;
  const GfxRect r = rect ? *rect : GfxRect{0, 0, d->Desc().width, d->Desc().height};
  if (!Inside(r, d->Desc())) return GfxErr::InvalidArg;
  const GlFuncs& gl = shared_->gl;
  // A whole-surface fill that FillLeavesItAsMade accepts returns at once without touching GL or
  // setting dirty_.
  const bool whole = r.left == 0 && r.top == 0 && r.right == d->Desc().width && r.bottom == d->Desc().height;
  // Cleared to zero as it is made, a new picture (such as the line
  // calibration's target, drawn through the window and read by hand)
  // then never needs storage on the GPU, nor a read back.
  if (whole && d->FillLeavesItAsMade(nativeValue)) return GfxErr::Ok;
  // A partial fill of a surface not drawn into is written into its pixels directly. If
  // FillByWriting declines, the GPU clear below does the work.
  if (!whole && NotDrawnInto(d) && d->FillByWriting(r, nativeValue)) {
    dirty_ = true;
    return GlErrorResult(gl);
  }
  float c[4];
  NativeToFloats(d->Desc().format, nativeValue, c);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, d->PixelFramebuffer());
  gl.Enable(GL_SCISSOR_TEST);
  // RowOf may flip rows, so the scissor's lower edge is the smaller mapped row. For example, with
  // a height of 100 and flipped rows, top 10 and bottom 30 map to 90 and 70, giving y = 70 and
  // height 20.
  gl.Scissor(r.left, std::min(d->RowOf(r.top), d->RowOf(r.bottom)), r.Width(), r.Height());
  // Render state may have narrowed the colour mask, and the fill must write every channel.
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.ClearColor(c[0], c[1], c[2], c[3]);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  d->GpuWritten();
  dirty_ = true;
  return GlErrorResult(gl);
}

GfxResult GlDevice::EndScene() {
  Flush();
  // The batch is flushed even when no scene is open, before the error is returned.
  if (!inScene_) return GfxErr::SceneEndFailed;
  inScene_ = false;
  return GfxErr::Ok;
}

GfxResult GlDevice::Clear(uint32_t flags, uint32_t argb, float z) {
  Flush();
  const GlFuncs& gl = shared_->gl;
  BindTarget(true);
  GLbitfield bits = 0;
  if (flags & GfxClear::Target) {
    float c[4];
    ColorToVec(argb, c);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(c[0], c[1], c[2], c[3]);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & GfxClear::ZBuffer) && renderTarget_->HasDepth()) {
    const GfxSurfaceDesc& d = renderTarget_->Desc();
    const bool whole = viewport_.x == 0 && viewport_.y == 0 && viewport_.width == d.width &&
                       viewport_.height == d.height;
    // With no depth storage yet and a viewport covering the whole target, the depth clear is only
    // recorded on the surface and no storage is made. Otherwise depth is ensured and the target is
    // bound again before clearing.
    if (!renderTarget_->DepthAttached() && whole) {
      renderTarget_->SetPendingDepth(z);
    } else {
      EnsureDepth();
      BindTarget(true);
      gl.DepthMask(GL_TRUE);
      gl.ClearDepth(z);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
  }
  if (bits) gl.Clear(bits);
  // Only a colour clear marks the target as written by the GPU; a depth-only clear does not.
  if (flags & GfxClear::Target) renderTarget_->GpuWritten();
  dirty_ = true;
  return GlErrorResult(gl);
}

GfxResult GlDevice::SetRenderTarget(const GfxSurfacePtr& surface) {
  Flush();
  auto* s = Own(surface.get());
  // Only this device's surfaces with RenderTarget caps qualify, and the viewport is reset to cover
  // the new target.
  if (!s || !(s->Desc().caps & GfxCaps::RenderTarget)) return GfxErr::InvalidArg;
  renderTarget_ = std::static_pointer_cast<GlSurface>(surface);
  viewport_ = {0, 0, s->Desc().width, s->Desc().height, 0.0f, 1.0f};
  dirty_ = true;
  return GfxErr::Ok;
}

GfxResult GlDevice::SetViewport(const GfxViewport& v) {
  Flush();
  const GfxSurfaceDesc& d = renderTarget_->Desc();
  // The viewport must lie inside the current render target; zero width or height is allowed.
  if (v.x < 0 || v.y < 0 || v.width < 0 || v.height < 0 || v.x + v.width > d.width ||
      v.y + v.height > d.height)
    return GfxErr::InvalidViewport;
  viewport_ = v;
  dirty_ = true;
  return GfxErr::Ok;
}

GfxResult GlDevice::DrawPrimitive(int32_t type, uint32_t fvf, const void* vertices, uint32_t count,
                        uint32_t flags) {
  uint32_t n = 0;
  // PrimToGl yields the GL mode and n, the number of vertices to draw; a zero mode means the type
  // is not accepted.
  const GLenum mode = PrimToGl(type, count, n);
  const int layout = Layout(fvf);
  // A null vertex pointer is accepted only with a count of 0.
  if (!mode || layout < 0 || (!vertices && count)) return GfxErr::InvalidArg;
  if (n == 0) return GfxErr::Ok;
  const auto* bytes = static_cast<const uint8_t*>(vertices);
  // Fans and lists drawn with unchanged state are gathered into one triangle list.
  if (mode == GL_TRIANGLE_FAN || mode == GL_TRIANGLES) {
    // pending_ holds raw 32-byte vertices, so size / 32 is its vertex count. A change of layout or
    // an overflow of kBatchVertices draws the current batch first; n * 3 is an upper bound for the
    // triangles a fan can add.
    if (!pending_.empty() && layout != pendingLayout_) Flush();
    if (pending_.size() / 32 + n * 3 > kBatchVertices) Flush();
    pendingLayout_ = layout;
    const size_t first = pending_.size();
    if (mode == GL_TRIANGLES) {
      pending_.insert(pending_.end(), bytes, bytes + static_cast<size_t>(n) * 32);
    } else {
      // A fan of n vertices becomes triangles (0, i, i+1). For example, n = 5 yields (0,1,2),
      // (0,2,3) and (0,3,4), so 9 vertices.
      for (uint32_t i = 1; i + 1 < n; ++i)
        for (uint32_t k : {0u, i, i + 1}) pending_.insert(pending_.end(), bytes + k * 32, bytes + k * 32 + 32);
    }
    // Stays true only while every added vertex passes TexelsExact; once false, it stays false
    // until Flush resets it.
    if (pendingExact_) pendingExact_ = TexelsExact(pending_.data() + first, (pending_.size() - first) / 32, layout);
    // Pre-lit and pre-transformed vertices carry their diffuse colour at byte 16.
    if (first == 0) {
      pendingConst_ = layout != 0;
      if (pendingConst_) std::memcpy(&pendingDiffuse_, pending_.data() + 16, 4);
      pendingSameW_ = layout == 2;
      if (pendingSameW_) std::memcpy(&pendingRhw_, pending_.data() + 12, 4);
    }
    // Only the newly added vertices are compared; a single mismatch clears the flag for the rest
    // of the batch. Flush passes all four flags to Prepare.
    for (size_t at = first + 16; pendingConst_ && at < pending_.size(); at += 32)
      pendingConst_ = std::memcmp(pending_.data() + at, &pendingDiffuse_, 4) == 0;
    for (size_t at = first + 12; pendingSameW_ && at < pending_.size(); at += 32)
      pendingSameW_ = std::memcmp(pending_.data() + at, &pendingRhw_, 4) == 0;
    return GfxErr::Ok;
  }
  // Other modes are drawn at once, after any pending batch.
  Flush();
  const GlFuncs& gl = shared_->gl;
  Prepare(layout);
  // All count vertices are uploaded, though only n are drawn.
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 32, vertices, GL_STREAM_DRAW);
  gl.DrawArrays(mode, 0, static_cast<GLsizei>(n));
  renderTarget_->GpuWritten();
  return GlErrorResult(gl);
}

void GlDevice::Flush() {
  // An empty batch makes this a no-op, so callers can flush freely.
  if (pending_.empty()) return;
  const GlFuncs& gl = shared_->gl;
  Prepare(pendingLayout_, pendingExact_, pendingConst_, pendingSameW_);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pending_.size()), pending_.data(), GL_STREAM_DRAW);
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(pending_.size() / 32));
  pending_.clear();
  // The flags go back to their starting values: exact starts true because it is only ever
  // narrowed, while the other two are set again at the next batch's first vertex.
  pendingExact_ = true;
  pendingConst_ = false;
  pendingSameW_ = false;
  // Every change of render target flushes first, so this is the target the batch was queued for.
  renderTarget_->GpuWritten();
}

GfxResult GlDevice::DrawIndexedPrimitive(int32_t type, uint32_t fvf, const void* vertices,
                               uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                               uint32_t flags) {
  Flush();
  uint32_t n = 0;
  const GLenum mode = PrimToGl(type, indexCount, n);
  const int layout = Layout(fvf);
  if (!mode || layout < 0 || (!vertices && vertexCount) || (!indices && indexCount))
    return GfxErr::InvalidArg;
  // Every index is checked against vertexCount before anything is uploaded; a single index out of
  // range rejects the whole call.
  for (uint32_t i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount) return GfxErr::InvalidArg;
  if (n == 0) return GfxErr::Ok;
  const GlFuncs& gl = shared_->gl;
  Prepare(layout);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * 32, vertices,
                GL_STREAM_DRAW);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * 2, indices,
                GL_STREAM_DRAW);
  gl.DrawElements(mode, static_cast<GLsizei>(n), GL_UNSIGNED_SHORT, nullptr);
  renderTarget_->GpuWritten();
  return GlErrorResult(gl);
}

GfxResult GlDevice::Present() {
  Flush();
  const GlFuncs& gl = shared_->gl;
  const GfxSurfaceDesc& d = backBuffer_->Desc();
  int dw = 0, dh = 0;
  // The drawable size is in pixels and may differ from the back buffer's size.
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // Where the window keeps its pixels from frame to frame and has the back
  // buffer's size, frames are drawn straight into it: no copy, and no wait
  // for the driver to finish a frame before the copy can read it.
  const bool direct = DrawsInWindow();
  // When frames cannot be drawn straight into the window, the back buffer first leaves it. If it
  // is still in the window, its pixels are already there and only the swap remains.
  if (!direct) backBuffer_->LeaveWindow();
  if (backBuffer_->InWindow()) {
    PresentFrame(dw, dh);
    return GlErrorResult(gl);
  }
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer_->Framebuffer());
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Viewport(0, 0, dw, dh);
  if (dw > 0 && dh > 0) {
    // Letterboxed, aspect kept; rows flipped because the window is bottom-up.
    const double scale = std::min(static_cast<double>(dw) / d.width, static_cast<double>(dh) / d.height);
    const int ow = static_cast<int>(d.width * scale + 0.5);
    const int oh = static_cast<int>(d.height * scale + 0.5);
    const int ox = (dw - ow) / 2;
    const int oy = (dh - oh) / 2;
    // Only the bars around the picture need clearing.
    if (ow != dw || oh != dh) {
      gl.ClearColor(0, 0, 0, 1);
      gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    // The destination runs from oy + oh down to oy, which flips the rows. The blit is only
    // unfiltered when the size is unchanged.
    gl.BlitFramebuffer(0, 0, d.width, d.height, ox, oy + oh, ox + ow, oy, GL_COLOR_BUFFER_BIT,
                       ow == d.width && oh == d.height ? GL_NEAREST : GL_LINEAR);
  }
  // The window now holds the frame: the next ones are drawn there.
  if (direct) backBuffer_->EnterWindow();
  PresentFrame(dw, dh);
  return GlErrorResult(gl);
}

// The observer runs before the swap, with the window bound as the read framebuffer, so it sees the
// finished frame.
void GlDevice::PresentFrame(int width, int height) {
  const GlFuncs& gl = shared_->gl;
  if (GlFrameObserver observer = gFrameObserver.load()) {
    // An observer finds the window's size in the viewport.
    gl.Viewport(0, 0, width, height);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    observer();
  }
  SDL_GL_SwapWindow(window_);
  dirty_ = true;
  // Without the fence entry points, frames are not throttled.
  if (!fenceSync_) return;
  framesInFlight_.push_back(fenceSync_(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
  // Waits on the oldest fence for up to one second until no more than kFramesAhead frames are
  // queued. The flush bit makes sure the fence is submitted so the wait can end. The fence is
  // deleted whatever the wait returns.
  while (framesInFlight_.size() > kFramesAhead) {
    clientWaitSync_(framesInFlight_.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
    deleteSync_(framesInFlight_.front());
    framesInFlight_.pop_front();
  }
}

bool GlDevice::QueryWindowSurface(int32_t attribute, int32_t& value) const {
  // If any EGL entry point is missing, this returns false and leaves value untouched.
  if (!egl_.getCurrentDisplay || !egl_.getCurrentSurface || !egl_.querySurface) return false;
  void* display = egl_.getCurrentDisplay();
  void* surface = egl_.getCurrentSurface(kEglDraw);
  return display && surface && egl_.querySurface(display, surface, attribute, &value);
}

void GlDevice::LoadPresentProcs() {
  auto proc = [](const char* name) { return SDL_GL_GetProcAddress(name); };
  fenceSync_ = reinterpret_cast<PFNGLFENCESYNCPROC>(proc("glFenceSync"));
  clientWaitSync_ = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(proc("glClientWaitSync"));
  deleteSync_ = reinterpret_cast<PFNGLDELETESYNCPROC>(proc("glDeleteSync"));
  // All three are needed together. Clearing fenceSync_ alone is enough, since PresentFrame tests
  // only that pointer and no fences are then ever made for the destructor to delete.
  if (!fenceSync_ || !clientWaitSync_ || !deleteSync_) fenceSync_ = nullptr;
  // Entry points resolve whether or not the driver has them: ask for the feature.
  const GlFuncs& gl = shared_->gl;
  GLint major = 0, minor = 0;
  gl.GetIntegerv(GL_MAJOR_VERSION, &major);
  gl.GetIntegerv(GL_MINOR_VERSION, &minor);
  // Clip control is core from GL 4.5; older contexts must list the extension.
  bool clip = major > 4 || (major == 4 && minor >= 5);
  auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(proc("glGetStringi"));
  GLint count = 0;
  gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
  // The scan stops at the first match.
  for (GLint i = 0; !clip && getStringi && i < count; ++i) {
    const char* e = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    clip = e && std::strcmp(e, "GL_ARB_clip_control") == 0;
  }
  if (clip) clipControl_ = reinterpret_cast<PFNGLCLIPCONTROLPROC>(proc("glClipControl"));
  egl_.getCurrentDisplay = reinterpret_cast<decltype(egl_.getCurrentDisplay)>(proc("eglGetCurrentDisplay"));
  egl_.getCurrentSurface = reinterpret_cast<decltype(egl_.getCurrentSurface)>(proc("eglGetCurrentSurface"));
  egl_.querySurface = reinterpret_cast<decltype(egl_.querySurface)>(proc("eglQuerySurface"));
  const char* driver = SDL_GetCurrentVideoDriver();
  int32_t behaviour = 0;
  // The window counts as keeping its pixels with SDL's offscreen driver, or when EGL reports
  // preserved swap behaviour for the current draw surface.
  windowKept_ = (driver && std::strcmp(driver, "offscreen") == 0) ||
                 (QueryWindowSurface(kEglSwapBehavior, behaviour) && behaviour == kEglBufferPreserved);
  // Discards errors raised by these queries, so later calls do not see them.
  GlErrorResult(gl);
}

// The numbers match the order of vaos_ in Init; -1 makes the draw calls reject the format.
int GlDevice::Layout(uint32_t fvf) {
  if (fvf == GfxFvf::Vertex) return 0;
  if (fvf == GfxFvf::LVertex) return 1;
  if (fvf == GfxFvf::TLVertex) return 2;
  return -1;
}

bool GlDevice::BuildProgram(std::string& error) {
  // Builds the program for texture times current colour, with alpha from the texture. A failure
  // here fails Init with the message left in error.
  CombinerKey k{};
  k.colorOp = GfxTOP::Modulate;
  k.colorArg1 = GfxTA::Texture;
  k.colorArg2 = GfxTA::Current;
  k.alphaOp = GfxTOP::SelectArg1;
  k.alphaArg1 = GfxTA::Texture;
  return programs_.For(shared_->gl, k, &error) != nullptr;
}

// Interval 1 waits for vertical sync and 0 does not; SDL's result is ignored.
void GlDevice::SetVsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

}  // namespace glbackend

// The observer is global rather than per device; passing nullptr removes it.
void SetGlFrameObserver(GlFrameObserver observer) { glbackend::gFrameObserver = observer; }
