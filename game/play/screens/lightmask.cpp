/*
 * Pixel work shared by close-up screens and the flash light, all on 32-bit texels addressed as row
 * y times pitch plus x, with alpha in the top byte. CreateLightMask fills a square render target
 * from LightMaskLevel and can save the alphas it wrote. CutLightToCircle later rewrites that
 * texture's alpha from the saved copy, so the copy must stay in step with the texture.
 * ClipPixelsToCircle works on a locked picture of a round screen and does not use the saved
 * alphas.
 */
#include "game/play/screens/lightmask.h"

#include <cmath>
#include <cstddef>

#include "core/files/log.h"
#include "core/graphics/texture.h"

namespace {

constexpr int32_t kLitRadius = 50;
constexpr int32_t kDarkRadius = 90;

// Truncates toward zero, so 50.9 px counts as 50 and stays fully lit.
int32_t Distance(double dx, double dy) { return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy)); }

// pitch is counted in texels; the size_t casts keep y times pitch out of int arithmetic.
uint32_t& Texel(uint32_t* pixels, int32_t pitch, int32_t x, int32_t y) {
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)];
}

}  // namespace

int32_t LightMaskLevel(int32_t x, int32_t y) {
  const int32_t d = Distance(x - kLightMaskSize / 2, y - kLightMaskSize / 2);
  if (d <= kLitRadius) return 0;
  if (d >= kDarkRadius) return 255;
  // The ramp spans 40 px: at d = 70 the level is 20 * 255 / 40 = 127.
  return (d - kLitRadius) * 255 / (kDarkRadius - kLitRadius);
}

std::shared_ptr<TTexture> CreateLightMask(float fullAlpha, std::vector<int32_t>* savedAlpha) {
  std::shared_ptr<TTexture> mask = TTexture::CreateRenderTarget(kLightMaskSize, kLightMaskSize, true);
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  // A failed lock, null pixels or a pitch shorter than a row all give up, since the loop below
  // writes whole rows.
  if (!mask || !mask->Lock(pixels, pitch) || !pixels || pitch < kLightMaskSize) {
    if (mask) mask->Unlock();
    LogPrintf("ERROR: close-up screen: the %dx%d light mask cannot be made; the flash light shows no light there",
              kLightMaskSize, kLightMaskSize);
    // An emptied savedAlpha makes later CutLightToCircle calls return early, because its size
    // check fails.
    if (savedAlpha) savedAlpha->clear();
    return nullptr;
  }
  if (savedAlpha) savedAlpha->assign(static_cast<size_t>(kLightMaskSize) * kLightMaskSize, 0);
  for (int32_t y = 0; y < kLightMaskSize; ++y) {
    for (int32_t x = 0; x < kLightMaskSize; ++x) {
      const auto alpha = static_cast<int32_t>(fullAlpha * static_cast<float>(LightMaskLevel(x, y)));
      // The product is clamped into a byte; fullAlpha 0.5 at level 255 gives 127.
      const auto byte = static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
      // Colour bits are 0: the mask is black and only alpha varies.
      Texel(pixels, pitch, x, y) = byte << 24;
      if (savedAlpha) (*savedAlpha)[static_cast<size_t>(y) * kLightMaskSize + static_cast<size_t>(x)] = alpha;
    }
  }
  mask->Unlock();
  return mask;
}

void ClipPixelsToCircle(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t left, int32_t top,
                        int32_t screenW, bool ring) {
  if (!pixels) return;
  // The circle's centre is (r, r) in screen coordinates, so the screen is taken as a square of
  // side screenW.
  const int32_t r = screenW / 2;
  for (int32_t j = 0; j < height; ++j) {
    for (int32_t i = 0; i < width; ++i) {
      uint32_t& texel = Texel(pixels, pitch, i, j);
      const int32_t d = Distance(left + i - r, top + j - r);
      if (ring) {
        if (d <= r - 1) {
          texel = 0;
        } else {
          // A quarter of each colour, alpha kept.
          const uint32_t red = ((texel >> 16) & 0xFFu) / 4, green = ((texel >> 8) & 0xFFu) / 4, blue = (texel & 0xFFu) / 4;
          texel = (texel & 0xFF000000u) | (red << 16) | (green << 8) | blue;
        }
      } else if (d >= r - 1) {
        texel = 0;
      }
    }
  }
}

void CutLightToCircle(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                      const std::vector<int32_t>& savedAlpha, int32_t left, int32_t top, float cx, float cy,
                      float radius) {
  // savedAlpha must cover width x height in the same row layout; a shorter one leaves the texture
  // as it is.
  if (!pixels || savedAlpha.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t saved = savedAlpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      // Texels that were transparent in the mask are never touched.
      if (saved == 0) continue;
      const int32_t d = Distance(static_cast<double>(left + x) - cx, static_cast<double>(top + y) - cy);
      // The distance is truncated first, so a texel 100.7 px away with radius 100 still counts as
      // inside.
      const uint32_t alpha = static_cast<float>(d) > radius ? 0u : static_cast<uint32_t>(saved & 0xFF);
      uint32_t& texel = Texel(pixels, pitch, x, y);
      texel = (texel & 0x00FFFFFFu) | (alpha << 24);
    }
  }
}
