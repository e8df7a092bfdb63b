// The drawing device over OpenGL 3.3 core. Direct3D's conventions are emulated
// here: surfaces are stored top-down (row 0 is the top), pixel centres sit on
// integer coordinates, depth runs from 0 to 1, colour and alpha share one pair
// of blend factors, and stage 0 of the texture combiner is a small shader fed
// from the persistent stage registers. The back buffer is an off-screen
// framebuffer of the game size, presented scaled into the window.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>

#include "backend/gl/gldisplay.h"
#include "backend/gl/glfuncs.h"

namespace {

struct GlFormat {
  GLenum internal = 0, format = 0, type = 0;
  bool opaque = false;  // no alpha channel: sampled alpha reads 1
};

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

// A native value as exact floats, so the GPU stores the same bits again.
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

std::atomic<GlFrameObserver> gFrameObserver{nullptr};

class GlSurface;

// A surface's CPU copy. Made by calloc: large blocks come from the system
// already zero, so a cleared copy costs no pass over its memory (a vector
// would write every byte before the pixels are written over them).
class PixelBytes {
 public:
  bool empty() const { return !bytes_; }
  uint8_t* data() const { return bytes_.get(); }
  void Zeroed(size_t size) {
    bytes_.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
    if (!bytes_) throw std::bad_alloc();
  }
  void Release() { bytes_.reset(); }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> bytes_;
};

// Shared by a device and the surfaces it made; outlives the device when a
// surface is still held, so a dead surface knows not to touch GL.
struct GlShared {
  GlFuncs gl;
  bool alive = true;
  std::set<GlSurface*> surfaces;
  // Draws the device's pending batch; run before any surface's bytes are touched.
  std::function<void()> flush;
  // Set when a surface moved its pixels between the window and its own
  // framebuffer: the device binds its target again before the next draw.
  bool targetMoved = false;
};

GfxResult GlErrorResult(const GlFuncs& gl) {
  GfxResult r = GfxErr::Ok;
  for (GLenum e = gl.GetError(); e != GL_NO_ERROR; e = gl.GetError()) {
    r = e == GL_OUT_OF_MEMORY ? GfxErr::OutOfVideoMemory : GfxErr::Fail;
  }
  return r;
}

class GlSurface final : public GfxSurface {
 public:
  GlSurface(std::shared_ptr<GlShared> shared, const GfxSurfaceDesc& desc, bool depth)
      : shared_(std::move(shared)), desc_(desc), depth_(depth) {
    pitch_ = desc_.width * GfxBytesPerPixel(desc_.format);
    shared_->surfaces.insert(this);
  }
  ~GlSurface() override {
    ReleaseGl();
    shared_->surfaces.erase(this);
  }

  const GfxSurfaceDesc& Desc() const override { return desc_; }

  GfxResult Lock(const GfxRect* rect, uint32_t flags, GfxLockedRect& out) override {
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

  GfxResult Unlock() override {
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

  bool IsLost() const override { return !shared_->alive; }
  GfxResult Restore() override { return shared_->alive ? GfxErr::Ok : GfxErr::SurfaceLost; }

  // The GL texture, uploaded from the CPU copy when that is newer.
  GLuint Texture() {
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

  // Pictures written whole go straight to the GPU, without a CPU copy; a
  // surface read back before keeps its copy as the master (see ReadBack).
  GfxResult WriteAll(const uint8_t* rows, int32_t pitch) override {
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

  // A framebuffer with this surface as its colour; a target's depth buffer
  // is added by EnsureDepth.
  GLuint Framebuffer() {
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

  // Whether the surface can have a depth buffer (render targets).
  bool HasDepth() const { return depth_; }
  bool DepthAttached() const { return depthRb_ != 0; }
  // A target's depth buffer is made on the first draw that tests depth: an
  // attached one costs the software rasteriser on every 2-D draw, though
  // unused. Until then a depth clear only records its value.
  float PendingDepth() const { return pendingDepth_; }
  void SetPendingDepth(float z) { pendingDepth_ = z; }
  // Attaches the depth buffer; leaves this surface's framebuffer bound.
  void AttachDepth() {
    const GlFuncs& gl = shared_->gl;
    gl.BindFramebuffer(GL_FRAMEBUFFER, Framebuffer());
    if (depthRb_ || !depth_) return;
    gl.GenRenderbuffers(1, &depthRb_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, desc_.width, desc_.height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    complete_ = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  bool Complete() const { return complete_; }
  void GpuWritten() {
    gpuDirty_ = true;
    if (desc_.mipmaps) mipsStale_ = true;
  }
  bool Mipmapped() const { return desc_.mipmaps; }
  void RefreshMips() {
    if (mipsStale_ && tex_) {
      const GlFuncs& gl = shared_->gl;
      gl.BindTexture(GL_TEXTURE_2D, tex_);
      gl.GenerateMipmap(GL_TEXTURE_2D);
      mipsStale_ = false;
    }
  }

  // The back buffer may keep its pixels in the window's own framebuffer, rows
  // bottom-up, where a frame needs no copy to be shown. Anything that reads or
  // writes them as a texture brings them back first.
  bool InWindow() const { return inWindow_; }
  void EnterWindow() { inWindow_ = true; }
  // Copies the window's pixels into this surface's framebuffer; the caller has
  // drawn everything pending already.
  void LeaveWindow() {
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
  // The framebuffer holding the pixels, and the GL rows of a rectangle's top
  // and bottom edges in it (reversed in the window, which is bottom-up).
  GLuint PixelFramebuffer() { return inWindow_ ? 0 : Framebuffer(); }
  int RowOf(int y) const { return inWindow_ ? desc_.height - y : y; }

  void ReleaseGl() {
    if (!shared_->alive) return;
    const GlFuncs& gl = shared_->gl;
    if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
    if (depthRb_) gl.DeleteRenderbuffers(1, &depthRb_);
    if (tex_) gl.DeleteTextures(1, &tex_);
    fbo_ = depthRb_ = tex_ = 0;
  }

  // Fills part of a surface by writing its pixels rather than drawing: a
  // clear of part of a surface costs the software rasteriser a shader of its
  // own. A current CPU copy takes the fill and goes up on next use; else the
  // rectangle is written to the GPU copy. Bits a format leaves unused are
  // set, as a clear sets them.
  bool FillByWriting(const GfxRect& r, uint32_t native) {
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

  // The bits a fill with `native` stores: bits the format leaves unused are
  // set, as a clear sets them.
  uint32_t StoredFillBits(uint32_t native) const {
    const GfxPixelFormat pf = GfxFormatInfo(desc_.format);
    const uint32_t all = GfxBytesPerPixel(desc_.format) == 4 ? 0xFFFFFFFFu : 0xFFFFu;
    return pf.alpha ? native : native | (all & ~(pf.red | pf.green | pf.blue));
  }

  // A fill with `native` would leave the surface as it is: it has neither
  // storage nor pixels yet, so every byte reads zero (see Texture and
  // SyncCpu), and the fill stores zeros too.
  bool FillLeavesItAsMade(uint32_t native) const {
    const int bpp = GfxBytesPerPixel(desc_.format);
    return !tex_ && cpu_.empty() && !gpuDirty_ && !inWindow_ && !locked_ && (bpp == 2 || bpp == 4) &&
           StoredFillBits(native) == 0;
  }

  // Native bytes of a rectangle straight from the GPU copy (or the CPU copy when newer).
  void CopyRectFromCpu(const GfxRect& r, std::vector<uint8_t>& out) {
    LeaveWindow();
    SyncCpu();
    const int bpp = GfxBytesPerPixel(desc_.format);
    out.resize(static_cast<size_t>(r.Width()) * r.Height() * bpp);
    for (int y = 0; y < r.Height(); ++y)
      std::memcpy(out.data() + static_cast<size_t>(y) * r.Width() * bpp,
                  cpu_.data() + static_cast<size_t>(r.top + y) * pitch_ + r.left * bpp,
                  static_cast<size_t>(r.Width()) * bpp);
  }
  void CopyRectToCpu(const GfxRect& r, const std::vector<uint8_t>& in) {
    LeaveWindow();
    SyncCpu();
    const int bpp = GfxBytesPerPixel(desc_.format);
    for (int y = 0; y < r.Height(); ++y)
      std::memcpy(cpu_.data() + static_cast<size_t>(r.top + y) * pitch_ + r.left * bpp,
                  in.data() + static_cast<size_t>(y) * r.Width() * bpp,
                  static_cast<size_t>(r.Width()) * bpp);
    cpuDirty_ = true;
  }

 private:
  // The CPU copy, made when first needed: read from the GPU when that holds
  // newer pixels, else cleared like the surface itself.
  void SyncCpu() {
    if (gpuDirty_) {
      ReadBack();
    } else if (cpu_.empty()) {
      cpu_.Zeroed(static_cast<size_t>(pitch_) * desc_.height);
    }
  }

  // A render target's storage starts empty and is cleared by the driver: no
  // zeros to make and copy on the main thread. False (no storage left) when
  // its framebuffer cannot be drawn into.
  bool StartCleared() {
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

  // The GL texture and its storage, filled from `pixels`.
  void MakeStorage(const void* pixels) {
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

  void Upload() {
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

  // The window's rows of r, top-down, into windowRows_.
  void ReadWindow(const GfxRect& r) {
    const size_t rowBytes = static_cast<size_t>(r.Width()) * GfxBytesPerPixel(desc_.format);
    windowRows_.Zeroed(rowBytes * static_cast<size_t>(r.Height()));
    uint8_t* rows = windowRows_.data();
    ReadFramebuffer(0, r.left, desc_.height - r.bottom, r.Width(), r.Height(), rows);
    for (size_t top = 0, bottom = static_cast<size_t>(r.Height()) - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(rows + top * rowBytes, rows + (top + 1) * rowBytes, rows + bottom * rowBytes);
  }

  void ReadBack() {
    gpuDirty_ = false;
    if (cpu_.empty()) {
      cpu_.Zeroed(static_cast<size_t>(pitch_) * desc_.height);
      keepCpu_ = true;
    }
    if (!tex_) return;
    ReadFramebuffer(Framebuffer(), 0, 0, desc_.width, desc_.height, cpu_.data());
  }

  // Reads GL rows y.. of a framebuffer as they lie, bottom row first.
  void ReadFramebuffer(GLuint fbo, int x, int y, int w, int h, void* out) {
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

  std::shared_ptr<GlShared> shared_;
  PixelBytes windowRows_;  // a read-only lock of pixels in the window, while it lasts
  GfxSurfaceDesc desc_;
  bool depth_;
  int pitch_ = 0;
  PixelBytes cpu_;
  bool cpuDirty_ = true;
  bool gpuDirty_ = false;
  bool keepCpu_ = false;  // read back once already: reads are likely again
  bool mipsStale_ = false;
  bool locked_ = false;
  uint32_t lockFlags_ = 0;
  GLuint tex_ = 0, fbo_ = 0, depthRb_ = 0;
  float pendingDepth_ = 1.0f;
  bool complete_ = false;
  bool inWindow_ = false;
};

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

// Where every vertex of a draw has the same clip w, texture coordinates
// interpolate linearly in screen space, as they would with perspective: the
// rasteriser is spared its divide per pixel.
std::string WithUvQualifier(std::string src, bool affineUv) {
  const std::string marker = "UV_QUALIFIER";
  const size_t at = src.find(marker);
  if (at != std::string::npos) src.replace(at, marker.size(), affineUv ? "noperspective" : "");
  return src;
}

std::string ArgExpr(uint32_t a) {
  const uint32_t s = a & GfxTA::SelectMask;
  std::string v = s == GfxTA::Texture ? "tex" : s == GfxTA::TFactor ? "uTFactor" : s == GfxTA::Specular ? "spec" : "diff";
  if (a & GfxTA::Complement) v = "(vec4(1.0) - " + v + ")";
  if (a & GfxTA::AlphaReplicate) v = "vec4(" + v + ".a)";
  return v;
}

std::string OpExpr(uint32_t op, uint32_t a1, uint32_t a2) {
  if (op == GfxTOP::SelectArg1) return ArgExpr(a1);
  if (op == GfxTOP::SelectArg2) return ArgExpr(a2);
  if (op == GfxTOP::Modulate) return "(" + ArgExpr(a1) + " * " + ArgExpr(a2) + ")";
  return "diff";
}

std::string FragmentSource(const CombinerKey& k) {
  std::string colour, alpha;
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
  src += k.whiteDiffuse    ? "  vec4 diff = vec4(1.0);\n"
         : k.constDiffuse ? "  vec4 diff = uDiffuse;\n" : k.flat ? "  vec4 diff = vDiffuseFlat;\n" : "  vec4 diff = vDiffuse;\n";
  src += k.flat ? "  vec4 spec = vSpecularFlat;\n" : "  vec4 spec = vSpecular;\n";
  // An unbound texture reads as opaque white.
  if ((colour + alpha).find("tex") != std::string::npos)
    src += k.texture ? "  vec4 tex = texture(uTexture, vUV);\n" : "  vec4 tex = vec4(1.0);\n";
  src += "  vec3 rgb = " + colour + ".rgb;\n  float a = " + alpha + ".a;\n";
  if (k.specularAdd) src += "  rgb = min(rgb + spec.rgb, vec3(1.0));\n";
  static const char* kTests[] = {"", "false", "a8 < uAlphaRef", "a8 == uAlphaRef", "a8 <= uAlphaRef",
                                 "a8 > uAlphaRef", "a8 != uAlphaRef", "a8 >= uAlphaRef", "true"};
  if (k.alphaFunc >= 1 && k.alphaFunc <= 7) {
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

GLenum CmpToGl(uint32_t c) {
  static const GLenum table[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return c >= 1 && c <= 8 ? table[c - 1] : GL_LEQUAL;
}

GLint AddressToGl(uint32_t a) {
  if (a == GfxTAddress::Wrap) return GL_REPEAT;
  if (a == GfxTAddress::Mirror) return GL_MIRRORED_REPEAT;
  return GL_CLAMP_TO_EDGE;
}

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

struct Uniforms {
  GLint mode, wvp, wv, viewport, lighting, specularOn, ambient, matDiffuse, matAmbient, matSpecular,
      matEmissive, matPower, lightCount, lightType, lightDiffuse, lightSpecular, lightAmbient,
      lightPos, lightDir, lightAtt, lightSpot, flat, hasTexture, texture, colorOp, colorArg1,
      colorArg2, alphaOp, alphaArg1, alphaArg2, tfactor, specularAdd, alphaTest, alphaFunc,
      alphaRef, diffuse;
};

void ColorToVec(uint32_t argb, float out[4]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
  out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

class GlDevice final : public GfxDevice {
 public:
  GlDevice(SDL_Window* window, std::shared_ptr<GlShared> shared) : window_(window), shared_(shared) {}

  ~GlDevice() override {
    shared_->flush = nullptr;
    pending_.clear();
    const GlFuncs& gl = shared_->gl;
    texture_.reset();
    renderTarget_.reset();
    backBuffer_.reset();
    for (GlSurface* s : shared_->surfaces) s->ReleaseGl();
    for (auto& [key, p] : programs_)
      if (p.id) gl.DeleteProgram(p.id);
    if (vaos_[0]) gl.DeleteVertexArrays(3, vaos_);
    if (vbo_) gl.DeleteBuffers(1, &vbo_);
    if (ibo_) gl.DeleteBuffers(1, &ibo_);
    if (sampler_) gl.DeleteSamplers(1, &sampler_);
    if (exactSampler_) gl.DeleteSamplers(1, &exactSampler_);
    for (GLsync f : framesInFlight_) deleteSync_(f);
    if (clipUpperLeft_) clipControl_(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    shared_->alive = false;
  }

  bool Init(const GfxCreateParams& p, std::string& error) {
    const GlFuncs& gl = shared_->gl;
    displayFormat_ = p.bitsPerPixel == 16 ? GfxFormat::R5G6B5 : GfxFormat::X8R8G8B8;
    shared_->flush = [this] { Flush(); };
    if (!BuildProgram(error)) return false;
    LoadPresentProcs();
    gl.GenVertexArrays(3, vaos_);
    gl.GenBuffers(1, &vbo_);
    gl.GenBuffers(1, &ibo_);
    const uint32_t fvfs[3] = {GfxFvf::Vertex, GfxFvf::LVertex, GfxFvf::TLVertex};
    for (int i = 0; i < 3; ++i) {
      gl.BindVertexArray(vaos_[i]);
      gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
      auto at = [](size_t off) { return reinterpret_cast<const void*>(off); };
      if (fvfs[i] == GfxFvf::Vertex) {
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, at(0));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, at(12));
      } else {
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, fvfs[i] == GfxFvf::TLVertex ? 4 : 3, GL_FLOAT, GL_FALSE, 32, at(0));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, at(16));
        gl.EnableVertexAttribArray(3);
        gl.VertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, at(20));
      }
      gl.EnableVertexAttribArray(4);
      gl.VertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, 32, at(24));
    }
    gl.BindVertexArray(0);
    gl.GenSamplers(1, &sampler_);
    gl.GenSamplers(1, &exactSampler_);
    gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);

    GLint maxTex = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    caps_.maxTextureWidth = caps_.maxTextureHeight = maxTex;
    caps_.hardwareRasterization = true;
    caps_.hardwareTransformAndLight = true;
    caps_.colorGouraud = caps_.specularGouraud = true;
    caps_.renderDepths = (1 << 2) | (1 << 3) | (1 << 4);
    caps_.totalVideoMemory = 256u << 20;
    const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    caps_.description = renderer ? renderer : "";
    caps_.driver = version ? version : "";
    SDL_DisplayMode mode;
    const int displayIndex = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetCurrentDisplayMode(displayIndex, &mode) == 0) caps_.monitorFrequency = mode.refresh_rate;

    GfxSurfaceDesc bb;
    bb.width = p.width;
    bb.height = p.height;
    bb.format = displayFormat_;
    bb.caps = GfxCaps::RenderTarget | GfxCaps::VideoMemory;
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
    for (auto& m : transforms_) m = Identity();
    ResetRegisters();
    return true;
  }

  const GfxDeviceCaps& Caps() const override { return caps_; }
  GfxFormat DisplayFormat() const override { return displayFormat_; }

  GfxResult CreateSurface(const GfxSurfaceDesc& desc, GfxSurfacePtr& out) override {
    out.reset();
    Flush();
    if (desc.width <= 0 || desc.height <= 0 || desc.width > caps_.maxTextureWidth ||
        desc.height > caps_.maxTextureHeight || desc.format == GfxFormat::Unknown)
      return GfxErr::InvalidArg;
    const GlFuncs& gl = shared_->gl;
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

  GfxSurfacePtr BackBuffer() override { return backBuffer_; }

  GfxResult Blt(GfxSurface* dst, const GfxRect* dstRect, GfxSurface* src,
                const GfxRect* srcRect) override {
    Flush();
    auto* d = Own(dst);
    auto* s = Own(src);
    if (!d || !s) return GfxErr::InvalidArg;
    const GfxRect dr = dstRect ? *dstRect : GfxRect{0, 0, d->Desc().width, d->Desc().height};
    const GfxRect sr = srcRect ? *srcRect : GfxRect{0, 0, s->Desc().width, s->Desc().height};
    if (!Inside(dr, d->Desc()) || !Inside(sr, s->Desc())) return GfxErr::InvalidArg;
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
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s->PixelFramebuffer());
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, d->PixelFramebuffer());
    gl.Disable(GL_SCISSOR_TEST);
    gl.BlitFramebuffer(sr.left, s->RowOf(sr.top), sr.right, s->RowOf(sr.bottom), dr.left, d->RowOf(dr.top), dr.right,
                       d->RowOf(dr.bottom), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    d->GpuWritten();
    dirty_ = true;
    return GlErrorResult(gl);
  }

  GfxResult ColorFill(GfxSurface* dst, const GfxRect* rect, uint32_t nativeValue) override {
    Flush();
    auto* d = Own(dst);
    if (!d) return GfxErr::InvalidArg;
    const GfxRect r = rect ? *rect : GfxRect{0, 0, d->Desc().width, d->Desc().height};
    if (!Inside(r, d->Desc())) return GfxErr::InvalidArg;
    const GlFuncs& gl = shared_->gl;
    const bool whole = r.left == 0 && r.top == 0 && r.right == d->Desc().width && r.bottom == d->Desc().height;
    // Cleared to zero as it is made, a new picture (such as the line
    // calibration's target, drawn through the window and read by hand)
    // then never needs storage on the GPU, nor a read back.
    if (whole && d->FillLeavesItAsMade(nativeValue)) return GfxErr::Ok;
    if (!whole && NotDrawnInto(d) && d->FillByWriting(r, nativeValue)) {
      dirty_ = true;
      return GlErrorResult(gl);
    }
    float c[4];
    NativeToFloats(d->Desc().format, nativeValue, c);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, d->PixelFramebuffer());
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(r.left, std::min(d->RowOf(r.top), d->RowOf(r.bottom)), r.Width(), r.Height());
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(c[0], c[1], c[2], c[3]);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    d->GpuWritten();
    dirty_ = true;
    return GlErrorResult(gl);
  }

  GfxResult BeginScene() override {
    if (inScene_) return GfxErr::Fail;
    inScene_ = true;
    return GfxErr::Ok;
  }
  GfxResult EndScene() override {
    Flush();
    if (!inScene_) return GfxErr::SceneEndFailed;
    inScene_ = false;
    return GfxErr::Ok;
  }

  GfxResult Clear(uint32_t flags, uint32_t argb, float z) override {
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
    if (flags & GfxClear::Target) renderTarget_->GpuWritten();
    dirty_ = true;
    return GlErrorResult(gl);
  }

  GfxResult SetRenderTarget(const GfxSurfacePtr& surface) override {
    Flush();
    auto* s = Own(surface.get());
    if (!s || !(s->Desc().caps & GfxCaps::RenderTarget)) return GfxErr::InvalidArg;
    renderTarget_ = std::static_pointer_cast<GlSurface>(surface);
    viewport_ = {0, 0, s->Desc().width, s->Desc().height, 0.0f, 1.0f};
    dirty_ = true;
    return GfxErr::Ok;
  }
  GfxSurfacePtr GetRenderTarget() override { return renderTarget_; }

  GfxResult SetViewport(const GfxViewport& v) override {
    Flush();
    const GfxSurfaceDesc& d = renderTarget_->Desc();
    if (v.x < 0 || v.y < 0 || v.width < 0 || v.height < 0 || v.x + v.width > d.width ||
        v.y + v.height > d.height)
      return GfxErr::InvalidViewport;
    viewport_ = v;
    dirty_ = true;
    return GfxErr::Ok;
  }
  GfxViewport GetViewport() const override { return viewport_; }

  GfxResult SetRenderState(GfxRS state, uint32_t value) override {
    const int i = static_cast<int>(state);
    if (i < 0 || i >= static_cast<int>(GfxRS::Count)) return GfxErr::InvalidArg;
    if (rs_[i] == value) return GfxErr::Ok;
    Flush();
    rs_[i] = value;
    dirty_ = true;
    return GfxErr::Ok;
  }
  uint32_t GetRenderState(GfxRS state) const override {
    const int i = static_cast<int>(state);
    return i >= 0 && i < static_cast<int>(GfxRS::Count) ? rs_[i] : 0;
  }
  GfxResult SetTextureStageState(int32_t stage, GfxTSS state, uint32_t value) override {
    const int i = static_cast<int>(state);
    if (stage != 0 || i < 0 || i >= static_cast<int>(GfxTSS::Count)) return GfxErr::InvalidArg;
    if (tss_[i] == value) return GfxErr::Ok;
    Flush();
    tss_[i] = value;
    dirty_ = true;
    return GfxErr::Ok;
  }
  uint32_t GetTextureStageState(int32_t stage, GfxTSS state) const override {
    const int i = static_cast<int>(state);
    return stage == 0 && i >= 0 && i < static_cast<int>(GfxTSS::Count) ? tss_[i] : 0;
  }
  GfxResult SetTexture(int32_t stage, const GfxSurfacePtr& texture) override {
    if (stage != 0) return GfxErr::InvalidArg;
    if (texture && !Own(texture.get())) return GfxErr::InvalidArg;
    if (texture == texture_) return GfxErr::Ok;
    Flush();
    texture_ = std::static_pointer_cast<GlSurface>(texture);
    dirty_ = true;
    return GfxErr::Ok;
  }
  GfxResult SetTransform(GfxTransform which, const GfxMatrix& m) override {
    const int i = static_cast<int>(which);
    if (i < 0 || i > 2) return GfxErr::InvalidArg;
    if (transforms_[i] == m) return GfxErr::Ok;
    Flush();
    transforms_[i] = m;
    dirty_ = true;
    return GfxErr::Ok;
  }
  GfxResult GetTransform(GfxTransform which, GfxMatrix& m) override {
    const int i = static_cast<int>(which);
    if (i < 0 || i > 2) return GfxErr::InvalidArg;
    m = transforms_[i];
    return GfxErr::Ok;
  }
  GfxResult SetMaterial(const GfxMaterial& material) override {
    Flush();
    material_ = material;
    dirty_ = true;
    return GfxErr::Ok;
  }
  GfxResult SetLight(int32_t index, const GfxLight& light) override {
    Flush();
    if (index < 0 || index >= 8) return GfxErr::InvalidArg;
    if (light.type < GfxLightType::Point || light.type > GfxLightType::Directional)
      return GfxErr::InvalidArg;
    lights_[index] = light;
    dirty_ = true;
    return GfxErr::Ok;
  }
  GfxResult LightEnable(int32_t index, bool enable) override {
    Flush();
    if (index < 0 || index >= 8) return GfxErr::InvalidArg;
    lightOn_[index] = enable;
    dirty_ = true;
    return GfxErr::Ok;
  }

  GfxResult DrawPrimitive(int32_t type, uint32_t fvf, const void* vertices, uint32_t count,
                          uint32_t flags) override {
    uint32_t n = 0;
    const GLenum mode = PrimToGl(type, count, n);
    const int layout = Layout(fvf);
    if (!mode || layout < 0 || (!vertices && count)) return GfxErr::InvalidArg;
    if (n == 0) return GfxErr::Ok;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // Fans and lists drawn with unchanged state are gathered into one triangle list.
    if (mode == GL_TRIANGLE_FAN || mode == GL_TRIANGLES) {
      if (!pending_.empty() && layout != pendingLayout_) Flush();
      if (pending_.size() / 32 + n * 3 > kBatchVertices) Flush();
      pendingLayout_ = layout;
      const size_t first = pending_.size();
      if (mode == GL_TRIANGLES) {
        pending_.insert(pending_.end(), bytes, bytes + static_cast<size_t>(n) * 32);
      } else {
        for (uint32_t i = 1; i + 1 < n; ++i)
          for (uint32_t k : {0u, i, i + 1}) pending_.insert(pending_.end(), bytes + k * 32, bytes + k * 32 + 32);
      }
      if (pendingExact_) pendingExact_ = TexelsExact(pending_.data() + first, (pending_.size() - first) / 32, layout);
      // Pre-lit and pre-transformed vertices carry their diffuse colour at byte 16.
      if (first == 0) {
        pendingConst_ = layout != 0;
        if (pendingConst_) std::memcpy(&pendingDiffuse_, pending_.data() + 16, 4);
        pendingSameW_ = layout == 2;
        if (pendingSameW_) std::memcpy(&pendingRhw_, pending_.data() + 12, 4);
      }
      for (size_t at = first + 16; pendingConst_ && at < pending_.size(); at += 32)
        pendingConst_ = std::memcmp(pending_.data() + at, &pendingDiffuse_, 4) == 0;
      for (size_t at = first + 12; pendingSameW_ && at < pending_.size(); at += 32)
        pendingSameW_ = std::memcmp(pending_.data() + at, &pendingRhw_, 4) == 0;
      return GfxErr::Ok;
    }
    Flush();
    const GlFuncs& gl = shared_->gl;
    Prepare(layout);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 32, vertices, GL_STREAM_DRAW);
    gl.DrawArrays(mode, 0, static_cast<GLsizei>(n));
    renderTarget_->GpuWritten();
    return GlErrorResult(gl);
  }

  // Draws the gathered triangles with the state they were gathered under.
  void Flush() {
    if (pending_.empty()) return;
    const GlFuncs& gl = shared_->gl;
    Prepare(pendingLayout_, pendingExact_, pendingConst_, pendingSameW_);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pending_.size()), pending_.data(), GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(pending_.size() / 32));
    pending_.clear();
    pendingExact_ = true;
    pendingConst_ = false;
    pendingSameW_ = false;
    renderTarget_->GpuWritten();
  }

  GfxResult DrawIndexedPrimitive(int32_t type, uint32_t fvf, const void* vertices,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint32_t flags) override {
    Flush();
    uint32_t n = 0;
    const GLenum mode = PrimToGl(type, indexCount, n);
    const int layout = Layout(fvf);
    if (!mode || layout < 0 || (!vertices && vertexCount) || (!indices && indexCount))
      return GfxErr::InvalidArg;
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

  GfxResult Present() override {
    Flush();
    const GlFuncs& gl = shared_->gl;
    const GfxSurfaceDesc& d = backBuffer_->Desc();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // Where the window keeps its pixels from frame to frame and has the back
    // buffer's size, frames are drawn straight into it: no copy, and no wait
    // for the driver to finish a frame before the copy can read it.
    const bool direct = DrawsInWindow();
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
      gl.BlitFramebuffer(0, 0, d.width, d.height, ox, oy + oh, ox + ow, oy, GL_COLOR_BUFFER_BIT,
                         ow == d.width && oh == d.height ? GL_NEAREST : GL_LINEAR);
    }
    // The window now holds the frame: the next ones are drawn there.
    if (direct) backBuffer_->EnterWindow();
    PresentFrame(dw, dh);
    return GlErrorResult(gl);
  }

  GfxResult GetFlipStatus() override { return GfxErr::Ok; }
  GfxResult TestCooperativeLevel() override { return GfxErr::Ok; }
  GfxResult SetCooperativeLevelExclusive() override { return GfxErr::Ok; }
  GfxResult RestoreAllSurfaces() override { return GfxErr::Ok; }
  GfxResult WaitForVerticalBlank() override { return GfxErr::Ok; }
  void SetVsync(bool on) override { SDL_GL_SetSwapInterval(on ? 1 : 0); }
  GfxResult FlipToDesktop() override { return GfxErr::Ok; }

 private:
  // Shows the window's frame, then lets the driver run at most a frame ahead:
  // without a wait, a window that is never swapped (off-screen) would queue
  // frames without end.
  void PresentFrame(int width, int height) {
    const GlFuncs& gl = shared_->gl;
    if (GlFrameObserver observer = gFrameObserver.load()) {
      // An observer finds the window's size in the viewport.
      gl.Viewport(0, 0, width, height);
      gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      observer();
    }
    SDL_GL_SwapWindow(window_);
    dirty_ = true;
    if (!fenceSync_) return;
    framesInFlight_.push_back(fenceSync_(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    while (framesInFlight_.size() > kFramesAhead) {
      clientWaitSync_(framesInFlight_.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
      deleteSync_(framesInFlight_.front());
      framesInFlight_.pop_front();
    }
  }

  // Whether the window's drawing surface keeps its pixels after a swap: an
  // off-screen surface is never swapped; a window may promise to preserve.
  // Known only for EGL surfaces.
  struct EglProcs {
    void* (*getCurrentDisplay)() = nullptr;
    void* (*getCurrentSurface)(int32_t) = nullptr;
    unsigned (*querySurface)(void*, void*, int32_t, int32_t*) = nullptr;
  };
  static constexpr int32_t kEglWidth = 0x3057, kEglHeight = 0x3056, kEglDraw = 0x3059, kEglSwapBehavior = 0x3093,
                           kEglBufferPreserved = 0x3094;
  bool QueryWindowSurface(int32_t attribute, int32_t& value) const {
    if (!egl_.getCurrentDisplay || !egl_.getCurrentSurface || !egl_.querySurface) return false;
    void* display = egl_.getCurrentDisplay();
    void* surface = egl_.getCurrentSurface(kEglDraw);
    return display && surface && egl_.querySurface(display, surface, attribute, &value);
  }
  bool DrawsInWindow() const {
    const GfxSurfaceDesc& d = backBuffer_->Desc();
    return clipControl_ && displayFormat_ == GfxFormat::X8R8G8B8 && !backBuffer_->DepthAttached() && windowKept_ &&
           WindowSurfaceIs(d.width, d.height);
  }
  bool WindowSurfaceIs(int width, int height) const {
    int32_t w = 0, h = 0;
    return QueryWindowSurface(kEglWidth, w) && QueryWindowSurface(kEglHeight, h) && w == width && h == height;
  }
  void LoadPresentProcs() {
    auto proc = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    fenceSync_ = reinterpret_cast<PFNGLFENCESYNCPROC>(proc("glFenceSync"));
    clientWaitSync_ = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(proc("glClientWaitSync"));
    deleteSync_ = reinterpret_cast<PFNGLDELETESYNCPROC>(proc("glDeleteSync"));
    if (!fenceSync_ || !clientWaitSync_ || !deleteSync_) fenceSync_ = nullptr;
    // Entry points resolve whether or not the driver has them: ask for the feature.
    const GlFuncs& gl = shared_->gl;
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    bool clip = major > 4 || (major == 4 && minor >= 5);
    auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(proc("glGetStringi"));
    GLint count = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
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
    windowKept_ = (driver && std::strcmp(driver, "offscreen") == 0) ||
                   (QueryWindowSurface(kEglSwapBehavior, behaviour) && behaviour == kEglBufferPreserved);
    GlErrorResult(gl);
  }

  GlSurface* Own(GfxSurface* s) {
    auto* g = dynamic_cast<GlSurface*>(s);
    if (!g || !shared_->surfaces.count(g)) return nullptr;
    return g;
  }
  // Neither the back buffer nor the current target: copying into or out of
  // it outside a draw does not wait for its rendering.
  bool NotDrawnInto(const GlSurface* s) const {
    return s != renderTarget_.get() && s != backBuffer_.get() && !s->InWindow();
  }
  static bool Inside(const GfxRect& r, const GfxSurfaceDesc& d) {
    return r.left >= 0 && r.top >= 0 && r.right <= d.width && r.bottom <= d.height && !r.Empty();
  }
  static int Layout(uint32_t fvf) {
    if (fvf == GfxFvf::Vertex) return 0;
    if (fvf == GfxFvf::LVertex) return 1;
    if (fvf == GfxFvf::TLVertex) return 2;
    return -1;
  }

  void ResetRegisters() {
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

  struct Program {
    GLuint id = 0;
    Uniforms u{};
  };

  CombinerKey CurrentKey(int layout) const {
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
    if (k.alphaFunc == GfxCmp::GreaterEqual && (RS(GfxRS::AlphaRef) & 0xFF) <= 1 && RS(GfxRS::AlphaBlendEnable) &&
        src == GfxBlend::SrcAlpha && (dst == GfxBlend::InvSrcAlpha || dst == GfxBlend::One))
      k.alphaFunc = 0;
    return k;
  }

  // The program for a combiner key, compiled on first use; null when it fails.
  const Program* ProgramFor(const CombinerKey& key, std::string* error) {
    const uint64_t packed = key.Pack();
    auto it = programs_.find(packed);
    if (it != programs_.end()) return it->second.id ? &it->second : nullptr;
    const GlFuncs& gl = shared_->gl;
    Program& p = programs_[packed];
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
    GLuint vs = compile(GL_VERTEX_SHADER, WithUvQualifier(std::string(kVertexCommon) + (key.lit ? kLitVertexMain : kPlainVertexMain), key.affineUv));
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
    if (vs) gl.DeleteShader(vs);
    if (fs) gl.DeleteShader(fs);
    if (!p.id) {
      SDL_Log("OpenGL shader: %s", log.c_str());
      if (error) *error = log;
      return nullptr;
    }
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

  bool BuildProgram(std::string& error) {
    CombinerKey k{};
    k.colorOp = GfxTOP::Modulate;
    k.colorArg1 = GfxTA::Texture;
    k.colorArg2 = GfxTA::Current;
    k.alphaOp = GfxTOP::SelectArg1;
    k.alphaArg1 = GfxTA::Texture;
    return ProgramFor(k, &error) != nullptr;
  }

  uint32_t RS(GfxRS s) const { return rs_[static_cast<int>(s)]; }
  uint32_t TSS(GfxTSS s) const { return tss_[static_cast<int>(s)]; }

  // Triangles are clipped to the viewport by the view volume already; the
  // scissor is needed only for clears (and kept off for draws, where it costs
  // the software rasteriser its fast paths).
  void BindTarget(bool scissor) {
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
    const int y = window ? renderTarget_->RowOf(viewport_.y + viewport_.height) : viewport_.y;
    gl.Viewport(viewport_.x, y, viewport_.width, viewport_.height);
    if (scissor) {
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(viewport_.x, y, viewport_.width, viewport_.height);
    } else {
      gl.Disable(GL_SCISSOR_TEST);
    }
  }

  void Prepare(int layout, bool exact = false, bool constDiffuse = false, bool sameW = false) {
    const GlFuncs& gl = shared_->gl;
    const bool hasTexture = texture_ && texture_ != renderTarget_;
    // The window has no depth buffer of ours, and cannot be sampled.
    if (RS(GfxRS::ZEnable) && renderTarget_->HasDepth()) renderTarget_->LeaveWindow();
    if (hasTexture) texture_->LeaveWindow();
    if (shared_->targetMoved) {
      shared_->targetMoved = false;
      dirty_ = true;
    }
    GLuint tex = 0;
    if (hasTexture) {
      tex = texture_->Texture();
      texture_->RefreshMips();
    }
    // Locks and uploads may have moved these bindings since the last draw.
    gl.BindFramebuffer(GL_FRAMEBUFFER, renderTarget_->PixelFramebuffer());
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, tex);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const bool white = constDiffuse && pendingDiffuse_ == 0xFFFFFFFFu;
    // Transformed vertices share w when the projection's last column is (0, 0, 0, w).
    const bool affine = layout == 2 ? sameW : ProjectedWIsConstant();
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
    if (constDiffuse) {
      float c[4];
      ColorToVec(pendingDiffuse_, c);
      gl.Uniform4fv(u_.diffuse, 1, c);
    }
    const GLuint sampler = exact ? exactSampler_ : sampler_;
    if (sampler != boundSampler_) {
      gl.BindSampler(0, sampler);
      boundSampler_ = sampler;
    }
  }

  bool ProjectedWIsConstant() const {
    const GfxMatrix wvp = Multiply(Multiply(transforms_[0], transforms_[1]), transforms_[2]);
    return wvp[3] == 0 && wvp[7] == 0 && wvp[11] == 0;
  }

  // Whether every triangle of a list samples its texture one texel per pixel,
  // unscaled, unrotated and with texel centres on pixel centres, so point
  // sampling gives exactly what the linear filter would.
  bool TexelsExact(const uint8_t* vertices, size_t count, int layout) const {
    if (!texture_ || texture_ == renderTarget_ || texture_->Mipmapped()) return false;
    if (TSS(GfxTSS::MagFilter) != GfxTFilter::Linear && TSS(GfxTSS::MinFilter) != GfxTFilter::Linear) return false;
    const double tw = texture_->Desc().width, th = texture_->Desc().height;
    GfxMatrix wvp{};
    if (layout != 2) wvp = Multiply(Multiply(transforms_[0], transforms_[1]), transforms_[2]);
    const double vw = std::max(viewport_.width, 1), vh = std::max(viewport_.height, 1);
    // Window position (pixel centres at .5), clip w, texel position.
    auto corner = [&](const uint8_t* v, double out[5]) {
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
        if (c[3] == 0) return false;
        out[0] = (c[0] / c[3] + 1) / 2 * vw + 0.5;
        out[1] = (1 - c[1] / c[3]) / 2 * vh + 0.5;
        out[2] = c[3];
      }
      out[3] = f[6] * tw;
      out[4] = f[7] * th;
      return true;
    };
    auto integral = [](double v) { return std::abs(v - std::round(v)) < 1e-3; };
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
      for (int a = 0; a < 2; ++a) {
        const double d1 = p[1][3 + a] - p[0][3 + a], d2 = p[2][3 + a] - p[0][3 + a];
        grad[a][0] = (d1 * fy - d2 * ey) / det;
        grad[a][1] = (d2 * ex - d1 * fx) / det;
      }
      constexpr double kScale = 1e-5;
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

  // Attaches the render target's depth buffer, cleared to its last cleared
  // value; the target stays bound, the scissor off.
  void EnsureDepth() {
    if (renderTarget_->DepthAttached() || !renderTarget_->HasDepth()) return;
    const GlFuncs& gl = shared_->gl;
    renderTarget_->LeaveWindow();
    renderTarget_->AttachDepth();
    gl.Disable(GL_SCISSOR_TEST);
    gl.DepthMask(GL_TRUE);
    gl.ClearDepth(renderTarget_->PendingDepth());
    gl.Clear(GL_DEPTH_BUFFER_BIT);
  }

  void ApplyFixedState() {
    const GlFuncs& gl = shared_->gl;
    if (RS(GfxRS::AlphaBlendEnable)) {
      gl.Enable(GL_BLEND);
      gl.BlendFunc(BlendToGl(RS(GfxRS::SrcBlend)), BlendToGl(RS(GfxRS::DestBlend)));
    } else {
      gl.Disable(GL_BLEND);
    }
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
    gl.SamplerParameteri(exactSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.SamplerParameteri(exactSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.SamplerParameteri(exactSampler_, GL_TEXTURE_WRAP_S, AddressToGl(TSS(GfxTSS::AddressU)));
    gl.SamplerParameteri(exactSampler_, GL_TEXTURE_WRAP_T, AddressToGl(TSS(GfxTSS::AddressV)));
    gl.BindSampler(0, sampler_);
    boundSampler_ = sampler_;
  }

  void ApplyUniforms(int layout) {
    const GlFuncs& gl = shared_->gl;
    const Program* program = ProgramFor(CurrentKey(layout), nullptr);
    if (!program) return;
    u_ = program->u;
    gl.UseProgram(program->id);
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
    gl.Uniform1f(u_.alphaRef, static_cast<float>(RS(GfxRS::AlphaRef) & 0xFF));
  }

  void ApplyLights() {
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
        pos[n * 3 + k] = l.position[0] * v[k] + l.position[1] * v[4 + k] + l.position[2] * v[8 + k] + v[12 + k];
        dir[n * 3 + k] = l.direction[0] * v[k] + l.direction[1] * v[4 + k] + l.direction[2] * v[8 + k];
      }
      att[n * 4] = l.type == GfxLightType::Directional ? 3.4e38f : l.range;
      att[n * 4 + 1] = l.attenuation0;
      att[n * 4 + 2] = l.attenuation1;
      att[n * 4 + 3] = l.attenuation2;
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

  SDL_Window* window_;
  std::shared_ptr<GlShared> shared_;
  GfxDeviceCaps caps_;
  GfxFormat displayFormat_ = GfxFormat::X8R8G8B8;
  std::shared_ptr<GlSurface> backBuffer_, renderTarget_, texture_;
  GfxViewport viewport_;
  uint32_t rs_[static_cast<int>(GfxRS::Count)] = {};
  uint32_t tss_[static_cast<int>(GfxTSS::Count)] = {};
  GfxMatrix transforms_[3];
  GfxMaterial material_;
  GfxLight lights_[8];
  bool lightOn_[8] = {};
  std::unordered_map<uint64_t, Program> programs_;
  GLuint vbo_ = 0, ibo_ = 0, sampler_ = 0;
  // Point sampling for draws whose texels land one to one on pixel centres,
  // where it gives the filtered result at a fraction of the cost.
  GLuint exactSampler_ = 0, boundSampler_ = 0;
  bool pendingExact_ = true;
  // The diffuse colour shared by every pending vertex, while they share one.
  bool pendingConst_ = false;
  uint32_t pendingDiffuse_ = 0;
  bool constDiffuse_ = false;  // of the program in use
  bool whiteDiffuse_ = false;
  bool affineUv_ = false;
  // The batch's pre-transformed vertices all have this rhw, while they share one.
  bool pendingSameW_ = false;
  float pendingRhw_ = 1.0f;
  GLuint vaos_[3] = {};
  Uniforms u_{};
  // The present path's optional entry points.
  PFNGLCLIPCONTROLPROC clipControl_ = nullptr;
  PFNGLFENCESYNCPROC fenceSync_ = nullptr;
  PFNGLCLIENTWAITSYNCPROC clientWaitSync_ = nullptr;
  PFNGLDELETESYNCPROC deleteSync_ = nullptr;
  EglProcs egl_;
  bool windowKept_ = false;
  bool clipUpperLeft_ = false;
  static constexpr size_t kFramesAhead = 1;
  std::deque<GLsync> framesInFlight_;
  bool dirty_ = true;
  int lastLayout_ = -1;
  static constexpr size_t kBatchVertices = 3 * 8192;
  std::vector<uint8_t> pending_;
  int pendingLayout_ = 0;
  bool inScene_ = false;
};

class GlDisplay final : public GfxDisplay {
 public:
  GlDisplay(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  ~GlDisplay() override {
    if (cursor_) SDL_FreeCursor(cursor_);
    if (ownContext_ && context_) SDL_GL_DeleteContext(context_);
  }

  bool SetSystemCursor(const std::vector<uint32_t>& argb, int32_t width, int32_t height, int32_t hotX,
                       int32_t hotY) override {
    if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height) return false;
    std::vector<uint32_t> pixels(argb.begin(), argb.begin() + static_cast<size_t>(width) * height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(pixels.data(), width, height, 32, width * 4,
                                                    0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (!surface) return false;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, std::clamp(hotX, 0, width - 1),
                                               std::clamp(hotY, 0, height - 1));
    SDL_FreeSurface(surface);
    if (!cursor) return false;
    SDL_SetCursor(cursor);
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = cursor;
    return true;
  }

  void ShowSystemCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

  GfxDesktopInfo Desktop() override {
    GfxDesktopInfo info;
    SDL_DisplayMode mode;
    const int index = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    if (SDL_GetDesktopDisplayMode(index, &mode) == 0) {
      info.width = mode.w;
      info.height = mode.h;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (window_ && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
      info.frameX = left;
      info.frameY = bottom;
      info.caption = std::max(0, top - bottom);
    }
    return info;
  }

  GfxResult CreateDevice(const GfxCreateParams& p, std::unique_ptr<GfxDevice>& out) override {
    out.reset();
    if (!window_ || p.width <= 0 || p.height <= 0) return GfxErr::InvalidArg;
    if (!context_) {
      context_ = SDL_GL_CreateContext(window_);
      if (!context_) {
        SDL_Log("OpenGL context: %s", SDL_GetError());
        return GfxErr::Fail;
      }
      ownContext_ = true;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return GfxErr::Fail;
    if (p.fullscreen) {
      // The window covers the display itself before it asks for full screen:
      // without a window manager nobody else resizes it, and SDL would report
      // the display's size for a window that kept its old one (the picture
      // cut, the pointer off). Where the display's bounds are unknown, the
      // game's size keeps the drawing surface whole.
      SDL_Rect bounds{};
      const int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
      if (SDL_GetDisplayBounds(index, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
      } else {
        SDL_SetWindowSize(window_, p.width, p.height);
      }
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, p.width, p.height);
    }
    auto shared = std::make_shared<GlShared>();
    if (!shared->gl.Load()) return GfxErr::Fail;
    auto device = std::make_unique<GlDevice>(window_, shared);
    std::string error;
    if (!device->Init(p, error)) {
      SDL_Log("OpenGL device: %s", error.c_str());
      return GfxErr::Fail;
    }
    out = std::move(device);
    return GfxErr::Ok;
  }

  void ShowMessage(const std::string& title, const std::string& text, int32_t icon) override {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      SDL_Log("%s: %s", title.c_str(), text.c_str());
      return;
    }
    const Uint32 flags = icon == 1 ? SDL_MESSAGEBOX_ERROR
                         : icon == 2 ? SDL_MESSAGEBOX_WARNING
                                     : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), window_);
  }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  bool ownContext_ = false;
  SDL_Cursor* cursor_ = nullptr;
};

}  // namespace

std::unique_ptr<GfxDisplay> CreateGlDisplay(void* sdlWindow, void* glContext) {
  return std::make_unique<GlDisplay>(static_cast<SDL_Window*>(sdlWindow),
                                     static_cast<SDL_GLContext>(glContext));
}

void SetGlFrameObserver(GlFrameObserver observer) { gFrameObserver = observer; }
