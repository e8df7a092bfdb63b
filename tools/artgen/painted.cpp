#include "painted.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "shapes.h"

namespace {

constexpr int kSide = 128;

TColor Hex(uint32_t rgb, float a = 1) {
  return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, a};
}

// Coverage of a pixel centre by a shape, from its signed distance (negative inside).
float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

TMask MaskOf(const std::function<float(float, float)>& coverage) {
  TMask mask{kSide, kSide, std::vector<float>(size_t(kSide) * kSide)};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) mask.value[size_t(y) * kSide + size_t(x)] = coverage(float(x) + 0.5f, float(y) + 0.5f);
  return mask;
}

// A tube from a to b whose radius goes from ra to rb.
float TubeCoverage(float px, float py, float ax, float ay, float bx, float by, float ra, float rb) {
  const float dx = bx - ax, dy = by - ay;
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return Cover(std::hypot(px - ax - t * dx, py - ay - t * dy) - (ra + (rb - ra) * t));
}

float EllipseCoverage(float px, float py, float cx, float cy, float rx, float ry) {
  const float dx = (px - cx) / rx, dy = (py - cy) / ry;
  return Cover((std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry));
}

// Fills the mask with the colour lit from above (lighter at its top).
void FillLit(TCanvas& c, const TMask& mask, const TColor& colour, float top, float bottom) {
  for (int y = 0; y < kSide; ++y) {
    const float t = std::clamp((float(y) - top) / (bottom - top), 0.0f, 1.0f);
    const TColor lit = Scaled(colour, 1.2f - 0.4f * t);
    for (int x = 0; x < kSide; ++x) c.Blend(x, y, lit, mask.At(x, y));
  }
}

// A green watering can: a round-shouldered body, a bow handle over its top,
// a long spout rising to the right and the sprinkling rose at its end.
void WateringCan(TCanvas& c) {
  const TColor green = Hex(0x3E9B5F), dark = Hex(0x1E4A30), brass = Hex(0xC9A227);
  const TMask body = MaskOf([](float x, float y) { return RoundRectCoverage(x, y, 20, 46, 80, 112, 12); });
  const TMask handle = MaskOf([](float x, float y) {
    if (y > 50) return 0.0f;
    const float r = std::hypot(x - 50, y - 50);
    return Cover(std::max(r - 30, 23 - r));
  });
  const TMask spout = MaskOf([](float x, float y) { return TubeCoverage(x, y, 70, 98, 110, 40, 7, 4); });
  const TMask rose = MaskOf([](float x, float y) { return EllipseCoverage(x, y, 112, 36, 10, 10); });
  TMask all{kSide, kSide, std::vector<float>(size_t(kSide) * kSide)};
  for (size_t i = 0; i < all.value.size(); ++i)
    all.value[i] = std::max({body.value[i], handle.value[i], spout.value[i], rose.value[i]});
  // A soft shadow and the dark rim round everything.
  const TMask rim = Dilate(all, 3), shadow = Blur(rim, 2);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) c.Blend(x, y, {0, 0, 0, 0.3f}, shadow.At(x - 2, y - 2));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) c.Blend(x, y, dark, rim.At(x, y));
  FillLit(c, handle, green, 18, 50);
  FillLit(c, spout, green, 40, 98);
  FillLit(c, body, green, 46, 112);
  // Two ridges round the body, the opening at its top and the rose's holes.
  for (const float ridge : {64.0f, 96.0f})
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        c.Blend(x, y, Scaled(green, 0.6f), body.At(x, y) * Cover(std::fabs(float(y) + 0.5f - ridge) - 1.2f));
  const TMask opening = MaskOf([](float x, float y) { return EllipseCoverage(x, y, 50, 48, 24, 5); });
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) c.Blend(x, y, Hex(0x163822), opening.At(x, y));
  FillLit(c, rose, brass, 26, 46);
  for (int i = 0; i < 5; ++i) {
    const float a = 6.2831853f * float(i) / 5;
    FillEllipse(c, 112 + 5 * std::cos(a), 36 + 5 * std::sin(a), 1.3f, 1.3f, Hex(0x5A4410));
  }
  FillEllipse(c, 112, 36, 1.3f, 1.3f, Hex(0x5A4410));
  // The light's gleam down the body's left side.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      c.Blend(x, y, {1, 1, 1, 0.35f}, body.At(x, y) * Cover(std::fabs(float(x) + 0.5f - 31) - 3) *
                                          Cover(std::fabs(float(y) + 0.5f - 82) - 20));
}

}  // namespace

bool PaintThing(const std::string& name, TCanvas& out) {
  if (name != "watering_can") return false;
  out = TCanvas(kSide, kSide);
  WateringCan(out);
  return true;
}
