/*
 * Adapts the TWindowRenderer interface to the framework renderer; the bridge keeps no state of its
 * own and reaches the renderer through GetRenderer on every call.
 */
#pragma once
// The window system's drawing through the framework renderer.

#include "core/windows/windowservices.h"

class TRendererWindowBridge : public TWindowRenderer {
 public:
  bool BeginDraw() override;
  void EndDraw(bool present) override;
  TPixelRect GetViewport() const override;
  TPixelRect GetClipRect() const override;
  void PushViewport(const TPixelRect& rect) override;
  void PopViewport() override;
  void PushClipRect(const TPixelRect& rect) override;
  void PopClipRect() override;
  void FillRectangle(const TPixelRect& rect, const TRgbaColor& colour) override;
  bool Begin2d() override;
  void End2d() override;
  void DrawTexture(TTexture& texture, const TDrawParams& params) override;
  void SetBlendMode(int32_t mode) override;
  void SetCullMode(int32_t mode) override;
  void SetRenderTexture(TTexture* texture) override;
  void DrawVertices(int32_t primitive, const TTLVertex* vertices, int32_t count) override;
};
