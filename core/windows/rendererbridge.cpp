/*
 * Forwards the window system's drawing calls to the renderer from GetRenderer, treating a missing
 * renderer as nothing to draw. BeginDraw and Begin2d then report false, rects come back
 * default-constructed, and the other calls do nothing. Two calls adapt their input:
 * SetRenderTexture turns a raw texture pointer into a shared one, and DrawVertices shifts
 * window-relative vertices by the viewport origin.
 */
#include "core/windows/rendererbridge.h"

#include <vector>

#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"

bool TRendererWindowBridge::BeginDraw() {
  TRenderer* renderer = GetRenderer();
  return renderer && renderer->BeginDraw();
}

void TRendererWindowBridge::EndDraw(bool present) {
  if (TRenderer* renderer = GetRenderer()) renderer->EndDraw(present);
}

TPixelRect TRendererWindowBridge::GetViewport() const {
  TPixelRect rect;
  if (TRenderer* renderer = GetRenderer()) renderer->GetViewport(rect);
  return rect;
}

TPixelRect TRendererWindowBridge::GetClipRect() const {
  TRenderer* renderer = GetRenderer();
  return renderer ? renderer->GetClipRect() : TPixelRect();
}

void TRendererWindowBridge::PushViewport(const TPixelRect& rect) {
  if (TRenderer* renderer = GetRenderer()) renderer->PushViewport(rect);
}

void TRendererWindowBridge::PopViewport() {
  if (TRenderer* renderer = GetRenderer()) renderer->PopViewport();
}

void TRendererWindowBridge::PushClipRect(const TPixelRect& rect) {
  if (TRenderer* renderer = GetRenderer()) renderer->PushClipRect(rect);
}

void TRendererWindowBridge::PopClipRect() {
  if (TRenderer* renderer = GetRenderer()) renderer->PopClipRect();
}

void TRendererWindowBridge::FillRectangle(const TPixelRect& rect, const TRgbaColor& colour) {
  if (TRenderer* renderer = GetRenderer()) renderer->FillRectangle(rect, colour);
}

bool TRendererWindowBridge::Begin2d() {
  TRenderer* renderer = GetRenderer();
  // False when a 2D pass is already open, so a caller such as TImage::Draw ends only a pass it
  // began.
  if (!renderer || renderer->IsIn2d()) return false;
  return renderer->Begin2d();
}

void TRendererWindowBridge::End2d() {
  if (TRenderer* renderer = GetRenderer()) renderer->End2d();
}

// Draws through the texture itself, without looking for a renderer.
void TRendererWindowBridge::DrawTexture(TTexture& texture, const TDrawParams& params) { texture.Draw(params); }

void TRendererWindowBridge::SetBlendMode(int32_t mode) {
  if (TRenderer* renderer = GetRenderer()) renderer->SetBlendMode(mode);
}

void TRendererWindowBridge::SetCullMode(int32_t mode) {
  if (TRenderer* renderer = GetRenderer()) renderer->SetCullMode(mode);
}

void TRendererWindowBridge::SetRenderTexture(TTexture* texture) {
  TRenderer* renderer = GetRenderer();
  if (!renderer) return;
  // The renderer holds textures shared; windows hand over ones they keep alive.
  renderer->SetRenderTexture(texture ? std::static_pointer_cast<TTexture>(texture->shared_from_this())
                                     : std::shared_ptr<TTexture>());
}

void TRendererWindowBridge::DrawVertices(int32_t primitive, const TTLVertex* vertices, int32_t count) {
  TRenderer* renderer = GetRenderer();
  // Zero or negative counts draw nothing.
  if (!renderer || count <= 0) return;
  // Screen-space vertices: the window's viewport places them.
  TPixelRect viewport;
  renderer->GetViewport(viewport);
  // A copy keeps the caller's vertices unchanged. Example: with a viewport at left 100 and top 50,
  // a vertex at (10, 20) is drawn at (110, 70).
  std::vector<TTLVertex> copy(vertices, vertices + count);
  for (TTLVertex& v : copy) {
    v.x += static_cast<float>(viewport.left);
    v.y += static_cast<float>(viewport.top);
  }
  TVertexSet set;
  set.InitFormat3(reinterpret_cast<float*>(copy.data()), static_cast<uint32_t>(count));
  renderer->DrawVertices(primitive, set);
}
