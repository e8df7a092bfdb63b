/*
 * Paints anti-aliased ellipses, rounded rectangles, vertical gradients and value noise onto a
 * TCanvas, and builds whole scene backgrounds from them. PaintScene looks up a palette by name and
 * fills a sky gradient and a ground gradient split at the palette's horizon fraction. It then runs
 * that palette's scatter helpers with one TRandom seeded from the caller's seed, so the same seed
 * gives the same scene. Names not in the table go to PaintInside, and PaintScene returns false if
 * that fails. Otherwise the furnish callback draws next and PaintTexture runs last over
 * everything, so furnished shapes are textured too.
 */
#include "shapes.h"

#include "objects.h"

#include <algorithm>
#include <cmath>

namespace {

// Unpacks 0xRRGGBB into channels in 0..1, so 0x80FF00 gives red 128/255 ≈ 0.502, green 1 and blue
// 0; alpha is passed separately because the packed value holds none.
TColor Hex(uint32_t rgb, float a = 1) {
  return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, a};
}

// The cubic smoothstep curve: 0 at 0, 1 at 1 and 0.5 at 0.5, with zero slope at both ends, so
// interpolated noise has no creases along lattice lines.
float Smooth(float t) { return t * t * (3 - 2 * t); }

// One scene background: sky colours for the gradient above the horizon row, ground colours for the
// gradient below it, matched by name in PaintScene.
struct TPalette {
  const char* name;
  uint32_t skyTop, skyBottom, groundTop, groundBottom;
  float horizon;  // fraction of the height where the ground starts
  bool indoor;
};

// A horizon of 1.0 (paper) puts the ground gradient on zero rows, so that palette is all sky
// gradient.
const TPalette kPalettes[] = {
    {"garden", 0x7FB8E8, 0xDDEFF8, 0x6FA845, 0x355F22, 0.55f, false},
    {"library", 0x6B3A2A, 0x8C5638, 0x5A3A22, 0x2E1B10, 0.72f, true},
    {"attic", 0x4A3B2E, 0x6E5842, 0x5B4630, 0x2B1F15, 0.70f, true},
    {"harbour", 0x86B6DC, 0xF2E4C8, 0x2E6E9A, 0x173F5E, 0.52f, false},
    {"lighthouse", 0x2B2F66, 0xE8936A, 0x24507A, 0x0F2438, 0.60f, false},
    {"night", 0x0A1030, 0x2A3A70, 0x1A2A22, 0x0A140F, 0.70f, false},
    {"sea", 0x5AA0E0, 0xCFE8F6, 0x2A7FB8, 0x0E4470, 0.50f, false},
    {"paper", 0xEFE0BE, 0xE4D0A4, 0xE4D0A4, 0xD8C08E, 1.0f, true},
};

// Five clouds, each a row of four overlapping translucent ellipses spaced 0.55 cloud widths apart;
// the centre row falls between 0.128 and 0.56 of the horizon height (0.08..0.35 times 1.6).
void Clouds(TCanvas& c, TRandom& rnd, float horizonY) {
  for (int i = 0; i < 5; ++i) {
    const float cx = rnd.Range(0, float(c.Width())), cy = rnd.Range(0.08f, 0.35f) * horizonY * 1.6f;
    const float w = rnd.Range(0.06f, 0.12f) * float(c.Width());
    for (int k = 0; k < 4; ++k)
      FillEllipse(c, cx + (float(k) - 1.5f) * w * 0.55f, cy + rnd.Range(-0.2f, 0.2f) * w * 0.4f, w * 0.5f,
                  w * 0.3f, Hex(0xFFFFFF, 0.75f));
  }
}

// Six trees sized 5..9% of the canvas height, each with a trunk crossing the horizon, a crown
// centred 0.7 sizes above it and a translucent blob up and to the left. Then 90 flowers from 10
// pixels below the horizon to the bottom edge, with colours cycling by index.
void Trees(TCanvas& c, TRandom& rnd, float horizonY) {
  for (int i = 0; i < 6; ++i) {
    const float x = rnd.Range(0, float(c.Width())), s = rnd.Range(0.05f, 0.09f) * float(c.Height());
    FillRoundRect(c, x - s * 0.12f, horizonY - s * 0.3f, x + s * 0.12f, horizonY + s * 0.9f, 2, Hex(0x5A3B1E));
    FillEllipse(c, x, horizonY - s * 0.7f, s * 0.8f, s * 0.9f, Hex(0x2F6B2A));
    FillEllipse(c, x - s * 0.25f, horizonY - s * 0.95f, s * 0.45f, s * 0.45f, Hex(0x4E8F3A, 0.8f));
  }
  for (int i = 0; i < 90; ++i) {  // flowers in the grass
    const float x = rnd.Range(0, float(c.Width())), y = rnd.Range(horizonY + 10, float(c.Height()));
    const uint32_t colours[] = {0xF2D046, 0xE85A70, 0xFFFFFF, 0xB070E0};
    FillEllipse(c, x, y, 3, 3, Hex(colours[i % 4], 0.9f));
  }
}

// Three bookcases, each 26% of the width, starting at 5%, 37% and 69%, from 12% of the floor
// height down to the floor. Each has four shelves packed left to right with books 7..15 wide and a
// one-pixel gap until under 14 pixels remain. The books are 70..100% of the shelf height and stand
// on a 5-pixel board.
void Shelves(TCanvas& c, TRandom& rnd, float floorY) {
  const float w = float(c.Width());
  for (int s = 0; s < 3; ++s) {
    const float x0 = w * (0.05f + 0.32f * float(s)), x1 = x0 + w * 0.26f;
    FillRoundRect(c, x0, floorY * 0.12f, x1, floorY, 4, Hex(0x3B2114));
    for (int shelf = 0; shelf < 4; ++shelf) {
      const float top = floorY * (0.16f + 0.21f * float(shelf)), bottom = top + floorY * 0.17f;
      float x = x0 + 6;
      while (x < x1 - 14) {
        const float bw = rnd.Range(7, 15), bh = (bottom - top) * rnd.Range(0.7f, 1.0f);
        const uint32_t spines[] = {0x8E2B2B, 0x2B4E8E, 0x2E7A44, 0xB08A2E, 0x6A3A8A, 0xC0B090};
        FillRoundRect(c, x, bottom - bh, x + bw, bottom, 1, Hex(spines[int(rnd.Next() * 6) % 6]));
        x += bw + 1;
      }
      FillRoundRect(c, x0, bottom, x1, bottom + 5, 0, Hex(0x5A3522));
    }
  }
}

// Attic: a round window at 35% of the floor height with a faint halo of twice its radius. Five
// 22-pixel beams near 10%, 30% .. 90% of the width are jittered by up to 10 pixels. Four crates
// straddle the floor line; their left edges stay below w-120 and their sizes are 60..110, so each
// ends at least 10 pixels from the right.
void Beams(TCanvas& c, TRandom& rnd, float floorY) {
  const float w = float(c.Width());
  FillEllipse(c, w * 0.5f, floorY * 0.35f, w * 0.08f, w * 0.08f, Hex(0xF8E6A0, 0.9f));  // round window
  FillEllipse(c, w * 0.5f, floorY * 0.35f, w * 0.16f, w * 0.16f, Hex(0xF8E6A0, 0.15f));
  for (int i = 0; i < 5; ++i) {
    const float x = w * (0.1f + 0.2f * float(i)) + rnd.Range(-10, 10);
    FillRoundRect(c, x, 0, x + 22, floorY, 2, Hex(0x33261A));
  }
  for (int i = 0; i < 4; ++i) {  // crates
    const float x = rnd.Range(0, w - 120), s = rnd.Range(60, 110);
    FillRoundRect(c, x, floorY + 20 - s * 0.2f, x + s, floorY + 20 + s * 0.6f, 3, Hex(0x7A5530));
    FillRoundRect(c, x + 4, floorY + 24 - s * 0.2f, x + s - 4, floorY + 28 - s * 0.2f, 0, Hex(0x4A3220));
  }
}

// Streak size grows with depth, 6 plus 6% of the distance below seaY; 100 pixels down s is 12,
// giving radii 30 by 4.2, so lower streaks look nearer.
void Waves(TCanvas& c, TRandom& rnd, float seaY) {
  for (int i = 0; i < 60; ++i) {
    const float x = rnd.Range(0, float(c.Width())), y = rnd.Range(seaY + 8, float(c.Height()));
    const float s = 6 + (y - seaY) * 0.06f;
    FillEllipse(c, x, y, s * 2.5f, s * 0.35f, Hex(0xFFFFFF, 0.35f));
  }
}

void Harbour(TCanvas& c, float seaY) {
  // A pier along the front with a gap a little right of its middle; posts under it.
  const float w = float(c.Width()), h = float(c.Height());
  // The deck lies 18..24% of the height below the sea line; this helper takes no generator, so the
  // pier is the same for every seed.
  const float top = seaY + h * 0.18f, bottom = seaY + h * 0.24f;
  // The two spans leave the gap from 45% to 62.7% of the width.
  const float spans[2][2] = {{0, w * 0.45f}, {w * 0.627f, w}};
  for (const auto& span : spans) {
    FillRoundRect(c, span[0], top, span[1], bottom, 2, Hex(0x6A4A2A));
    // Posts every 7% of the width from 8 pixels in, each running from the deck's underside to the
    // bottom edge.
    for (float x = span[0] + 8; x < span[1] - 10; x += w * 0.07f) FillRoundRect(c, x, bottom - 4, x + 10, h, 2, Hex(0x4A321C));
    // Plank seams: faint 1.5-pixel lines every 26 pixels along the deck.
    for (float x = span[0]; x < span[1]; x += 26) FillRoundRect(c, x, top, x + 1.5f, bottom, 0, Hex(0x4A321C, 0.6f));
  }
}

// Fixed geometry, no seed: a rock at the sea line, a beach, a tower striped in six equal bands
// from 12% of the height down to the sea line, a dark lantern just above it and a moon at top
// right.
void Lighthouse(TCanvas& c, float seaY) {
  const float w = float(c.Width()), h = float(c.Height());
  FillEllipse(c, w * 0.3f, seaY, w * 0.25f, h * 0.08f, Hex(0x3A3A30));  // rock
  // The beach in front: wet sand at the water's edge, dry sand behind it.
  FillEllipse(c, w * 0.5f, h * 1.08f, w * 0.75f, h * 0.27f, Hex(0x8A7650));
  // The first ellipse reaches up to 0.81 of the height and this one to 0.85, so a strip of the
  // first 4% of the height tall shows along the top.
  FillEllipse(c, w * 0.5f, h * 1.1f, w * 0.72f, h * 0.25f, Hex(0xB89C68));
  // The tower is 80 pixels wide and centred at 30% of the width, over the rock's centre.
  const float x0 = w * 0.3f - 40, x1 = w * 0.3f + 40, top = h * 0.12f;
  for (int band = 0; band < 6; ++band) {
    const float y0 = top + (seaY - top) * float(band) / 6, y1 = top + (seaY - top) * float(band + 1) / 6;
    FillRoundRect(c, x0, y0, x1, y1, 0, Hex(band % 2 ? 0xC03030 : 0xF4F0E8));
  }
  // The lantern room's glass, dark: the lit lamp is a picture of its own
  // (object lamp_lit) that the lighthouse shows once its lamp shines again.
  const float lampX = w * 0.3f, lampY = top - 10;
  FillEllipse(c, lampX, lampY, 34, 24, Hex(0x2E3440));
  FillEllipse(c, lampX, lampY, 28, 19, Hex(0x465066));
  for (const float pane : {-14.0f, 0.0f, 14.0f})  // the glass's frames
    FillRoundRect(c, lampX + pane - 1.2f, lampY - 18, lampX + pane + 1.2f, lampY + 18, 0, Hex(0x2A2E36));
  FillEllipse(c, lampX - 9, lampY - 7, 5, 6, Hex(0xA8B4C8, 0.35f));  // a glint on the dark glass
  FillEllipse(c, w * 0.82f, h * 0.15f, 28, 28, Hex(0xF8F4DC));  // moon
}

// 120 dots of radius 1.2 above the horizon, each with a random opacity of 0.4..1.
void Stars(TCanvas& c, TRandom& rnd, float horizonY) {
  for (int i = 0; i < 120; ++i)
    FillEllipse(c, rnd.Range(0, float(c.Width())), rnd.Range(0, horizonY), 1.2f, 1.2f, Hex(0xFFFFFF, rnd.Range(0.4f, 1)));
}

}  // namespace

// Coverage comes from an approximate signed distance: the normalised radius minus 1, scaled by the
// shorter radius into pixels, so the edge fades over about one pixel. Zero or negative radii draw
// nothing.
void FillEllipse(TCanvas& canvas, float cx, float cy, float rx, float ry, const TColor& c) {
  if (rx <= 0 || ry <= 0) return;
  // The bounding box is padded by one pixel for the soft edge and clipped to the canvas in the
  // loops.
  const int x0 = int(std::floor(cx - rx - 1)), x1 = int(std::ceil(cx + rx + 1));
  const int y0 = int(std::floor(cy - ry - 1)), y1 = int(std::ceil(cy + ry + 1));
  for (int y = std::max(0, y0); y <= std::min(canvas.Height() - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(canvas.Width() - 1, x1); ++x) {
      const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
      // With rx = ry = 10, a pixel centre 10.5 from the centre gives d = 0.5 and coverage 0, and
      // one at 9.5 gives d = -0.5 and full coverage.
      const float d = (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
      canvas.Blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
    }
}

// Box signed distance: shrink the half extents by the radius, take the distance outside the shrunk
// box (or the negative depth inside it), then subtract the radius.
float RoundRectCoverage(float px, float py, float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  // The radius is capped at the smaller half extent, so a 10 x 4 box asked for radius 5 gets 2 and
  // becomes a pill; a box with negative extent gets radius 0.
  radius = std::clamp(radius, 0.0f, std::max(0.0f, std::min(hw, hh)));
  const float qx = std::fabs(px - cx) - (hw - radius);
  const float qy = std::fabs(py - cy) - (hh - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  // For box 0..10 x 0..10 with radius 0, centre (10.5, 5) gives qx 0.5 and d 0.5, so coverage is
  // 0; centre (9.5, 5) gives d -0.5, so coverage is 1.
  const float d = outside + std::min(std::max(qx, qy), 0.0f) - radius;
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Scans the box grown by a pixel each way, clipped to the canvas, and blends each pixel by its
// coverage.
void FillRoundRect(TCanvas& canvas, float x0, float y0, float x1, float y1, float radius, const TColor& c) {
  for (int y = std::max(0, int(y0) - 1); y <= std::min(canvas.Height() - 1, int(y1) + 1); ++y)
    for (int x = std::max(0, int(x0) - 1); x <= std::min(canvas.Width() - 1, int(x1) + 1); ++x)
      canvas.Blend(x, y, c, RoundRectCoverage(float(x) + 0.5f, float(y) + 0.5f, x0, y0, x1, y1, radius));
}

// Rows y0..y1-1; t reaches only (n-1)/n on the last row, so the bottom colour itself starts the
// next band. Full coverage means the colour's own alpha decides how much shows.
void FillGradient(TCanvas& canvas, int y0, int y1, const TColor& top, const TColor& bottom) {
  for (int y = std::max(0, y0); y < std::min(canvas.Height(), y1); ++y) {
    const TColor c = Mix(top, bottom, y1 > y0 ? float(y - y0) / float(y1 - y0) : 0);
    for (int x = 0; x < canvas.Width(); ++x) canvas.Blend(x, y, c, 1);
  }
}

// A value in 0..1 per integer point, hashed from the seed and coordinates with multiplies and
// xor-shifts; only the low 16 bits are kept and scaled by 1/65535.
float TNoise::Lattice(int x, int y) const {
  uint32_t h = seed_ ^ (uint32_t(x) * 374761393u) ^ (uint32_t(y) * 668265263u);
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Bilinear mix of the four surrounding lattice values with eased fractions. It returns the lattice
// value exactly at integer points; halfway along x on a lattice row it gives the mean of the two
// neighbours.
float TNoise::At(float x, float y) const {
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  const float fx = Smooth(x - float(ix)), fy = Smooth(y - float(iy));
  const float a = Lattice(ix, iy), b = Lattice(ix + 1, iy), c = Lattice(ix, iy + 1), d = Lattice(ix + 1, iy + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves double in frequency and halve in weight, and the sum is divided by the total weight to
// stay in 0..1; three octaves weigh 0.5, 0.25 and 0.125 over 0.875. octaves must be at least 1.
float TNoise::Fractal(float x, float y, int octaves) const {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i, x *= 2, y *= 2, amp *= 0.5f) sum += At(x, y) * amp, norm += amp;
  return sum / norm;
}

bool PaintScene(TCanvas& canvas, const std::string& palette, uint32_t seed,
                const std::function<void(TCanvas&)>& furnish) {
  const TPalette* p = nullptr;
  for (const TPalette& candidate : kPalettes)
    if (palette == candidate.name) p = &candidate;
  if (!p) {
    // The close-ups' insides: painted whole, then furnished and textured like a scene.
    if (!PaintInside(canvas, palette, seed)) return false;
    if (furnish) furnish(canvas);
    PaintTexture(canvas, seed);
    return true;
  }
  // The horizon row is truncated: a 600-row canvas at 0.55 splits at row 330, with sky on rows
  // 0..329 and ground on rows 330..599.
  const int horizon = int(float(canvas.Height()) * p->horizon);
  FillGradient(canvas, 0, horizon, Hex(p->skyTop), Hex(p->skyBottom));
  FillGradient(canvas, horizon, canvas.Height(), Hex(p->groundTop), Hex(p->groundBottom));
  // One generator feeds the helpers in call order, so reordering calls or changing how many
  // numbers a helper draws changes everything drawn after it for the same seed.
  TRandom rnd(seed);
  const float hy = float(horizon);
  const std::string name = p->name;
  // Palettes without a branch here (paper) get only their gradients.
  if (name == "garden") Clouds(canvas, rnd, hy), Trees(canvas, rnd, hy);
  else if (name == "library") Shelves(canvas, rnd, hy);
  else if (name == "attic") Beams(canvas, rnd, hy);
  else if (name == "harbour") Clouds(canvas, rnd, hy), Waves(canvas, rnd, hy), Harbour(canvas, hy);
  else if (name == "lighthouse") Stars(canvas, rnd, hy), Waves(canvas, rnd, hy), Lighthouse(canvas, hy);
  else if (name == "night") Stars(canvas, rnd, hy);
  else if (name == "sea") Clouds(canvas, rnd, hy), Waves(canvas, rnd, hy);
  if (furnish) furnish(canvas);
  PaintTexture(canvas, seed);
  return true;
}

// Each pixel is scaled by 1 plus noise of up to ±0.09 (fractal value centred on 0, times 0.18),
// with features about 48 pixels across. A vignette is subtracted once the normalised squared
// distance from the centre passes 0.35; at a corner (2) it removes 0.22 × 1.65 ≈ 0.36.
void PaintTexture(TCanvas& canvas, uint32_t seed) {
  // Texture and a soft vignette so flat areas look painted.
  const TNoise noise(seed);
  const float cx = float(canvas.Width()) / 2, cy = float(canvas.Height()) / 2;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      TColor& c = canvas.At(x, y);
      const float n = noise.Fractal(float(x) / 48.0f, float(y) / 48.0f, 4) - 0.5f;
      const float dx = (float(x) - cx) / cx, dy = (float(y) - cy) / cy;
      const float v = 1.0f + n * 0.18f - 0.22f * std::max(0.0f, dx * dx + dy * dy - 0.35f);
      c = Scaled(c, std::max(0.0f, v));
      c.a = 1;
    }
}

// The border colour fills the whole canvas as a rounded rectangle. The fill goes on a separate
// canvas inset 2 pixels with a radius 2 smaller, is shaded there and pasted on top, leaving a
// 2-pixel border rim.
void PaintPanel(TCanvas& canvas, const TColor& fill, const TColor& border, float radius) {
  const float w = float(canvas.Width()), h = float(canvas.Height());
  FillRoundRect(canvas, 0, 0, w, h, radius, border);
  // A canvas of its own, so the bevel shading touches only the fill pixels and not the border
  // beneath.
  TCanvas inner(canvas.Width(), canvas.Height());
  FillRoundRect(inner, 2, 2, w - 2, h - 2, std::max(0.0f, radius - 2), fill);
  for (int y = 0; y < inner.Height(); ++y) {  // bevel: light top, darker bottom
    // Brightness falls linearly from 1.3 on the top row to 0.8 on the bottom; the max keeps a
    // one-row canvas from dividing by zero.
    const float t = float(y) / std::max(1.0f, h - 1);
    for (int x = 0; x < inner.Width(); ++x) {
      TColor& c = inner.At(x, y);
      const float a = c.a;
      c = Scaled(c, 1.3f - 0.5f * t);
      // Alpha is put back after Scaled, so the anti-aliased edge coverage stays as FillRoundRect
      // left it.
      c.a = a;
    }
  }
  canvas.Paste(inner, 0, 0);
  // A 2-pixel highlight just below the top edge, inset by half the radius plus 3 to clear the
  // corners, with an opacity that follows the fill's.
  FillRoundRect(canvas, radius * 0.5f + 3, 4, w - radius * 0.5f - 3, 6, 1, {1, 1, 1, 0.35f * fill.a});
}

// The glow is a disc with a radius of half the smaller cell side, centred in the cell whose top
// left is (x0, y0); pixels outside the disc are skipped.
void PaintGlow(TCanvas& canvas, int x0, int y0, int w, int h, const TColor& colour, int rays, float turn) {
  const float cx = float(w) / 2, cy = float(h) / 2, radius = std::min(cx, cy);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = (float(x) + 0.5f - cx) / radius, dy = (float(y) + 0.5f - cy) / radius;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d >= 1) continue;
      // A bright core with a soft falloff; rays add thin spikes that fade out towards the rim.
      float light = std::pow(1 - d, 2.2f);
      if (rays > 0) {
        const float angle = std::atan2(dy, dx) + turn;
        // |cos(angle·rays/2)| peaks rays times around the circle, and the power 24 narrows each
        // peak to a thin spike; rays 4 gives spikes every 90 degrees, shifted by turn.
        const float spike = std::pow(std::fabs(std::cos(angle * float(rays) / 2)), 24.0f);
        // Spikes fade as (1-d)², and each pixel takes the brighter of core and spike.
        light = std::max(light, spike * (1 - d) * (1 - d));
      }
      TColor c = colour;
      // light × 1.4, capped at 1, scales the colour's alpha, so the core keeps the full alpha out
      // to where (1-d)^2.2 reaches 1/1.4, about d = 0.14.
      c.a *= std::min(1.0f, light * 1.4f);
      canvas.Blend(x0 + x, y0 + y, c, 1);
    }
}
