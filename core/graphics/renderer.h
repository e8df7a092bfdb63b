// The one drawing front end: a state machine of frame, 2-D and 3-D blocks and
// render targets, the clip-rectangle stack, frame statistics with the Alt+F1
// overlay, and everything else passed on to the display handler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/colour.h"
#include "core/base/rect.h"
#include "core/base/xform.h"
#include "core/graphics/displayhandler.h"

class TTexture;
class TVertexSet;

struct TRendererState {
  int32_t frameIndex = 0;
  float frameRate = 0;
  uint32_t frameTimes[15] = {};
  bool overlayVisible = false;
  std::shared_ptr<TTexture> renderTexture;
  std::vector<TPixelRect> clipStack;
  bool in2d = false, in3d = false, inDraw = false, inRenderTarget = false;
};

// Draws the statistics overlay text; set by the text system (the overlay is a
// text block of mark-up drawn in red at size 16 into (0, 0, 512, 512)).
using TOverlayTextDrawer = void (*)(const std::string& markup);
void SetOverlayTextDrawer(TOverlayTextDrawer drawer);

class TRenderer {
 public:
  TRenderer();
  ~TRenderer();
  TRenderer(const TRenderer&) = delete;
  TRenderer& operator=(const TRenderer&) = delete;

  TDxDisplayHandler& Backend() { return *backend_; }
  const TRendererState& State() const { return state_; }

  bool BeginDraw();
  GfxResult EndDraw(bool present);
  bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture, int32_t kind);
  // The same for a surface already resolved from a texture.
  bool BeginRenderTarget(const TTextureSurfaceInfo& texture, int32_t kind);
  void EndRenderTarget();
  bool Begin2d();
  void End2d();
  bool Begin3d();
  void End3d();
  bool IsIn2d() const { return state_.in2d; }
  bool IsIn3d() const { return state_.in3d; }
  bool IsDrawing() const { return state_.inDraw || state_.inRenderTarget; }

  void DrawVertices(int32_t primitiveType, const TVertexSet& set);
  void DrawIndexedVertices(int32_t primitiveType, const TVertexSet& set, const uint16_t* indices, uint32_t count);
  void FillRectangle(TPixelRect rect, const TRgbaColor& colour, const std::shared_ptr<TTexture>& target = nullptr);
  void SetRenderTexture(const std::shared_ptr<TTexture>& texture);
  std::shared_ptr<TTexture> GetRenderTexture() const { return state_.renderTexture; }
  void SetBlendMode(int32_t mode);
  void SetCullMode(int32_t kind);
  void SetTextureAddressing(int32_t u, int32_t v);
  void SetTextureFilter(int32_t kind);
  void SetViewTransform(const TXform4x4& m);
  void GetViewTransform(TXform4x4& m);
  void SetAmbientLight(const TRgbaColor& colour);
  void SetLight(int32_t index, const TLightDesc* light);

  void PushClipRect(const TPixelRect& rect);
  void PopClipRect();
  TPixelRect GetClipRect() const;
  void GetViewport(TPixelRect& rect) const;
  void PushViewport(const TPixelRect& rect);
  void PopViewport();

  void SetOption(const std::string& key, const std::string& value);
  std::string GetOption(const std::string& key) const;
  bool ToggleOverlay();
  bool NeedsSquareTextures() const { return backend_->NeedsSquareTextures(); }
  float GetFrameRate() const { return state_.frameRate; }
  // The overlay's text for the current statistics.
  std::string FormatOverlayText() const;

 private:
  void DrawOverlay();

  TRendererState state_;
  TDxDisplayHandler* backend_;
};

TRenderer* GetRenderer();
// The renderer when it exists; never creates it.
TRenderer* PeekRenderer();
void DestroyRenderer();

class TDraw2dScope {
 public:
  TDraw2dScope();
  ~TDraw2dScope();
  TDraw2dScope(const TDraw2dScope&) = delete;
  TDraw2dScope& operator=(const TDraw2dScope&) = delete;
  bool Began() const { return began_ != 0; }

 private:
  uint8_t began_ = 0;
};

