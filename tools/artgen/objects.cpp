#include "objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "emoji.h"
#include "shapes.h"

namespace {

constexpr float kPi = 3.14159265f;

TColor Hex(uint32_t rgb, float a = 1) {
  return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, a};
}

const TColor kWood = Hex(0x8A5A30);
const TColor kIron = Hex(0x34302C);

// A soft shadow: a few widening ellipses of little alpha.
void SoftShadow(TCanvas& c, float cx, float cy, float rx, float ry, float strength) {
  for (int i = 0; i < 10; ++i) {
    const float grow = 1.0f + 0.07f * float(i);
    FillEllipse(c, cx, cy, rx * grow, ry * grow, {0, 0, 0, strength / 10});
  }
}

void Nail(TCanvas& c, float x, float y, float r) {
  FillEllipse(c, x + r * 0.5f, y + r * 0.6f, r, r, {0, 0, 0, 0.35f});
  FillEllipse(c, x, y, r, r, kIron);
  FillEllipse(c, x - r * 0.3f, y - r * 0.3f, r * 0.4f, r * 0.4f, Hex(0xB0A898, 0.8f));
}

// A nail with a ring on it, to hang a thing from (x, y is the ring's top).
void Peg(TCanvas& c, float x, float y) {
  for (int i = 0; i < 20; ++i) {
    const float a = 2 * kPi * float(i) / 20;
    FillEllipse(c, x + 4.5f * std::sin(a), y + 6 - 5.5f * std::cos(a), 1.3f, 1.3f, kIron);
  }
  Nail(c, x, y, 3.5f);
}

// Grey stones in rows with dark mortar between, the top row lit.
void Stones(TCanvas& c, float x0, float y0, float x1, float y1, uint32_t seed) {
  FillRoundRect(c, x0, y0, x1, y1, 3, Hex(0x3E3A34));
  TRandom rnd(seed * 31u + 7u);
  const float row = 18;
  int r = 0;
  for (float y = y0 + 1; y < y1 - 2; y += row, ++r) {
    float x = x0 + 1 - (r % 2 ? 14.0f : 0.0f);
    while (x < x1 - 1) {
      const float w = rnd.Range(26, 46);
      const float grey = rnd.Range(0.8f, 1.1f) * (r == 0 ? 1.15f : 1.0f);
      FillRoundRect(c, std::max(x, x0 + 1), y, std::min(x + w - 2, x1 - 1), std::min(y + row - 2, y1 - 1), 4,
                    Scaled(Hex(0x8C867A), grey));
      x += w;
    }
  }
}

// A lighthouse's foot: red and white bands on a round tower, grey stones under them.
void Tower(TCanvas& c, float x0, float y0, float x1, float y1, uint32_t seed) {
  const float foot = y1 - (y1 - y0) * 0.22f;
  const float band = 70;
  for (int y = std::max(0, int(y0)); y < std::min(c.Height(), int(foot)); ++y)
    for (int x = std::max(0, int(x0)); x < std::min(c.Width(), int(x1)); ++x) {
      const float t = (float(x) + 0.5f - x0) / (x1 - x0);
      const float round = 0.62f + 0.5f * std::sin(t * kPi) - 0.15f * t;
      const TColor base = int((float(y) - y0) / band) % 2 ? Hex(0xB83A30) : Hex(0xEEE6D8);
      c.Blend(x, y, Scaled(base, round), 1);
    }
  Stones(c, x0 - 8, foot, x1 + 8, y1, seed);
}

// A stone arch round a doorway (x0..x1, y0..y1, round at the top), dark inside.
void Arch(TCanvas& c, float x0, float y0, float x1, float y1) {
  const float r = (x1 - x0) / 2, border = 10;
  FillEllipse(c, x0 + r, y0 + r, r + border, r + border, Hex(0x6E6A62));
  FillRoundRect(c, x0 - border, y0 + r, x1 + border, y1 + 4, 2, Hex(0x6E6A62));
  for (int i = 0; i < 7; ++i) {  // the arch's wedge stones
    const float a = kPi * (1 + float(i) / 6);
    FillEllipse(c, x0 + r + std::cos(a) * (r + border / 2), y0 + r + std::sin(a) * (r + border / 2), 3, 3,
                Hex(0x4A4640));
  }
  FillEllipse(c, x0 + r, y0 + r, r, r, Hex(0x141010));
  FillRoundRect(c, x0, y0 + r, x1, y1, 0, Hex(0x141010));
  FillRoundRect(c, x0 - border - 4, y1, x1 + border + 4, y1 + 8, 2, Hex(0x8C867A));  // the step
}

// The arched shape of a door picture: a rectangle with a half circle on top.
float ArchCoverage(float px, float py, float w, float h) {
  const float r = w / 2;
  if (py < r) return std::clamp(r - std::hypot(px - r, py - r) + 0.5f, 0.0f, 1.0f);
  return RoundRectCoverage(px, py, 0, 0, w, h, 0);
}

void ClipToArch(TCanvas& c) {
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      c.At(x, y).a *= ArchCoverage(float(x) + 0.5f, float(y) + 0.5f, float(c.Width()), float(c.Height()));
}

void IronBand(TCanvas& c, float x0, float y0, float x1, float y1) {
  FillRoundRect(c, x0, y0, x1, y1, 1, kIron);
  FillRoundRect(c, x0, y0, x1, y0 + 1.5f, 0, Hex(0x8A847A, 0.6f));
  const bool across = x1 - x0 > y1 - y0;
  const float len = across ? x1 - x0 : y1 - y0;
  for (float t = 6; t < len - 3; t += 16)
    Nail(c, across ? x0 + t : (x0 + x1) / 2, across ? (y0 + y1) / 2 : y0 + t, 1.6f);
}

// A doorway seen through the open door: the stair going up inside, lit by `light`.
void Doorway(TCanvas& c, const TColor& dark, const TColor& light) {
  const float w = float(c.Width()), h = float(c.Height());
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      const float t = float(y) / h;
      c.Blend(x, y, Mix(dark, light, 0.25f + 0.6f * t * (0.6f + 0.4f * float(x) / w)), 1);
    }
  for (int i = 0; i < 6; ++i) {  // the spiral stair's steps, rising to the right
    const float y = h * (0.92f - 0.13f * float(i)), x = w * (0.2f + 0.1f * float(i));
    FillRoundRect(c, x, y, x + w * 0.45f, y + 5, 1, Scaled(light, 0.75f));
    FillRoundRect(c, x, y + 5, x + w * 0.45f, y + 8, 1, Mix(dark, light, 0.35f));
  }
  // The open leaf, turned in against the left of the frame.
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < int(w * 0.2f); ++x) {
      const float t = float(x) / (w * 0.2f);
      if (float(y) < h * 0.04f * (1 - t) * 4) continue;
      c.Blend(x, y, Scaled(Hex(0x5A3A28), 0.7f + 0.4f * t), 1);
    }
  FillRoundRect(c, 0, h * 0.3f, w * 0.2f, h * 0.3f + 6, 0, kIron);
  FillRoundRect(c, 0, h * 0.75f, w * 0.2f, h * 0.75f + 6, 0, kIron);
}

void Door(TCanvas& c, uint32_t seed, bool locked) {
  const float w = float(c.Width()), h = float(c.Height());
  PaintBoards(c, w / 2, h / 2, h, w, 90, Hex(0x7A5232), 4, seed, false);
  IronBand(c, 0, h * 0.22f, w, h * 0.22f + 8);
  IronBand(c, 0, h * 0.76f, w, h * 0.76f + 8);
  // The lock: an iron plate with a keyhole, and the ring to pull.
  const float lx = w * 0.72f, ly = h * 0.52f;
  FillRoundRect(c, lx - 10, ly - 16, lx + 10, ly + 16, 3, kIron);
  FillEllipse(c, lx, ly - 4, 3.5f, 3.5f, Hex(0x050403));
  FillRoundRect(c, lx - 1.6f, ly - 4, lx + 1.6f, ly + 8, 0, Hex(0x050403));
  FillEllipse(c, w * 0.3f, ly, 8, 8, kIron);
  FillEllipse(c, w * 0.3f, ly, 5, 5, Hex(0x7A5232));
  if (locked) {
    TEmojiStyle style;
    style.margin = 0;
    DrawEmoji(c, int(lx - 16), int(ly + 8), 32, 32, 0x1F512, kEmojiFont, style);
  }
  ClipToArch(c);
}

void Chest(TCanvas& c, uint32_t seed, bool open) {
  const float w = float(c.Width()), h = float(c.Height());
  const float lidBottom = h * 0.42f;
  SoftShadow(c, w / 2, h - 5, w * 0.48f, 6, 0.5f);
  if (open) {
    // The lid stands open behind: its inside, darker, then the chest's dark mouth with the treasure's glint.
    PaintBoards(c, w / 2, h * 0.2f, w - 16, h * 0.34f, 0, Hex(0x4A2C16), 3, seed + 1, false);
    IronBand(c, 8, h * 0.03f, w - 8, h * 0.03f + 6);
    FillRoundRect(c, 6, h * 0.36f, w - 6, lidBottom + 10, 6, Hex(0x1E120A));
    const uint32_t gold[] = {0xE8C040, 0xF8E070, 0xC89828};
    TRandom rnd(seed);
    for (int i = 0; i < 14; ++i)
      FillEllipse(c, rnd.Range(20, w - 20), rnd.Range(h * 0.38f, lidBottom + 6), rnd.Range(3, 7), 3, Hex(gold[i % 3]));
    TEmojiStyle style;
    style.margin = 0;
    DrawEmoji(c, int(w / 2 - 20), int(h * 0.2f), 40, 40, 0x2728, kEmojiFont, style);
  } else {
    // The domed lid: boards under a rounded top.
    TCanvas lid(c.Width(), c.Height());
    PaintBoards(lid, w / 2, lidBottom / 2 + 2, w - 4, lidBottom, 0, Hex(0x8A5428), 3, seed + 1, false);
    for (int y = 0; y < lid.Height(); ++y)
      for (int x = 0; x < lid.Width(); ++x)
        lid.At(x, y).a *= RoundRectCoverage(float(x) + 0.5f, float(y) + 0.5f, 2, 2, w - 2, lidBottom + 20, 26);
    c.Paste(lid, 0, 0);
  }
  PaintBoards(c, w / 2, (lidBottom + h - 6) / 2, w - 4, h - 6 - lidBottom, 0, Hex(0x7B4A22), 3, seed, false);
  IronBand(c, 2, lidBottom - 3, w - 2, lidBottom + 4);
  const float bandTop = open ? lidBottom : 4;
  IronBand(c, w * 0.14f, bandTop, w * 0.14f + 9, h - 6);
  IronBand(c, w * 0.86f - 9, bandTop, w * 0.86f, h - 6);
  FillRoundRect(c, w / 2 - 11, lidBottom - 4, w / 2 + 11, lidBottom + 22, 3, Hex(0xB08A3A));  // the lock plate
  FillEllipse(c, w / 2, lidBottom + 8, 3, 3, Hex(0x1A1008));
  FillRoundRect(c, w / 2 - 1.4f, lidBottom + 8, w / 2 + 1.4f, lidBottom + 15, 0, Hex(0x1A1008));
  if (!open) {
    TEmojiStyle style;
    style.margin = 0;
    DrawEmoji(c, int(w / 2 - 17), int(lidBottom + 6), 34, 34, 0x1F512, kEmojiFont, style);
  }
}

// The shadow under the eaves: darkness that thickens inward from soft edges,
// a rafter across it, a faint glint of something inside.
void Corner(TCanvas& c, uint32_t seed) {
  const float w = float(c.Width()), h = float(c.Height());
  const TNoise noise(seed);
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      // The dark starts under the rafter (slanting up to the right) and frays at its edges.
      const float rafter = h * 0.16f - (px - w / 2) * 0.158f;
      const float n = noise.Fractal(px / 30, py / 30, 3);
      const float edge = std::min({px, w - px, py - rafter + 12, h - py}) - 14 * (n - 0.5f);
      const float soft = std::clamp(edge / 46.0f, 0.0f, 1.0f);
      c.Blend(x, y, Hex(0x0E0A08), (0.55f + 0.42f * soft * soft) * soft * (0.9f + 0.2f * n));
    }
  // The roof's rafter slanting over the opening, and the low wall board under it.
  PaintBoards(c, w * 0.5f, h * 0.16f, w * 1.1f, 16, -9, Hex(0x4A3626), 1, seed, true);
  PaintBoards(c, w * 0.5f, h - 10, w * 0.92f, 12, 0, Hex(0x3A2A1C), 1, seed + 2, false);
  PaintGlow(c, int(w * 0.62f - 11), int(h * 0.58f - 11), 22, 22, Hex(0xF0E0A0, 0.7f), 4, 0.4f);
}

void Water(TCanvas& c, uint32_t seed) {
  const float w = float(c.Width()), h = float(c.Height());
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      c.Blend(x, y, Mix(Hex(0x1E5A80), Hex(0x0E3048), float(y) / h),
              RoundRectCoverage(float(x) + 0.5f, float(y) + 0.5f, 0, 0, w, h, 3));
  TRandom rnd(seed);
  for (int i = 0; i < 7; ++i)
    FillEllipse(c, rnd.Range(20, w - 20), rnd.Range(6, h - 6), rnd.Range(8, 16), 1.5f, Hex(0xFFFFFF, 0.35f));
  // The broken boards' ends at both sides of the gap.
  PaintBoards(c, 5, h * 0.3f, 10, h * 0.5f, 0, Hex(0x6A4A2A), 1, seed, false);
  PaintBoards(c, w - 5, h * 0.3f, 10, h * 0.5f, 0, Hex(0x6A4A2A), 1, seed + 1, false);
}

// The attic chest's inside seen from above: its rim, four walls going down,
// a floor of boards and a red cloth on it.
void ChestInside(TCanvas& c, uint32_t seed) {
  const float w = float(c.Width()), h = float(c.Height());
  const float rim = w * 0.08f, fx0 = w * 0.18f, fy0 = h * 0.18f, fx1 = w * 0.84f, fy1 = h * 0.88f;
  PaintBoards(c, w / 2, h / 2, w, h, 0, Hex(0x7B4A22), 8, seed, false);  // the rim
  const TNoise noise(seed + 5);
  for (int y = int(rim); y < int(h - rim); ++y)
    for (int x = int(rim); x < int(w - rim); ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      if (px >= fx0 && px <= fx1 && py >= fy0 && py <= fy1) continue;
      // Which wall: by the side the pixel lies nearest to, measured against the floor's edges.
      const float l = (fx0 - px) / (fx0 - rim), r = (px - fx1) / (w - rim - fx1);
      const float t = (fy0 - py) / (fy0 - rim), b = (py - fy1) / (h - rim - fy1);
      const float m = std::max({l, r, t, b});
      const float light = m == l ? 0.8f : m == r ? 0.55f : m == t ? 0.68f : 0.45f;
      const bool upright = m == l || m == r;
      const float n = noise.Fractal(upright ? px / 3 : px / 40, upright ? py / 40 : py / 3, 3);
      c.Blend(x, y, Scaled(Hex(0x5A3418), light * (0.85f + 0.3f * n) * (0.6f + 0.4f * m)), 1);
    }
  PaintBoards(c, (fx0 + fx1) / 2, (fy0 + fy1) / 2, fx1 - fx0, fy1 - fy0, 90, Hex(0x4A2A14), 5, seed + 3, false);
  // The cloth: red velvet with soft folds, its edge waving.
  const float cx0 = fx0 + 6, cy0 = fy0 + h * 0.16f, cx1 = fx1 - 4, cy1 = fy1 - 2;
  for (int y = int(cy0) - 8; y < int(cy1); ++y)
    for (int x = int(cx0); x < int(cx1); ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      const float wave = 6 * std::sin(px / 23.0f) + 3 * std::sin(px / 9.0f + 1);
      const float cover = std::clamp(py - (cy0 + wave) + 0.5f, 0.0f, 1.0f) *
                          RoundRectCoverage(px, py, cx0, cy0 - 12, cx1, cy1, 10);
      if (cover <= 0) continue;
      const float fold = 0.78f + 0.22f * std::sin(px / 31.0f + py / 57.0f) + 0.08f * std::sin(py / 13.0f);
      c.Blend(x, y, Scaled(Hex(0x8E1F2A), fold), cover);
    }
  // Iron corners on the rim.
  const float corners[4][2] = {{0, 0}, {w - 44, 0}, {0, h - 44}, {w - 44, h - 44}};
  for (const auto& k : corners) FillRoundRect(c, k[0] + 6, k[1] + 6, k[0] + 38, k[1] + 38, 4, kIron);
  // The shade the rim throws down the near wall onto the floor.
  for (int y = int(fy0); y < int(fy0 + 26); ++y)
    for (int x = int(fx0); x < int(fx1); ++x) c.Blend(x, y, {0, 0, 0, 0.35f * (1 - (float(y) - fy0) / 26)}, 1);
}

// The corner under the eaves, close: a wall of upright boards, the roof's
// boards sloping down at the upper left, a skirting board and the floor.
void Eaves(TCanvas& c, uint32_t seed) {
  const float w = float(c.Width()), h = float(c.Height());
  const float floorY = h * 0.7f;
  for (int i = 0; i < 10; ++i)
    PaintBoards(c, w * 0.05f + float(i) * w * 0.1f, floorY / 2, floorY, w * 0.1f, 90, Hex(0x5A4634), 1, seed + i, false);
  // Floor boards running away from the eye: seams that close in toward the wall.
  for (int y = int(floorY); y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      const float t = (float(y) - floorY) / (h - floorY);
      const float u = (float(x) - w / 2) / (0.35f + 0.65f * t);
      const float seam = std::fabs(std::fmod(u + 4000.0f, 70.0f) - 35.0f);
      const float shade = (0.65f + 0.4f * t) * (seam > 33.5f ? 0.55f : 1.0f);
      c.Blend(x, y, Scaled(Hex(0x5B4630), shade), 1);
    }
  PaintBoards(c, w / 2, floorY + 2, w, 14, 0, Hex(0x3E2C1E), 1, seed + 20, false);
  // The roof comes down at the upper left.
  TCanvas roof(c.Width(), c.Height());
  for (int i = 0; i < 6; ++i)
    PaintBoards(roof, w * 0.18f - float(i) * 26, h * 0.02f + float(i) * 30, w * 0.95f, 30, 35, Hex(0x3A2C20), 1,
                seed + 30 + i, false);
  for (int y = 0; y < roof.Height(); ++y)
    for (int x = 0; x < roof.Width(); ++x)
      if (float(y) > h * 0.42f - float(x) * 0.6f) roof.At(x, y).a = 0;
  c.Paste(roof, 0, 0);
  PaintBoards(c, w * 0.2f, h * 0.28f - 4, w * 0.78f, 22, -31, Hex(0x4A3626), 1, seed + 40, true);
  // Dust in the air and the dark pooling in the far corner.
  SoftShadow(c, w * 0.1f, floorY, w * 0.3f, h * 0.2f, 0.5f);
}

}  // namespace

void PaintBoards(TCanvas& canvas, float cx, float cy, float length, float thick, float degrees, const TColor& wood,
                 int boards, uint32_t seed, bool nails) {
  const float a = degrees * kPi / 180, ca = std::cos(a), sa = std::sin(a);
  const float hl = length / 2, ht = thick / 2, reach = std::hypot(hl, ht) + 2;
  const TNoise noise(seed);
  boards = std::max(1, boards);
  const float strip = thick / float(boards);
  for (int y = std::max(0, int(cy - reach)); y <= std::min(canvas.Height() - 1, int(cy + reach)); ++y)
    for (int x = std::max(0, int(cx - reach)); x <= std::min(canvas.Width() - 1, int(cx + reach)); ++x) {
      const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
      const float u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
      const float cover = RoundRectCoverage(u, v, -hl, -ht, hl, ht, std::min(2.0f, ht));
      if (cover <= 0) continue;
      const int k = std::clamp(int((v + ht) / strip), 0, boards - 1);
      const float within = v + ht - float(k) * strip;
      const float grain = noise.Fractal((u + float(k) * 37) / 40, within / 3 + float(k) * 5, 3);
      float shade = (0.78f + 0.4f * grain + 0.05f * std::sin(u / 3 + grain * 9)) * (0.92f + 0.16f * noise.At(float(k) * 3.1f, 7));
      const float seam = std::min(within, strip - within), end = hl - std::fabs(u);
      if (seam < 1.2f || end < 1.5f) shade *= 0.5f;
      else if (within < 3) shade *= 1.15f;
      canvas.Blend(x, y, Scaled(wood, shade), cover);
    }
  if (!nails) return;
  for (int k = 0; k < boards; ++k)
    for (const float side : {-1.0f, 1.0f}) {
      const float u = side * (hl - std::min(6.0f, hl * 0.2f)), v = -ht + (float(k) + 0.5f) * strip;
      Nail(canvas, cx + u * ca - v * sa, cy + u * sa + v * ca, std::max(1.2f, std::min(2.2f, strip * 0.12f)));
    }
}

bool PaintFixtures(TCanvas& canvas, const std::string& list, uint32_t seed) {
  std::stringstream entries(list);
  uint32_t n = 0;
  for (std::string entry; entries >> entry; ++n) {
    const size_t colon = entry.find(':');
    const std::string kind = entry.substr(0, colon);
    float x = 0, y = 0, w = 0, h = 0;
    const int fields = colon == std::string::npos ? 0 : std::sscanf(entry.c_str() + colon + 1, "%f,%f,%f,%f", &x, &y, &w, &h);
    const int needed = kind == "peg" ? 2 : kind == "shelf" || kind == "shadow" ? 3 : 4;
    const bool known = kind == "peg" || kind == "shelf" || kind == "shadow" || kind == "post" || kind == "beam" ||
                       kind == "stone" || kind == "tower" || kind == "arch";
    if (!known || fields < needed || (needed > 2 && w <= 0) || (needed > 3 && h <= 0)) {
      std::fprintf(stderr, "artgen: bad fixture '%s' (shelf|shadow:x,y,w peg:x,y post|beam|stone|tower|arch:x,y,w,h)\n",
                   entry.c_str());
      return false;
    }
    const uint32_t s = seed * 131u + n;
    if (kind == "shelf") {
      for (const float bx : {x + w * 0.14f, x + w * 0.86f}) {  // brackets under the plank
        PaintBoards(canvas, bx, y + 20, 18, 6, 90, Scaled(kWood, 0.8f), 1, s + 1, false);
        PaintBoards(canvas, bx, y + 17, 16, 5, 135, Scaled(kWood, 0.7f), 1, s + 2, false);
      }
      for (int i = 0; i < 10; ++i)  // its shade on the wall
        FillRoundRect(canvas, x + 2, y + 10 + float(i), x + w - 2, y + 11 + float(i), 0, {0, 0, 0, 0.3f * (1 - float(i) / 10)});
      PaintBoards(canvas, x + w / 2, y + 5, w, 10, 0, kWood, 1, s, true);
    } else if (kind == "shadow") {
      SoftShadow(canvas, x + w / 2, y, w * 0.45f, std::max(3.0f, w * 0.08f), 0.55f);
    } else if (kind == "peg") {
      Peg(canvas, x, y);
    } else if (kind == "post") {
      SoftShadow(canvas, x + w / 2, y + h, w * 1.2f, 4, 0.4f);
      PaintBoards(canvas, x + w / 2, y + h / 2, h, w, 90, kWood, 1, s, false);
    } else if (kind == "beam") {
      PaintBoards(canvas, x + w / 2, y + h / 2, w, h, 0, kWood, std::max(1, int(h / 14)), s, true);
    } else if (kind == "stone") {
      Stones(canvas, x, y, x + w, y + h, s);
    } else if (kind == "tower") {
      Tower(canvas, x, y, x + w, y + h, s);
    } else {
      Arch(canvas, x, y, x + w, y + h);
    }
  }
  return true;
}

bool PaintInside(TCanvas& canvas, const std::string& name, uint32_t seed) {
  if (name == "chest") ChestInside(canvas, seed);
  else if (name == "eaves") Eaves(canvas, seed);
  else return false;
  return true;
}

bool PaintObject(TCanvas& canvas, const std::string& name, uint32_t seed) {
  const float w = float(canvas.Width()), h = float(canvas.Height());
  if (name == "plank") {
    // A loose board lying slantwise, as the pane and the cursor show it.
    const float len = std::hypot(w, h) * 0.78f;
    PaintBoards(canvas, w / 2, h / 2, len, std::max(6.0f, std::min(w, h) * 0.26f), -40, Hex(0x9C6B3C), 1, seed, true);
  } else if (name == "bridge") {
    SoftShadow(canvas, w / 2, h - 4, w * 0.5f, 3, 0.5f);
    PaintBoards(canvas, w / 2, h / 2, w - 2, h * 0.8f, 0, Hex(0x9C6B3C), 2, seed, true);
  } else if (name == "gap") {
    Water(canvas, seed);
  } else if (name == "door" || name == "door_locked") {
    Door(canvas, seed, name == "door_locked");
  } else if (name == "door_open" || name == "door_glow") {
    Doorway(canvas, Hex(0x0C0A0E), name == "door_glow" ? Hex(0xF7C860) : Hex(0x3A3040));
    ClipToArch(canvas);
  } else if (name == "chest" || name == "chest_open") {
    Chest(canvas, seed, name == "chest_open");
  } else if (name == "corner") {
    Corner(canvas, seed);
  } else if (name == "lamp_lit") {
    // The lighthouse's lamp lit, to lie centred over the dark lamp the
    // lighthouse scene paints: its glass aglow in a soft halo.
    for (int ring = 0; ring < 32; ++ring) {
      const float k = 1 - 0.025f * float(ring);
      FillEllipse(canvas, w / 2, h / 2, std::min(w / 2, 140.0f) * k, std::min(h / 2, 60.0f) * k, Hex(0xFFF2A0, 0.016f));
    }
    FillEllipse(canvas, w / 2, h / 2, 34, 24, Hex(0xFFF2A0));
    FillEllipse(canvas, w / 2, h / 2, 20, 13, Hex(0xFFF6B0));
  } else if (name == "frame") {
    // The close-ups' frame: a square of boards round a round window, its edge bevelled dark.
    PaintBoards(canvas, w / 2, h / 2, w, h, 0, Hex(0x7A4E2A), 6, seed, false);
    const float hole = std::min(w, h) * 0.476f;
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) {
        const float d = std::hypot(float(x) + 0.5f - w / 2, float(y) + 0.5f - h / 2) - hole;
        TColor& c = canvas.At(x, y);
        if (d < 10) c = Mix(Hex(0x2A1608), c, std::clamp(d / 10, 0.0f, 1.0f) * 0.7f);
        c.a = std::clamp(d, 0.0f, 1.0f);
      }
    FillRoundRect(canvas, 0, 0, w, 3, 0, Hex(0xFFFFFF, 0.2f));
    for (const float cx : {14.0f, w - 14})
      for (const float cy : {14.0f, h - 14}) Nail(canvas, cx, cy, 3.5f);
  } else {
    return false;
  }
  return true;
}
