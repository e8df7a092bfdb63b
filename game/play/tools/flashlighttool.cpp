/*
 * Draws the flash light over a dark close-up. The screen's pictures are drawn clipped to a square
 * around the light, with shadow pictures leaning with the pointer, and the screen's light mask
 * goes on top, cut to the window when the screen is round. The cut edits the mask texture in place
 * from the screen's lightAlpha copy, and the masked flag remembers that, so the next draw inside
 * the circle restores it. Finding a picture shows or hides the dependents waiting on it. The light
 * is usable on any screen where the tool may be used, and restoring it only marks it used up.
 */
#include "game/play/tools/flashlighttool.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/drawparams.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "game/pictures/pictsmall.h"
#include "game/play/screens/gamescreen.h"
#include "game/play/screens/lightmask.h"

namespace {

// A shadow picture leans away from the light: its foot stays, its top moves
// by `shear` per pixel of height, and it fades with the distance.
void DrawLeaningShadow(PictSmall_t& pict, float alpha, float shear) {
  if (!pict.visible || !pict.image.IsValid()) return;
  const float w = static_cast<float>(pict.image.GetWidth()), h = static_cast<float>(pict.image.GetHeight());
  // With a frame the image pivots on its centre, otherwise on its bottom-right corner.
  const TVec2 origin = pict.image.GetFrame() ? TVec2(w * 0.5f, h * 0.5f) : TVec2(w, h);
  const TVec2 position(static_cast<float>(pict.screenRect.left) + origin.x * pict.scaleX,
                       static_cast<float>(pict.screenRect.top) + origin.y * pict.scaleY);
  TDrawParams params(position, alpha, 1.0f, TDrawParams::kUseOrigin);
  params.transform.Scale(pict.scaleX, pict.scaleY);
  const TXform3x3 lean(1, 0, 0, shear, 1, 0, 0, 0, 1);
  params.transform = MultiplyLinearPart(lean, params.transform);
  params.origin = origin;
  pict.image.Draw(params);
}

}  // namespace

void FlashLightTool_t::Draw(float px, float py, const GameScreen_t* screen, const TPixelRect& clip) {
  if (!screen || !screen->overlay || !screen->lightMask) return;
  const std::shared_ptr<TTexture>& light = screen->lightMask;
  const int32_t size = light->GetWidth();
  // r is half the mask width, 90 for a 180 px mask, and g is then 18, shifting the light up and
  // left.
  const auto r = static_cast<int32_t>(static_cast<float>(size) * 0.5f);
  const float g = 0.2f * static_cast<float>(r);
  const auto left = static_cast<int32_t>(px - static_cast<float>(r) - g);
  const auto top = static_cast<int32_t>(py - static_cast<float>(r) - g);
  // Each edge is clamped into clip, so near the window's edge the pictures draw only where the
  // square and the clip overlap.
  const TPixelRect square(std::clamp(left, clip.left, clip.right), std::clamp(top, clip.top, clip.bottom),
                          std::clamp(left + size, clip.left, clip.right),
                          std::clamp(top + size, clip.top, clip.bottom));
  // Outside the screen nothing is drawn, neither pictures nor light.
  if (!screen->ContainsStrictly(px, py)) return;
  TRenderer* renderer = PeekRenderer();
  // Push and pop are paired within this call; without a renderer the pictures are drawn unclipped.
  if (renderer) renderer->PushClipRect(square);
  for (PictSmall_t* pict : screen->pictures) {
    if (pict->trailingUnderscore) {
      // d is the pointer's distance from the shadow's left edge shifted by g/2: d = 100 gives
      // alpha 0.4 and shear 0.5, and from |d| = 180 the shadow vanishes.
      const float d = px - static_cast<float>(pict->screenRect.left) - 0.5f * g;
      DrawLeaningShadow(*pict, std::max(0.0f, 0.9f - std::fabs(d) * 0.005f), d * 0.005f);
    } else {
      // Other pictures draw at their own place with no offset.
      pict->Draw(0, 0);
    }
  }
  const float cx = px - g, cy = py - g;
  if (screen->round) {
    // The light may not spill past the round window: its texels are cut to
    // the circle while a corner lies outside, and restored once afterwards.
    const float centreX = static_cast<float>(clip.left + clip.right) * 0.5f;
    const float centreY = static_cast<float>(clip.top + clip.bottom) * 0.5f;
    // The clip is taken as the window's bounding square: its half width is the radius.
    const float radius = static_cast<float>(clip.right - clip.left) * 0.5f;
    const float half = static_cast<float>(size) * 0.5f;
    // The cut treats the texture's top-left as (cx - half, cy - half).
    const auto x0 = static_cast<int32_t>(cx - half), y0 = static_cast<int32_t>(cy - half);
    bool outside = false;
    // Only the four corners are tested; any one beyond the radius counts as outside.
    for (const auto& [x, y] : {std::pair{x0, y0}, {x0 + size, y0}, {x0, y0 + size}, {x0 + size, y0 + size}})
      outside = outside || std::hypot(static_cast<float>(x) - centreX, static_cast<float>(y) - centreY) > radius;
    uint32_t* pixels = nullptr;
    int32_t pitch = 0;
    // When masked but now fully inside, the cut runs once more; every texel then lies within the
    // radius and gets its saved alpha back.
    if ((outside || masked) && light->Lock(pixels, pitch)) {
      CutLightToCircle(pixels, pitch, size, light->GetHeight(), screen->lightAlpha, x0, y0, centreX, centreY, radius);
      light->Unlock();
    }
    masked = outside;
  }
  light->DrawAt(cx, cy, 1.0f, 1.0f, 0.0f, 0);
  if (renderer) renderer->PopClipRect();
}

void FlashLightTool_t::OnPictureFound(PictSmall_t* pict) {
  for (PictSmall_t* dependent : dependents) {
    // Only dependents waiting on this picture's name react, and clearing dependOn makes each react
    // once.
    if (dependent->dependOn != pict->name) continue;
    // visibleTypeDepend 1 shows the dependent; any other value hides it.
    dependent->visible = dependent->visibleTypeDepend == 1;
    dependent->dependOn.clear();
  }
}

bool FlashLightTool_t::CanUseOn(int32_t screen, const std::string& name) const {
  (void)name;
  return IsUsableOnScreen(screen);
}

bool FlashLightTool_t::RestoreOn(PictSmall_t* pict) {
  (void)pict;
  usedUp = true;
  return true;
}
