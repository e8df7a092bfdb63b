#include "backend/gl/glsurface.h"

#include <algorithm>
#include <cstring>

namespace glbackend {

GlFormat ToGl(GfxFormat f) {
  switch (f) {
    case GfxFormat::R5G6B5: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true};
    case GfxFormat::X1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true};
    case GfxFormat::A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case GfxFormat::A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
    // Unsized, so the driver stores the B,G,R,A bytes as given: the software
    // rasteriser reads and blends that order on its fast paths.
    case GfxFormat::X8R8G8B8: return {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, true};
    case GfxFormat::A8R8G8B8: return {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, false};
    case GfxFormat::Unknown: break;
  }
  return {};
}

void NativeToFloats(GfxFormat format, uint32_t value, float out[4]) {
  const GfxPixelFormat pf = GfxFormatInfo(format);
  const uint32_t masks[4] = {pf.red, pf.green, pf.blue, pf.alpha};
  for (int i = 0; i < 4; ++i) {
    const uint32_t m = masks[i];
    if (m == 0) {
      out[i] = 1.0f;
      continue;
    }
    int shift = 0;
    while (!((m >> shift) & 1)) ++shift;
    out[i] = static_cast<float>((value & m) >> shift) / static_cast<float>(m >> shift);
  }
}

GfxResult GlErrorResult(const GlFuncs& gl) {
  GfxResult r = GfxErr::Ok;
  for (GLenum e = gl.GetError(); e != GL_NO_ERROR; e = gl.GetError()) {
    r = e == GL_OUT_OF_MEMORY ? GfxErr::OutOfVideoMemory : GfxErr::Fail;
  }
  return r;
}

GfxResult GlSurface::Lock(const GfxRect* rect, uint32_t flags, GfxLockedRect& out) {
  if (!shared_->alive) return GfxErr::SurfaceLost;
  if (shared_->flush) shared_->flush();
  if (locked_) return GfxErr::Locked;
  GfxRect r{0, 0, desc_.width, desc_.height};
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > desc_.width ||
        rect->bottom > desc_.height || rect->Empty())
      return GfxErr::InvalidArg;
    r = *rect;
  }
  locked_ = true;
  lockFlags_ = flags;
  // A look at pixels that live in the window reads them there: bringing
  // them out would cost a copy, and the software rasteriser a shader.
  if (inWindow_ && (flags & GfxLock::ReadOnly)) {
    ReadWindow(r);
    out.pitch = r.Width() * GfxBytesPerPixel(desc_.format);
    out.bits = windowRows_.data();
    return GfxErr::Ok;
  }
  LeaveWindow();
  SyncCpu();
  out.pitch = pitch_;
  out.bits = cpu_.data() + static_cast<size_t>(r.top) * pitch_ +
             static_cast<size_t>(r.left) * GfxBytesPerPixel(desc_.format);
  return GfxErr::Ok;
}

GfxResult GlSurface::Unlock() {
  if (!locked_) return GfxErr::NotLocked;
  locked_ = false;
  // The window's rows were a copy for this look only.
  windowRows_.Release();
  if (lockFlags_ & GfxLock::ReadOnly) return GfxErr::Ok;
  // The pixels go up when the GPU first needs them (see Texture): a
  // surface written and read again by hand, such as a calibration's
  // target, never makes the round trip at all.
  cpuDirty_ = true;
  return GfxErr::Ok;
}

GLuint GlSurface::Texture() {
  const GlFuncs& gl = shared_->gl;
  if (!tex_ && cpu_.empty() && (desc_.caps & GfxCaps::RenderTarget) && StartCleared()) return tex_;
  if (!tex_) {
    // Pixels written before the first use go up with the storage. A surface
    // never written starts cleared, without a CPU copy: untouched calloc
    // pages cost no memory.
    void* zeros = cpu_.empty() ? std::calloc(static_cast<size_t>(pitch_) * desc_.height, 1) : nullptr;
    const void* pixels = cpu_.empty() ? zeros : cpu_.data();
    MakeStorage(pixels);
    cpuDirty_ = !pixels;
    std::free(zeros);
    if (!cpuDirty_ && desc_.mipmaps) gl.GenerateMipmap(GL_TEXTURE_2D);
  }
  if (cpuDirty_) Upload();
  // Most pictures are written once and only drawn from then on: the GPU
  // keeps them and the CPU copy is dropped. A surface read again after
  // that keeps its copy for good (see ReadBack).
  if (!keepCpu_ && !locked_ && !cpu_.empty()) {
    cpu_.Release();
    gpuDirty_ = true;
  }
  return tex_;
}

GfxResult GlSurface::WriteAll(const uint8_t* rows, int32_t pitch) {
  const int bpp = GfxBytesPerPixel(desc_.format);
  if (keepCpu_ || !shared_->alive || pitch <= 0 || pitch % bpp) return GfxSurface::WriteAll(rows, pitch);
  if (locked_) return GfxErr::Locked;
  if (shared_->flush) shared_->flush();
  const GlFuncs& gl = shared_->gl;
  cpu_.Release();
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, pitch / bpp);
  if (tex_) {
    const GlFormat f = ToGl(desc_.format);
    gl.BindTexture(GL_TEXTURE_2D, tex_);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, desc_.width, desc_.height, f.format, f.type, rows);
  } else {
    MakeStorage(rows);
  }
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (desc_.mipmaps) gl.GenerateMipmap(GL_TEXTURE_2D);
  cpuDirty_ = false;
  mipsStale_ = false;
  // The GPU holds the only copy: a lock reads it back.
  gpuDirty_ = true;
  return GlErrorResult(gl);
}

GLuint GlSurface::Framebuffer() {
  const GlFuncs& gl = shared_->gl;
  Texture();
  if (!fbo_) {
    GLint oldDraw = 0, oldRead = 0;
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &oldDraw);
    gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldRead);
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
    complete_ = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(oldDraw));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(oldRead));
  }
  return fbo_;
}

void GlSurface::AttachDepth() {
  const GlFuncs& gl = shared_->gl;
  gl.BindFramebuffer(GL_FRAMEBUFFER, Framebuffer());
  if (depthRb_ || !depth_) return;
  gl.GenRenderbuffers(1, &depthRb_);
  gl.BindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, desc_.width, desc_.height);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  complete_ = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlSurface::RefreshMips() {
  if (mipsStale_ && tex_) {
    const GlFuncs& gl = shared_->gl;
    gl.BindTexture(GL_TEXTURE_2D, tex_);
    gl.GenerateMipmap(GL_TEXTURE_2D);
    mipsStale_ = false;
  }
}

void GlSurface::LeaveWindow() {
  if (!inWindow_) return;
  inWindow_ = false;
  const GlFuncs& gl = shared_->gl;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, Framebuffer());
  gl.Disable(GL_SCISSOR_TEST);
  gl.BlitFramebuffer(0, desc_.height, desc_.width, 0, 0, 0, desc_.width, desc_.height, GL_COLOR_BUFFER_BIT,
                     GL_NEAREST);
  GpuWritten();
  shared_->targetMoved = true;
}

void GlSurface::ReleaseGl() {
  if (!shared_->alive) return;
  const GlFuncs& gl = shared_->gl;
  if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
  if (depthRb_) gl.DeleteRenderbuffers(1, &depthRb_);
  if (tex_) gl.DeleteTextures(1, &tex_);
  fbo_ = depthRb_ = tex_ = 0;
}

bool GlSurface::FillByWriting(const GfxRect& r, uint32_t native) {
  if (locked_ || !shared_->alive) return false;
  const int bpp = GfxBytesPerPixel(desc_.format);
  if (bpp != 2 && bpp != 4) return false;
  native = StoredFillBits(native);
  const size_t rowBytes = static_cast<size_t>(r.Width()) * bpp;
  auto fillRow = [&](uint8_t* row) {
    for (size_t x = 0; x < rowBytes; x += static_cast<size_t>(bpp)) std::memcpy(row + x, &native, static_cast<size_t>(bpp));
  };
  // A surface without storage yet takes the fill in a CPU copy: the
  // storage is made, with its pixels, when the GPU first needs it.
  if (!tex_ && !gpuDirty_) SyncCpu();
  if (!cpu_.empty() && !gpuDirty_) {
    for (int y = r.top; y < r.bottom; ++y) fillRow(cpu_.data() + static_cast<size_t>(y) * pitch_ + static_cast<size_t>(r.left) * bpp);
    cpuDirty_ = true;
    return true;
  }
  std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(r.Height()));
  for (int y = 0; y < r.Height(); ++y) fillRow(pixels.data() + static_cast<size_t>(y) * rowBytes);
  const GlFuncs& gl = shared_->gl;
  const GlFormat f = ToGl(desc_.format);
  gl.BindTexture(GL_TEXTURE_2D, Texture());
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.Width(), r.Height(), f.format, f.type, pixels.data());
  GpuWritten();
  return true;
}

void GlSurface::CopyRectFromCpu(const GfxRect& r, std::vector<uint8_t>& out) {
  LeaveWindow();
  SyncCpu();
  const int bpp = GfxBytesPerPixel(desc_.format);
  out.resize(static_cast<size_t>(r.Width()) * r.Height() * bpp);
  for (int y = 0; y < r.Height(); ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * r.Width() * bpp,
                cpu_.data() + static_cast<size_t>(r.top + y) * pitch_ + r.left * bpp,
                static_cast<size_t>(r.Width()) * bpp);
}

void GlSurface::CopyRectToCpu(const GfxRect& r, const std::vector<uint8_t>& in) {
  LeaveWindow();
  SyncCpu();
  const int bpp = GfxBytesPerPixel(desc_.format);
  for (int y = 0; y < r.Height(); ++y)
    std::memcpy(cpu_.data() + static_cast<size_t>(r.top + y) * pitch_ + r.left * bpp,
                in.data() + static_cast<size_t>(y) * r.Width() * bpp,
                static_cast<size_t>(r.Width()) * bpp);
  cpuDirty_ = true;
}

void GlSurface::SyncCpu() {
  if (gpuDirty_) {
    ReadBack();
  } else if (cpu_.empty()) {
    cpu_.Zeroed(static_cast<size_t>(pitch_) * desc_.height);
  }
}

bool GlSurface::StartCleared() {
  const GlFuncs& gl = shared_->gl;
  MakeStorage(nullptr);
  if (!Framebuffer() || !complete_) {
    if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
    gl.DeleteTextures(1, &tex_);
    fbo_ = tex_ = 0;
    return false;
  }
  GLint oldDraw = 0;
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &oldDraw);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.ClearColor(0, 0, 0, 0);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(oldDraw));
  return true;
}

void GlSurface::MakeStorage(const void* pixels) {
  const GlFuncs& gl = shared_->gl;
  gl.GenTextures(1, &tex_);
  gl.BindTexture(GL_TEXTURE_2D, tex_);
  const GlFormat f = ToGl(desc_.format);
  // Set before the storage is made: the driver then allocates the one
  // level a surface without mipmaps uses, not a whole chain.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, desc_.mipmaps ? 1000 : 0);
  if (f.opaque) gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, f.internal, desc_.width, desc_.height, 0, f.format, f.type, pixels);
}

void GlSurface::Upload() {
  const GlFuncs& gl = shared_->gl;
  if (cpu_.empty()) cpu_.Zeroed(static_cast<size_t>(pitch_) * desc_.height);
  const GlFormat f = ToGl(desc_.format);
  gl.BindTexture(GL_TEXTURE_2D, tex_);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, desc_.width, desc_.height, f.format, f.type,
                   cpu_.data());
  if (desc_.mipmaps) gl.GenerateMipmap(GL_TEXTURE_2D);
  cpuDirty_ = false;
  mipsStale_ = false;
}

void GlSurface::ReadWindow(const GfxRect& r) {
  const size_t rowBytes = static_cast<size_t>(r.Width()) * GfxBytesPerPixel(desc_.format);
  windowRows_.Zeroed(rowBytes * static_cast<size_t>(r.Height()));
  uint8_t* rows = windowRows_.data();
  ReadFramebuffer(0, r.left, desc_.height - r.bottom, r.Width(), r.Height(), rows);
  for (size_t top = 0, bottom = static_cast<size_t>(r.Height()) - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rows + top * rowBytes, rows + (top + 1) * rowBytes, rows + bottom * rowBytes);
}

void GlSurface::ReadBack() {
  gpuDirty_ = false;
  if (cpu_.empty()) {
    cpu_.Zeroed(static_cast<size_t>(pitch_) * desc_.height);
    keepCpu_ = true;
  }
  if (!tex_) return;
  ReadFramebuffer(Framebuffer(), 0, 0, desc_.width, desc_.height, cpu_.data());
}

void GlSurface::ReadFramebuffer(GLuint fbo, int x, int y, int w, int h, void* out) {
  const GlFuncs& gl = shared_->gl;
  const GlFormat f = ToGl(desc_.format);
  GLint oldRead = 0;
  gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldRead);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // Wait for every draw into this surface first: once it is no longer the
  // framebuffer bound for drawing (a present binds the window's), the
  // software driver may read before its threads finish rasterising into it,
  // returning an older frame.
  gl.Finish();
  gl.ReadPixels(x, y, w, h, f.format, f.type, out);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(oldRead));
}

}  // namespace glbackend
