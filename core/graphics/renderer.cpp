/*
 * A single lazily made TRenderer checks the order of drawing calls and passes them to the display
 * handler it creates. BeginDraw or BeginRenderTarget opens drawing, Begin2d or Begin3d opens one
 * block inside it, draws need an open block, and the matching End calls close them in reverse.
 * Out-of-order calls are logged and refused rather than passed on. EndDraw also keeps a 15-frame
 * timing ring for the frame rate and draws the overlay, and TDraw2dScope opens a 2-D block only
 * when none is open and closes only what it opened.
 */
#include "core/graphics/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/files/log.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/graphics/vertexset.h"

namespace {

TRenderer* gRenderer = nullptr;
TOverlayTextDrawer gOverlayDrawer = nullptr;

// A missing or non-numeric setting reads as 0.
int32_t SettingInt(const char* key) {
  return static_cast<int32_t>(std::strtol(GetDisplayHost().GetSetting(key, "").c_str(), nullptr, 10));
}

}  // namespace

void SetOverlayTextDrawer(TOverlayTextDrawer drawer) { gOverlayDrawer = drawer; }

TRenderer* GetRenderer() {
  // Allocation failure leaves the renderer null, so GetRenderer may return null.
  if (!gRenderer) gRenderer = new (std::nothrow) TRenderer();
  return gRenderer;
}

TRenderer* PeekRenderer() { return gRenderer; }

void DestroyRenderer() {
  TRenderer* r = gRenderer;
  // Cleared before the delete, so PeekRenderer returns null while the destructor runs.
  gRenderer = nullptr;
  delete r;
}

TRenderer::TRenderer() : backend_(CreateDisplayHandler()) {}

TRenderer::~TRenderer() {
  if (gRenderer == this) gRenderer = nullptr;
  DestroyDisplayHandler();
  backend_ = nullptr;
}

bool TRenderer::BeginDraw() {
  state_.inDraw = backend_->BeginDraw();
  return state_.inDraw;
}

GfxResult TRenderer::EndDraw(bool present) {
  if (state_.inRenderTarget) {
    // Ending a render target with EndDraw would leave it open for good.
    LogPrintf("ERROR: EndDraw called inside a render target; ending the render target");
    // In this case no frame time is recorded and the overlay is not drawn.
    EndRenderTarget();
    return GfxErr::Ok;
  }
  const uint32_t now = GetDisplayHost().GetTime();
  state_.frameTimes[state_.frameIndex] = now;
  // When the index wraps to 0 the rate is 15000 over the time since slot 0 was written, so an
  // elapsed 500 gives 30.0; unsigned subtraction survives a timer wrap, and an elapsed 0 keeps the
  // old rate.
  state_.frameIndex = (state_.frameIndex + 1) % 15;
  if (state_.frameIndex == 0) {
    const uint32_t elapsed = now - state_.frameTimes[0];
    if (elapsed != 0) state_.frameRate = 15000.0f / static_cast<float>(elapsed);
  }
  // Drawn before inDraw is cleared, so the Begin2d inside DrawOverlay still passes its IsDrawing
  // check.
  if (state_.overlayVisible) DrawOverlay();
  state_.inDraw = false;
  return backend_->EndDraw(present);
}

std::string TRenderer::FormatOverlayText() const {
  char text[512];
  // The version digits are fixed literals; memory counts are divided by 1024 for kB, and snprintf
  // cuts the text at 511 characters.
  std::snprintf(text, sizeof text,
                "Fernwork Version %d.%d.%d.%d<br>%f FPS<tab pos='150'>Sprites: %d<br>Mem: %dkB<tab "
                "pos='150'>TexMem: %dkB<br>MaxMem: %dkB<tab pos='150'>MaxTexMem: %dkB<br>",
                4, 0, 23, 1, static_cast<double>(state_.frameRate), SettingInt("current_sprite_count"),
                GetMemoryInUse() / 1024, SettingInt("texture_ram_allocated") / 1024, GetMemoryPeak() / 1024,
                SettingInt("max_texture_ram_allocated") / 1024);
  return text;
}

void TRenderer::DrawOverlay() {
  const std::string text = FormatOverlayText();
  // Begin2d refuses when a 2-D or 3-D block is already open; the overlay is drawn anyway, and
  // End2d runs only if this call opened the block.
  const bool began = Begin2d();
  FillRectangle(TPixelRect(0, 0, 300, 64), TRgbaColor(0, 0, 0, 0));
  if (gOverlayDrawer) gOverlayDrawer(text);
  if (began) End2d();
}

bool TRenderer::BeginRenderTarget(const std::shared_ptr<TTexture>& texture, int32_t kind) {
  // The local copy holds a reference to the texture for the length of the call.
  const std::shared_ptr<TTexture> keep = texture;
  return BeginRenderTarget(GetTextureSurfaceInfo(keep.get()), kind);
}

bool TRenderer::BeginRenderTarget(const TTextureSurfaceInfo& info, int32_t kind) {
  // Render targets do not nest and cannot open inside a frame; on success both flags are set, so
  // IsDrawing holds without a BeginDraw.
  if ((info.flags & kTextureFlagSimple) || state_.inDraw || state_.inRenderTarget) return false;
  const bool ok = backend_->BeginRenderTarget(info, kind);
  state_.inRenderTarget = ok;
  state_.inDraw = ok;
  return ok;
}

void TRenderer::EndRenderTarget() {
  // Both flags are cleared even when the backend had nothing open.
  backend_->EndRenderTarget();
  state_.inRenderTarget = false;
  state_.inDraw = false;
}

bool TRenderer::Begin2d() {
  if (state_.in2d) {
    LogPrintf("Begin2d called when already in Begin2d state");
    return false;
  }
  // 2-D and 3-D blocks exclude each other.
  if (state_.in3d) {
    LogPrintf("Begin2d called when already in Begin3d state");
    return false;
  }
  if (!IsDrawing()) {
    LogPrintf("ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!");
    return false;
  }
  state_.in2d = backend_->Begin2d();
  return state_.in2d;
}

void TRenderer::End2d() {
  if (!state_.in2d) {
    LogPrintf("End2d called when not in Begin2d state");
    return;
  }
  if (!IsDrawing()) LogPrintf("ERROR: Calling End2d after EndDraw or EndRenderTarget!");
  // The render texture reference is dropped with the block.
  state_.renderTexture.reset();
  backend_->End2d();
  state_.in2d = false;
}

bool TRenderer::Begin3d() {
  if (state_.in2d) {
    LogPrintf("Begin3d called when already in Begin2d state");
    return false;
  }
  if (state_.in3d) {
    LogPrintf("Begin3d called when already in Begin3d state");
    return false;
  }
  if (!IsDrawing()) {
    LogPrintf("ERROR: Calling Begin3d outside of a BeginDraw or BeginRenderTarget block!");
    return false;
  }
  state_.in3d = backend_->Begin3d();
  return state_.in3d;
}

void TRenderer::End3d() {
  if (!state_.in3d) {
    LogPrintf("End3d called when not in Begin3d state");
    return;
  }
  if (!IsDrawing()) LogPrintf("Calling End3d after EndDraw or EndRenderTarget!");
  backend_->End3d();
  state_.in3d = false;
}

void TRenderer::DrawVertices(int32_t primitiveType, const TVertexSet& set) {
  // Draws outside a 2-D or 3-D block are logged and dropped.
  if (!state_.in2d && !state_.in3d) {
    LogPrintf("DrawVertices called when not in Begin2d or Begin3d state");
    return;
  }
  backend_->DrawVertices(primitiveType, set);
}

void TRenderer::DrawIndexedVertices(int32_t primitiveType, const TVertexSet& set, const uint16_t* indices,
                                    uint32_t count) {
  if (!state_.in2d && !state_.in3d) {
    LogPrintf("DrawIndexedVertices called when not in Begin2d or Begin3d state");
    return;
  }
  backend_->DrawIndexedVertices(primitiveType, set, indices, count);
}

void TRenderer::FillRectangle(TPixelRect rect, const TRgbaColor& colour, const std::shared_ptr<TTexture>& target) {
  const std::shared_ptr<TTexture> keep = target;
  const TTextureSurfaceInfo info = GetTextureSurfaceInfo(keep.get());
  // With no target the rectangle is taken relative to the viewport and clipped to it: viewport
  // (100, 50, 900, 650) turns (0, 0, 300, 64) into (100, 50, 400, 114). A target without a surface
  // draws nothing.
  if (!keep) {
    TPixelRect vp;
    GetViewport(vp);
    rect = TPixelRect(rect.left + vp.left, rect.top + vp.top, rect.right + vp.left, rect.bottom + vp.top);
    rect = IntersectRects(rect, vp);
  } else if (!info.surface) {
    return;
  }
  backend_->FillRectangle(rect, colour, info);
}

void TRenderer::SetRenderTexture(const std::shared_ptr<TTexture>& texture) {
  std::shared_ptr<TTexture> keep = texture;
  TTextureSurfaceInfo info = GetTextureSurfaceInfo(keep.get());
  // Simple textures are never bound: both the kept reference and the surface handed on become
  // empty.
  if (info.flags & kTextureFlagSimple) {
    keep.reset();
    info = {};
  }
  state_.renderTexture = keep;
  backend_->SetTexture(info.surface);
}

void TRenderer::SetBlendMode(int32_t mode) { backend_->SetBlendMode(mode); }
void TRenderer::SetCullMode(int32_t kind) { backend_->SetCullMode(kind); }
void TRenderer::SetTextureAddressing(int32_t u, int32_t v) { backend_->SetTextureAddressing(u, v); }
void TRenderer::SetTextureFilter(int32_t kind) { backend_->SetTextureFilter(kind); }
void TRenderer::SetViewTransform(const TXform4x4& m) { backend_->SetViewTransform(m); }
void TRenderer::GetViewTransform(TXform4x4& m) { backend_->GetViewTransform(m); }
void TRenderer::SetAmbientLight(const TRgbaColor& colour) { backend_->SetAmbientLight(colour); }
void TRenderer::SetLight(int32_t index, const TLightDesc* light) { backend_->SetLight(index, light); }

void TRenderer::PushClipRect(const TPixelRect& rect) {
  state_.clipStack.push_back(rect);
  backend_->SetClipRect(rect);
}

void TRenderer::PopClipRect() {
  // The bottom entry is never popped; with one or no entries nothing changes and the backend clip
  // stays.
  if (state_.clipStack.size() < 2) return;
  state_.clipStack.pop_back();
  backend_->SetClipRect(state_.clipStack.back());
}

TPixelRect TRenderer::GetClipRect() const {
  // An empty stack gives a default rectangle, which the display handler's FillRectangle treats as
  // no clip.
  return state_.clipStack.empty() ? TPixelRect() : state_.clipStack.back();
}

void TRenderer::GetViewport(TPixelRect& rect) const {
  backend_->GetViewportRect(rect.left, rect.top, rect.right, rect.bottom);
}

void TRenderer::PushViewport(const TPixelRect& rect) { backend_->PushViewport(rect); }
void TRenderer::PopViewport() { backend_->PopViewport(); }

void TRenderer::SetOption(const std::string& key, const std::string& value) { backend_->SetOption(key, value); }
std::string TRenderer::GetOption(const std::string& key) const { return backend_->GetOption(key); }

bool TRenderer::ToggleOverlay() {
  const bool previous = state_.overlayVisible;
  state_.overlayVisible = !previous;
  // Returns the visibility before the toggle.
  return previous;
}

TDraw2dScope::TDraw2dScope() {
  TRenderer* r = GetRenderer();
  // Nested in an open 2D block there is nothing to begin (nor to end).
  began_ = r && !r->IsIn2d() && r->Begin2d() ? 1 : 0;
}

TDraw2dScope::~TDraw2dScope() {
  if (began_) {
    // PeekRenderer is used so the destructor never creates a renderer; if it is already gone
    // nothing is ended.
    if (TRenderer* r = PeekRenderer()) r->End2d();
    began_ = 0;
  }
}
