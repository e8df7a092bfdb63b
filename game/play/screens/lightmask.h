#pragma once
// The pixel work of close-up screens and the flash light: the light mask
// that darkens around a lit circle, a round screen's clipping of its
// pictures, and the cut of the light to the round window.

#include <cstdint>
#include <memory>
#include <vector>

class TTexture;

inline constexpr int32_t kLightMaskSize = 180;

// Darkness of the mask at (x, y): 0 within 50 px of the centre, 255 from
// 90 px on, a linear ramp between (integer distances).
int32_t LightMaskLevel(int32_t x, int32_t y);

// The mask as a render target: black, alpha = fullAlpha x level. When
// savedAlpha is given it receives the same alphas, row by row. Null (and
// logged) when the device cannot make the texture.
std::shared_ptr<TTexture> CreateLightMask(float fullAlpha, std::vector<int32_t>* savedAlpha);

// One picture of a round screen of width screenW: (left, top) is the
// picture's place relative to the screen. Without the ring the pixels from
// radius - 1 on become transparent; with it the pixels inside radius - 1
// become transparent and the others are darkened to a quarter.
void ClipPixelsToCircle(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t left, int32_t top,
                        int32_t screenW, bool ring);

// The light texture (width x height, drawn with its top-left at (left, top))
// cut to the circle around (cx, cy): a texel whose saved alpha is not 0
// takes 0 beyond the radius and its saved alpha within it; colour kept.
void CutLightToCircle(uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                      const std::vector<int32_t>& savedAlpha, int32_t left, int32_t top, float cx, float cy,
                      float radius);
