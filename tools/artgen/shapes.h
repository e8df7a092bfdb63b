// Anti-aliased shapes, value noise and the two painted kinds: scene
// backgrounds and bevelled panels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "canvas.h"

void FillEllipse(TCanvas& canvas, float cx, float cy, float rx, float ry, const TColor& c);
// How much of the pixel centred on (px, py) the rounded rectangle covers (0..1).
float RoundRectCoverage(float px, float py, float x0, float y0, float x1, float y1, float radius);
void FillRoundRect(TCanvas& canvas, float x0, float y0, float x1, float y1, float radius, const TColor& c);
// A vertical gradient over rows y0..y1 (whole width).
void FillGradient(TCanvas& canvas, int y0, int y1, const TColor& top, const TColor& bottom);

// Smooth value noise in 0..1, repeatable for a seed.
class TNoise {
 public:
  explicit TNoise(uint32_t seed) : seed_(seed) {}
  float At(float x, float y) const;           // one octave, lattice step 1
  float Fractal(float x, float y, int octaves) const;

 private:
  float Lattice(int x, int y) const;
  uint32_t seed_;
};

// A small repeatable generator for placing shapes.
class TRandom {
 public:
  explicit TRandom(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  float Next() {  // 0..1
    state_ = state_ * 1664525u + 1013904223u;
    return float(state_ >> 8) / float(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  uint32_t state_;
};

// False for an unknown palette name (the close-ups' insides, chest and
// eaves, are palettes too). `furnish` draws on the painted scene
// before its texture and vignette go over everything.
bool PaintScene(TCanvas& canvas, const std::string& palette, uint32_t seed,
                const std::function<void(TCanvas&)>& furnish = {});
// Noise and a soft vignette over the whole canvas, so flat areas look painted; alpha becomes opaque.
void PaintTexture(TCanvas& canvas, uint32_t seed);
void PaintPanel(TCanvas& canvas, const TColor& fill, const TColor& border, float radius);
// A soft round light for particles in a w x h cell at (x0, y0); rays > 0 adds
// that many thin spikes (a sparkle), turned by turn radians.
void PaintGlow(TCanvas& canvas, int x0, int y0, int w, int h, const TColor& colour, int rays, float turn);
