// The drawing device over OpenGL 3.3 core. Direct3D's conventions are emulated
// here: surfaces are stored top-down (row 0 is the top), pixel centres sit on
// integer coordinates, depth runs from 0 to 1, colour and alpha share one pair
// of blend factors, and stage 0 of the texture combiner is a small shader fed
// from the persistent stage registers. The back buffer is an off-screen
// framebuffer of the game size, presented scaled into the window.
// gldevice.cpp makes surfaces, copies, fills, draws and presents;
// glstate.cpp turns the registers into GL state for a draw.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "backend/gfxdevice.h"
#include "backend/gl/glfuncs.h"
#include "backend/gl/glprograms.h"
#include "backend/gl/glstate.h"
#include "backend/gl/glsurface.h"

struct SDL_Window;

namespace glbackend {

class GlDevice final : public GfxDevice {
 public:
  GlDevice(SDL_Window* window, std::shared_ptr<GlShared> shared) : window_(window), shared_(shared) {}

  ~GlDevice() override;
  bool Init(const GfxCreateParams& p, std::string& error);
  const GfxDeviceCaps& Caps() const override { return caps_; }
  GfxFormat DisplayFormat() const override { return displayFormat_; }

  GfxResult CreateSurface(const GfxSurfaceDesc& desc, GfxSurfacePtr& out) override;
  GfxSurfacePtr BackBuffer() override { return backBuffer_; }

  GfxResult Blt(GfxSurface* dst, const GfxRect* dstRect, GfxSurface* src,
                const GfxRect* srcRect) override;
  GfxResult ColorFill(GfxSurface* dst, const GfxRect* rect, uint32_t nativeValue) override;
  GfxResult BeginScene() override {
    if (inScene_) return GfxErr::Fail;
    inScene_ = true;
    return GfxErr::Ok;
  }
  GfxResult EndScene() override;
  GfxResult Clear(uint32_t flags, uint32_t argb, float z) override;
  GfxResult SetRenderTarget(const GfxSurfacePtr& surface) override;
  GfxSurfacePtr GetRenderTarget() override { return renderTarget_; }

  GfxResult SetViewport(const GfxViewport& v) override;
  GfxViewport GetViewport() const override { return viewport_; }

  // The registers (glstate.cpp).
  GfxResult SetRenderState(GfxRS state, uint32_t value) override;
  uint32_t GetRenderState(GfxRS state) const override {
    const int i = static_cast<int>(state);
    return i >= 0 && i < static_cast<int>(GfxRS::Count) ? rs_[i] : 0;
  }
  GfxResult SetTextureStageState(int32_t stage, GfxTSS state, uint32_t value) override;
  uint32_t GetTextureStageState(int32_t stage, GfxTSS state) const override {
    const int i = static_cast<int>(state);
    return stage == 0 && i >= 0 && i < static_cast<int>(GfxTSS::Count) ? tss_[i] : 0;
  }
  GfxResult SetTexture(int32_t stage, const GfxSurfacePtr& texture) override;
  GfxResult SetTransform(GfxTransform which, const GfxMatrix& m) override;
  GfxResult GetTransform(GfxTransform which, GfxMatrix& m) override;
  GfxResult SetMaterial(const GfxMaterial& material) override;
  GfxResult SetLight(int32_t index, const GfxLight& light) override;
  GfxResult LightEnable(int32_t index, bool enable) override;

  GfxResult DrawPrimitive(int32_t type, uint32_t fvf, const void* vertices, uint32_t count,
                          uint32_t flags) override;

  // Draws the gathered triangles with the state they were gathered under.
  void Flush();
  GfxResult DrawIndexedPrimitive(int32_t type, uint32_t fvf, const void* vertices,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint32_t flags) override;
  GfxResult Present() override;

  GfxResult GetFlipStatus() override { return GfxErr::Ok; }
  GfxResult TestCooperativeLevel() override { return GfxErr::Ok; }
  GfxResult SetCooperativeLevelExclusive() override { return GfxErr::Ok; }
  GfxResult RestoreAllSurfaces() override { return GfxErr::Ok; }
  GfxResult WaitForVerticalBlank() override { return GfxErr::Ok; }
  void SetVsync(bool on) override;
  GfxResult FlipToDesktop() override { return GfxErr::Ok; }

 private:
  // Shows the window's frame, then lets the driver run at most a frame ahead:
  // without a wait, a window that is never swapped (off-screen) would queue
  // frames without end.
  void PresentFrame(int width, int height);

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
  bool QueryWindowSurface(int32_t attribute, int32_t& value) const;
  bool DrawsInWindow() const {
    const GfxSurfaceDesc& d = backBuffer_->Desc();
    return clipControl_ && displayFormat_ == GfxFormat::X8R8G8B8 && !backBuffer_->DepthAttached() && windowKept_ &&
           WindowSurfaceIs(d.width, d.height);
  }
  bool WindowSurfaceIs(int width, int height) const {
    int32_t w = 0, h = 0;
    return QueryWindowSurface(kEglWidth, w) && QueryWindowSurface(kEglHeight, h) && w == width && h == height;
  }
  void LoadPresentProcs();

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
  static int Layout(uint32_t fvf);
  bool BuildProgram(std::string& error);

  // Register state for a draw (glstate.cpp).
  void ResetRegisters();
  CombinerKey CurrentKey(int layout) const;
  uint32_t RS(GfxRS s) const { return rs_[static_cast<int>(s)]; }
  uint32_t TSS(GfxTSS s) const { return tss_[static_cast<int>(s)]; }

  // Triangles are clipped to the viewport by the view volume already; the
  // scissor is needed only for clears (and kept off for draws, where it costs
  // the software rasteriser its fast paths).
  void BindTarget(bool scissor);
  void Prepare(int layout, bool exact = false, bool constDiffuse = false, bool sameW = false);
  bool ProjectedWIsConstant() const {
    const GfxMatrix wvp = Multiply(Multiply(transforms_[0], transforms_[1]), transforms_[2]);
    return wvp[3] == 0 && wvp[7] == 0 && wvp[11] == 0;
  }

  // Whether every triangle of a list samples its texture one texel per pixel,
  // unscaled, unrotated and with texel centres on pixel centres, so point
  // sampling gives exactly what the linear filter would.
  bool TexelsExact(const uint8_t* vertices, size_t count, int layout) const;

  // Attaches the render target's depth buffer, cleared to its last cleared
  // value; the target stays bound, the scissor off.
  void EnsureDepth();
  void ApplyFixedState();
  void ApplyUniforms(int layout);
  void ApplyLights();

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
  GlProgramCache programs_;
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

}  // namespace glbackend
