// A picture of the OpenGL device: a GL texture, made when the GPU first
// needs it, with a CPU copy while the program reads or writes its bytes.
// Stored top-down (row 0 is the top), as the device's callers expect.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "backend/gfxdevice.h"
#include "backend/gl/glfuncs.h"

namespace glbackend {

struct GlFormat {
  GLenum internal = 0, format = 0, type = 0;
  bool opaque = false;  // no alpha channel: sampled alpha reads 1
};

GlFormat ToGl(GfxFormat f);
// A native value as exact floats, so the GPU stores the same bits again.
void NativeToFloats(GfxFormat format, uint32_t value, float out[4]);
// Ok, or the failure the GL errors raised since the last call stand for.
GfxResult GlErrorResult(const GlFuncs& gl);

class GlSurface;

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

  GfxResult Lock(const GfxRect* rect, uint32_t flags, GfxLockedRect& out) override;
  GfxResult Unlock() override;
  bool IsLost() const override { return !shared_->alive; }
  GfxResult Restore() override { return shared_->alive ? GfxErr::Ok : GfxErr::SurfaceLost; }

  // The GL texture, uploaded from the CPU copy when that is newer.
  GLuint Texture();

  // Pictures written whole go straight to the GPU, without a CPU copy; a
  // surface read back before keeps its copy as the master (see ReadBack).
  GfxResult WriteAll(const uint8_t* rows, int32_t pitch) override;

  // A framebuffer with this surface as its colour; a target's depth buffer
  // is added by EnsureDepth.
  GLuint Framebuffer();

  // Whether the surface can have a depth buffer (render targets).
  bool HasDepth() const { return depth_; }
  bool DepthAttached() const { return depthRb_ != 0; }
  // A target's depth buffer is made on the first draw that tests depth: an
  // attached one costs the software rasteriser on every 2-D draw, though
  // unused. Until then a depth clear only records its value.
  float PendingDepth() const { return pendingDepth_; }
  void SetPendingDepth(float z) { pendingDepth_ = z; }
  // Attaches the depth buffer; leaves this surface's framebuffer bound.
  void AttachDepth();
  bool Complete() const { return complete_; }
  void GpuWritten() {
    gpuDirty_ = true;
    if (desc_.mipmaps) mipsStale_ = true;
  }
  bool Mipmapped() const { return desc_.mipmaps; }
  void RefreshMips();

  // The back buffer may keep its pixels in the window's own framebuffer, rows
  // bottom-up, where a frame needs no copy to be shown. Anything that reads or
  // writes them as a texture brings them back first.
  bool InWindow() const { return inWindow_; }
  void EnterWindow() { inWindow_ = true; }
  // Copies the window's pixels into this surface's framebuffer; the caller has
  // drawn everything pending already.
  void LeaveWindow();
  // The framebuffer holding the pixels, and the GL rows of a rectangle's top
  // and bottom edges in it (reversed in the window, which is bottom-up).
  GLuint PixelFramebuffer() { return inWindow_ ? 0 : Framebuffer(); }
  int RowOf(int y) const { return inWindow_ ? desc_.height - y : y; }

  void ReleaseGl();

  // Fills part of a surface by writing its pixels rather than drawing: a
  // clear of part of a surface costs the software rasteriser a shader of its
  // own. A current CPU copy takes the fill and goes up on next use; else the
  // rectangle is written to the GPU copy. Bits a format leaves unused are
  // set, as a clear sets them.
  bool FillByWriting(const GfxRect& r, uint32_t native);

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
  void CopyRectFromCpu(const GfxRect& r, std::vector<uint8_t>& out);
  void CopyRectToCpu(const GfxRect& r, const std::vector<uint8_t>& in);

 private:
  // The CPU copy, made when first needed: read from the GPU when that holds
  // newer pixels, else cleared like the surface itself.
  void SyncCpu();

  // A render target's storage starts empty and is cleared by the driver: no
  // zeros to make and copy on the main thread. False (no storage left) when
  // its framebuffer cannot be drawn into.
  bool StartCleared();

  // The GL texture and its storage, filled from `pixels`.
  void MakeStorage(const void* pixels);
  void Upload();

  // The window's rows of r, top-down, into windowRows_.
  void ReadWindow(const GfxRect& r);
  void ReadBack();

  // Reads GL rows y.. of a framebuffer as they lie, bottom row first.
  void ReadFramebuffer(GLuint fbo, int x, int y, int w, int h, void* out);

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

}  // namespace glbackend
