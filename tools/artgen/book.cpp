/*
 * Paints the parts of a photo-album scene: aged paper pages, the leather cover and plank desk
 * under an open book, a folded hand-written letter, and a bordered print made from a PNG or JPEG
 * file. PaintBook always paints both pages' paper first, each from its own seed derived from the
 * one given. It then pastes one page, or for the spread paints the cover, pastes both pages at the
 * layout's positions and cuts the photo window last, so the clear hole and its paper corners lie
 * over the pages. PaintLetter builds its paper, writing and optional sketch on a separate canvas
 * and pastes it at the end.
 */
#include "book.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/graphics/imagedecode.h"
#include "shapes.h"

namespace {

// Unpacks 0xRRGGBB into 0..1 channels, so 0xF3E6C6 gives red 243/255, about 0.953.
TColor Rgb(uint32_t rgb, float a = 1) {
  return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, a};
}

// Multiplies a pixel's colour, alpha kept.
void Shade(TColor& c, float factor) {
  // Clamping keeps a factor above 1, as bright noise gives, from pushing a channel past 1; alpha
  // is untouched, so transparent pixels stay transparent.
  c.r = std::clamp(c.r * factor, 0.0f, 1.0f);
  c.g = std::clamp(c.g * factor, 0.0f, 1.0f);
  c.b = std::clamp(c.b * factor, 0.0f, 1.0f);
}

// A triangle's coverage, 4 x 4 samples a pixel.
void FillTriangle(TCanvas& canvas, float ax, float ay, float bx, float by, float cx, float cy, const TColor& c) {
  // The bounding box uses floor and ceil so that partly covered pixels are sampled, and it is
  // clipped to the canvas.
  const int x0 = std::max(0, int(std::floor(std::min({ax, bx, cx}))));
  const int x1 = std::min(canvas.Width() - 1, int(std::ceil(std::max({ax, bx, cx}))));
  const int y0 = std::max(0, int(std::floor(std::min({ay, by, cy}))));
  const int y1 = std::min(canvas.Height() - 1, int(std::ceil(std::max({ay, by, cy}))));
  // The sign of this cross product tells which side of the line from p to q the point lies on.
  auto side = [](float px, float py, float qx, float qy, float x, float y) {
    return (qx - px) * (y - py) - (qy - py) * (x - px);
  };
  // Multiplying each edge test by the signed area makes the test pass for clockwise and
  // anticlockwise corner orders alike; three points on one line have zero area and draw nothing.
  const float area = side(ax, ay, bx, by, cx, cy);
  if (area == 0) return;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis.
          const float px = float(x) + (float(sx) + 0.5f) / 4, py = float(y) + (float(sy) + 0.5f) / 4;
          const float e0 = side(ax, ay, bx, by, px, py) * area, e1 = side(bx, by, cx, cy, px, py) * area,
                      e2 = side(cx, cy, ax, ay, px, py) * area;
          // A sample exactly on an edge counts as inside, so two triangles sharing an edge both
          // cover it.
          if (e0 >= 0 && e1 >= 0 && e2 >= 0) ++inside;
        }
      // Coverage is in sixteenths: 8 samples inside blends the colour at 0.5.
      if (inside) canvas.Blend(x, y, c, float(inside) / 16);
    }
}

// One page of paper, its spine on the right (left page) or on the left:
// fibres and blotches, edges a little darker, the gutter shadowed.
void PaintPaper(TCanvas& page, bool spineOnRight, uint32_t seed) {
  // The fibre noise takes a different seed (seed*7+3), so its pattern does not repeat the
  // blotches.
  const TNoise blotches(seed), fibres(seed * 7 + 3);
  const TColor paper = Rgb(0xF3E6C6);
  const float w = float(page.Width()), h = float(page.Height());
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) {
      TColor c = paper;
      const float n = blotches.Fractal(float(x) / 70, float(y) / 70, 4) - 0.5f;
      // The noise changes three times faster across x than down y, so fibres come out as short
      // vertical streaks.
      const float f = fibres.Fractal(float(x) / 3, float(y) / 9, 2) - 0.5f;
      float v = 1 + n * 0.07f + f * 0.035f;
      const float fromSpine = spineOnRight ? w - 1 - float(x) : float(x);
      const float fromOuter = std::min({spineOnRight ? float(x) : w - 1 - float(x), float(y), h - 1 - float(y)});
      // The darkening falls off quadratically: 0.07 at the outer edge, 0.0175 at 8 px, none from
      // 16 px. fromOuter leaves out the spine side, which only the gutter shade below darkens.
      if (fromOuter < 16) v -= 0.07f * (1 - fromOuter / 16) * (1 - fromOuter / 16);
      // The gutter shade is 0.24 at the spine and reaches zero 56 px into the page.
      if (fromSpine < 56) v -= 0.24f * (1 - fromSpine / 56) * (1 - fromSpine / 56);
      Shade(c, v);
      page.At(x, y) = c;
    }
}

// The photo window of the right page at (x, y) in the canvas: a soft shadow
// round it, the window itself fully transparent (the photo under the book,
// or pasted into the page, shows there), and a dark paper corner holding
// each corner of the photo.
void CutPhotoWindow(TCanvas& canvas, const TBookRect& r) {
  // The shadow area reaches 8 px past the window at the top and left and 10 px at the bottom and
  // right; its box is inset 3 px at the top left and grown 2 px at the bottom right, so the shadow
  // leans down and right.
  for (int y = r.y - 8; y < r.y + r.h + 10; ++y)
    for (int x = r.x - 8; x < r.x + r.w + 10; ++x) {
      const float dx = std::max({float(r.x + 3 - x), 0.0f, float(x - (r.x + r.w + 2))});
      const float dy = std::max({float(r.y + 3 - y), 0.0f, float(y - (r.y + r.h + 2))});
      const float d = std::hypot(dx, dy);
      // The shadow's weight falls linearly from 1 at distance 0 to 0 at 7 px.
      if (d < 7) canvas.Blend(x, y, {0.15f, 0.08f, 0.02f, 0.35f}, 1 - d / 7);
    }
  // Clearing after the shadow erases the part of it inside the window, leaving only the rim; the
  // bounds are clipped to the canvas.
  for (int y = std::max(0, r.y); y < std::min(canvas.Height(), r.y + r.h); ++y)
    for (int x = std::max(0, r.x); x < std::min(canvas.Width(), r.x + r.w); ++x) canvas.At(x, y) = {0, 0, 0, 0};
  // Corners in proportion to the photo, 34 px on the demo's.
  const float leg = std::min(34.0f, 0.12f * float(std::min(r.w, r.h))), out = std::min(5.0f, leg / 4);
  const TColor corner = Rgb(0x2E1C12), edge = Rgb(0x8A6A4A, 0.8f);
  const float x0 = float(r.x), y0 = float(r.y), x1 = float(r.x + r.w), y1 = float(r.y + r.h);
  const struct {
    float cx, cy, sx, sy;
  } corners[] = {{x0, y0, 1, 1}, {x1, y0, -1, 1}, {x0, y1, 1, -1}, {x1, y1, -1, -1}};
  for (const auto& k : corners) {
    // The right angle sits out px outside the window corner, and each leg runs leg px into the
    // photo.
    const float ox = k.cx - k.sx * out, oy = k.cy - k.sy * out;
    FillTriangle(canvas, ox, oy, ox + k.sx * (leg + out), oy, ox, oy + k.sy * (leg + out), corner);
    // A lighter fold along the pocket's edge.
    FillTriangle(canvas, ox + k.sx * (leg + out), oy, ox, oy + k.sy * (leg + out),
                 ox + k.sx * (leg + out - 2), oy + k.sy * 2, edge);
  }
}

// The leather cover under the pages, with the edges of the leaves beneath
// them and a stitched seam.
void PaintCover(TCanvas& canvas, const TBookLayout& l, uint32_t seed) {
  // The cover reaches 26 px beyond the pages at the sides, 22 px above the higher page top and 28
  // px below the lower page bottom.
  const float x0 = float(l.left.x - 26), y0 = float(std::min(l.left.y, l.right.y) - 22);
  const float x1 = float(l.right.x + l.right.w + 26);
  const float y1 = float(std::max(l.left.y + l.left.h, l.right.y + l.right.h) + 28);
  FillRoundRect(canvas, x0 + 6, y0 + 8, x1 + 6, y1 + 10, 18, {0, 0, 0, 0.35f});  // its shadow on the desk
  FillRoundRect(canvas, x0, y0, x1, y1, 18, Rgb(0x3A170E));
  FillRoundRect(canvas, x0 + 3, y0 + 3, x1 - 3, y1 - 3, 15, Rgb(0x6B2A1A));
  const TNoise grain(seed * 13 + 5);
  // The spine is midway between the left page's right edge and the right page's left edge.
  const float spine = float(l.left.x + l.left.w + l.right.x) / 2;
  for (int y = int(y0); y < int(y1); ++y)
    for (int x = int(x0); x < int(x1); ++x) {
      if (x < 0 || y < 0 || x >= canvas.Width() || y >= canvas.Height()) continue;
      TColor& c = canvas.At(x, y);
      // Fully transparent pixels are skipped, so the grain and spine shade touch only what is
      // painted.
      if (c.a <= 0) continue;
      float v = 1 + (grain.Fractal(float(x) / 5, float(y) / 5, 3) - 0.5f) * 0.16f;
      const float fromSpine = std::fabs(float(x) - spine);
      // Up to 0.35 darker at the spine, fading linearly over 30 px on each side.
      if (fromSpine < 30) v -= 0.35f * (1 - fromSpine / 30);
      Shade(c, v);
    }
  // The seam: short light dashes along the straight edges.
  const TColor thread = Rgb(0xD9B77A, 0.75f);
  // Dashes are 8 px long every 14 px, starting 24 px in and stopping 30 px short, clear of the
  // rounded corners.
  for (float x = x0 + 24; x < x1 - 30; x += 14) {
    FillRoundRect(canvas, x, y0 + 9, x + 8, y0 + 11, 1, thread);
    FillRoundRect(canvas, x, y1 - 11, x + 8, y1 - 9, 1, thread);
  }
  for (float y = y0 + 24; y < y1 - 30; y += 14) {
    FillRoundRect(canvas, x0 + 9, y, x0 + 11, y + 8, 1, thread);
    FillRoundRect(canvas, x1 - 11, y, x1 - 9, y + 8, 1, thread);
  }
  // The leaves under each page show at its outer and lower edges.
  for (int k = 4; k >= 1; --k) {
    const float d = float(k) * 2;
    const TColor leaf = Scaled(Rgb(0xE6D6B0), 1 - 0.05f * float(k));
    FillRoundRect(canvas, float(l.left.x) - d, float(l.left.y) + d * 0.5f, float(l.left.x + l.left.w),
                  float(l.left.y + l.left.h) + d, 3, leaf);
    FillRoundRect(canvas, float(l.right.x), float(l.right.y) + d * 0.5f, float(l.right.x + l.right.w) + d,
                  float(l.right.y + l.right.h) + d, 3, leaf);
    FillRoundRect(canvas, float(l.left.x) - d, float(l.left.y + l.left.h) + d - 1, float(l.left.x + l.left.w),
                  float(l.left.y + l.left.h) + d, 0, Rgb(0x9A8460, 0.6f));
    FillRoundRect(canvas, float(l.right.x), float(l.right.y + l.right.h) + d - 1, float(l.right.x + l.right.w) + d,
                  float(l.right.y + l.right.h) + d, 0, Rgb(0x9A8460, 0.6f));
  }
}

void PaintDesk(TCanvas& canvas, uint32_t seed) {
  const TNoise grain(seed * 5 + 1), tone(seed * 11 + 7);
  // Planks are 150 px tall; the shift of 97 px per row keeps neighbouring planks from showing the
  // same grain.
  const float plank = 150;
  const float cx = float(canvas.Width()) / 2, cy = float(canvas.Height()) / 2;
  for (int y = 0; y < canvas.Height(); ++y) {
    const int row = int(float(y) / plank);
    const float inPlank = float(y) - float(row) * plank;
    for (int x = 0; x < canvas.Width(); ++x) {
      const float shift = float(row) * 97;
      const float g = grain.Fractal((float(x) + shift) / 260, float(y) / 7, 3);
      // A sine of y warped by the grain gives the rings, one period about 34.6 px (2π times 5.5).
      const float rings = 0.5f + 0.5f * std::sin((float(y) + g * 60) / 5.5f);
      // The tone noise is sampled once per row, so a whole plank shares one tint.
      TColor c = Mix(Rgb(0x8A5A32), Rgb(0xA8733F), rings * 0.6f + tone.At(float(row) * 3.1f, 0.5f) * 0.4f);
      float v = 1 + (g - 0.5f) * 0.25f;
      // The 2 px at each end of a plank are darkened to 0.55 to show the joint.
      if (inPlank < 2 || inPlank > plank - 2) v *= 0.55f;  // the joint between two planks
      const float dx = (float(x) - cx) / cx, dy = (float(y) - cy) / cy;
      // dx and dy run from -1 to 1; darkening begins once dx²+dy² passes 0.3, and at the corners
      // (2) v drops by 0.51.
      v -= 0.3f * std::max(0.0f, dx * dx + dy * dy - 0.3f);
      Shade(c, std::max(0.0f, v));
      c.a = 1;
      canvas.At(x, y) = c;
    }
  }
}

// Reads a PNG or JPEG file into a canvas.
bool LoadPicture(const std::string& path, TCanvas& out) {
  // A file that cannot be opened reads as no bytes and fails the size check.
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 8) return false;
  TMemoryImageSource source(bytes.data(), bytes.size());
  TDecodedImage image;
  // Only the first two signature bytes are checked; anything else is handed to the JPEG decoder.
  const bool png = bytes[0] == 0x89 && bytes[1] == 'P';
  if (!(png ? DecodePng(source, image) : DecodeJpeg(source, image)) || image.width < 1 || image.height < 1)
    return false;
  out = TCanvas(image.width, image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // The decoded alpha is ignored: every loaded pixel is opaque.
      const uint8_t* p = image.Pixel(x, y);  // blue, green, red, alpha
      out.At(x, y) = {float(p[2]) / 255, float(p[1]) / 255, float(p[0]) / 255, 1};
    }
  return true;
}

// A pen stroke through the points, stamped as small round dots.
void Stroke(TCanvas& canvas, const std::vector<std::pair<float, float>>& points, float width, const TColor& ink) {
  // Fewer than two points draws nothing.
  for (size_t i = 1; i < points.size(); ++i) {
    const auto [x0, y0] = points[i - 1];
    const auto [x1, y1] = points[i];
    // Two dots per pixel of segment length, each at half the ink's alpha, so the overlaps build up
    // to a solid line.
    const int steps = std::max(1, int(std::hypot(x1 - x0, y1 - y0) * 2));
    for (int k = 0; k <= steps; ++k) {
      const float t = float(k) / float(steps);
      FillEllipse(canvas, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, {ink.r, ink.g, ink.b, ink.a * 0.5f});
    }
  }
}

// A line drawn by hand: a little unsteady.
void InkLine(TCanvas& canvas, TRandom& rnd, float x0, float y0, float x1, float y1, const TColor& ink) {
  std::vector<std::pair<float, float>> points;
  // A point roughly every 6 px, at least two segments.
  const int n = std::max(2, int(std::hypot(x1 - x0, y1 - y0) / 6));
  const float wobble = rnd.Range(0, 6.28f);
  for (int i = 0; i <= n; ++i) {
    const float t = float(i) / float(n);
    const float off = 0.9f * std::sin(t * 7 + wobble);
    // A floor of 1 avoids dividing by zero for a line of zero length; the offset of up to 0.9 px
    // is perpendicular to the line.
    const float len = std::max(1.0f, std::hypot(x1 - x0, y1 - y0));
    points.push_back({x0 + (x1 - x0) * t - off * (y1 - y0) / len, y0 + (y1 - y0) * t + off * (x1 - x0) / len});
  }
  Stroke(canvas, points, 2.0f, ink);
}

// Stairs going up under a roof with a round window, in the box.
void SketchStairs(TCanvas& canvas, float x0, float y0, float x1, float y1, const TColor& ink, uint32_t seed) {
  // The sketch has its own random stream derived from the seed, so it does not depend on how much
  // writing used the letter's stream.
  TRandom rnd(seed * 31 + 7);
  const float w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2;
  const float eaves = y0 + h * 0.42f;
  InkLine(canvas, rnd, x0, eaves, cx, y0, ink);  // the gable
  InkLine(canvas, rnd, cx, y0, x1, eaves, ink);
  InkLine(canvas, rnd, x0 + w * 0.08f, eaves - h * 0.02f, x1 - w * 0.08f, eaves - h * 0.02f, ink);
  std::vector<std::pair<float, float>> window;  // the round window under the ridge
  const float wy = y0 + h * 0.22f, r = h * 0.08f;
  // 41 points at 0.157 rad steps cover about 6.28 rad, closing the circle.
  for (int i = 0; i <= 40; ++i) window.push_back({cx + r * std::cos(float(i) * 0.157f), wy + r * std::sin(float(i) * 0.157f)});
  Stroke(canvas, window, 2.0f, ink);
  InkLine(canvas, rnd, cx - r, wy, cx + r, wy, ink);
  InkLine(canvas, rnd, cx, wy - r, cx, wy + r, ink);
  InkLine(canvas, rnd, x0, y1, x1, y1, ink);  // the floor
  // The stairs: up from the lower left to the attic floor under the eaves.
  const int steps = 6;
  // The stairs start 6% in from the left, end 6% past the middle and top out 10% of the height
  // below the eaves, in six equal runs and rises.
  const float sx0 = x0 + w * 0.06f, sx1 = cx + w * 0.06f, top = eaves + h * 0.1f;
  const float run = (sx1 - sx0) / float(steps), rise = (y1 - top) / float(steps);
  float x = sx0, y = y1;
  for (int i = 0; i < steps; ++i) {
    InkLine(canvas, rnd, x, y, x, y - rise, ink);
    InkLine(canvas, rnd, x, y - rise, x + run, y - rise, ink);
    x += run, y -= rise;
  }
  // After the loop x, y is the top step; this drop to the floor closes the flight's side.
  InkLine(canvas, rnd, x, y, x, y1, ink);
  InkLine(canvas, rnd, x, y, x1 - w * 0.1f, y, ink);  // the attic floor
  // A cross where the note waits.
  const float mx = x + (x1 - w * 0.1f - x) * 0.6f, my = y - h * 0.08f, m = h * 0.05f;
  InkLine(canvas, rnd, mx - m, my - m, mx + m, my + m, ink);
  InkLine(canvas, rnd, mx - m, my + m, mx + m, my - m, ink);
}

}  // namespace

bool PaintLetter(TCanvas& canvas, int writingFrom, const std::string& sketch, uint32_t seed) {
  // Only an empty sketch or "stairs" is accepted; any other returns false before anything is
  // painted.
  if (!sketch.empty() && sketch != "stairs") return false;
  const float w = float(canvas.Width()), h = float(canvas.Height());
  TCanvas paper(canvas.Width(), canvas.Height());
  // A dark rounded rectangle under a lighter one inset by 1.5 px leaves a thin brown edge.
  FillRoundRect(paper, 0, 0, w, h, 6, Rgb(0x8A6A40));
  FillRoundRect(paper, 1.5f, 1.5f, w - 1.5f, h - 1.5f, 5, Rgb(0xF6EBD0));
  const TNoise blotches(seed * 17 + 3);
  for (int y = 0; y < paper.Height(); ++y)
    for (int x = 0; x < paper.Width(); ++x) {
      TColor& c = paper.At(x, y);
      const float fromEdge = std::min({float(x), float(y), w - 1 - float(x), h - 1 - float(y)});
      float v = 1 + (blotches.Fractal(float(x) / 40, float(y) / 40, 3) - 0.5f) * 0.08f;
      // The band from 1.5 px to 10 px from the edge darkens, most (about 0.05) just inside the
      // border.
      if (fromEdge > 1.5f && fromEdge < 10) v -= 0.06f * (1 - fromEdge / 10);
      Shade(c, v);
    }
  // Folded once across the middle: a light crease over a soft shade.
  const float fold = std::floor(h / 2);
  FillRoundRect(paper, 3, fold - 1, w - 3, fold + 3, 0, {0.35f, 0.25f, 0.1f, 0.12f});
  FillRoundRect(paper, 3, fold - 1, w - 3, fold, 0, {1, 1, 1, 0.5f});
  // With writingFrom 0 or below the letter has no writing and no signature.
  if (writingFrom > 0) {
    TRandom rnd(seed);
    const TColor ink = Rgb(0x4A2E18, 0.85f);
    const float margin = std::max(16.0f, w * 0.08f), pitch = 22;
    // Lines start 12 px below writingFrom, 22 px apart, and stop 52 px above the bottom to leave
    // room for the signature at h-30.
    float y = float(writingFrom) + 12;
    for (int row = 0; y < h - 52; ++row, y += pitch) {
      float x = margin + (row == 0 ? 24 : 0);
      // The first line is indented 24 px; the last line ends 35% of the width early, the others by
      // a random 0 to 30 px.
      const float end = w - margin - (y + pitch >= h - 52 ? w * 0.35f : rnd.Range(0, 30));
      // Words are 18 to 56 px with 8 to 13 px gaps; less than 14 px left ends the line.
      while (x < end - 14) {  // a word: a few wavy loops
        const float len = std::min(end - x, rnd.Range(18, 56));
        std::vector<std::pair<float, float>> points;
        const float phase = rnd.Range(0, 6.28f);
        for (float t = 0; t <= len; t += 1.5f)
          points.push_back({x + t, y - 3.5f * std::fabs(std::sin(t * 0.42f + phase)) + 0.8f * std::sin(t * 0.1f)});
        Stroke(paper, points, 1.6f, ink);
        x += len + rnd.Range(8, 13);
      }
    }
    // The signature: one long flourish at the bottom right.
    std::vector<std::pair<float, float>> sign;
    // The signature starts at 58% of the width, runs 30% of it, waves 6 px with an exponential
    // decay and sinks 0.04 px per px.
    const float sx = w * 0.58f, sy = h - 30;
    for (float t = 0; t <= w * 0.3f; t += 1.5f)
      sign.push_back({sx + t, sy - 6 * std::sin(t * 0.16f) * std::exp(-t / (w * 0.4f)) + t * 0.04f});
    Stroke(paper, sign, 2.0f, ink);
  }
  if (sketch == "stairs")
    SketchStairs(paper, w * 0.26f, h * 0.36f, w * 0.74f, h * 0.76f, Rgb(0x4A2E18, 0.9f), seed);
  canvas.Paste(paper, 0, 0);
  return true;
}

// The trailing %c makes sscanf return 5 when anything follows the fourth number, so only exactly
// four integers pass; x and y are not range-checked, and out is untouched on failure.
bool ParseBookRect(const std::string& text, TBookRect& out) {
  TBookRect r;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &r.x, &r.y, &r.w, &r.h, &tail) != 4 || r.w < 1 || r.h < 1 ||
      r.w > 8192 || r.h > 8192)
    return false;
  out = r;
  return true;
}

bool PaintBook(TCanvas& canvas, const std::string& part, const TBookLayout& layout, uint32_t seed) {
  // Each page's paper has its own seed, the same in the book and alone.
  TCanvas left(layout.left.w, layout.left.h), right(layout.right.w, layout.right.h);
  PaintPaper(left, true, seed * 2 + 1);
  PaintPaper(right, false, seed * 2 + 2);
  if (part == "left") {
    canvas.Paste(left, 0, 0);
  } else if (part == "right") {
    canvas.Paste(right, 0, 0);
    TBookRect window = layout.window;
    // The layout's window is in spread coordinates; subtracting the right page's origin puts it in
    // the page's own canvas.
    window.x -= layout.right.x;
    window.y -= layout.right.y;
    CutPhotoWindow(canvas, window);
  } else if (part == "spread") {
    // The cover goes first so the pasted pages lie on it.
    PaintCover(canvas, layout, seed);
    canvas.Paste(left, layout.left.x, layout.left.y);
    canvas.Paste(right, layout.right.x, layout.right.y);
    CutPhotoWindow(canvas, layout.window);
  } else if (part == "desk") {
    PaintDesk(canvas, seed);
  } else {
    // An unknown part returns false with no message.
    return false;
  }
  return true;
}

bool PaintPhoto(TCanvas& canvas, const std::string& from, const std::string& tone, uint32_t seed) {
  // The tone is checked before the file is read.
  if (tone != "sepia" && tone != "colour") {
    std::fprintf(stderr, "artgen: photo --tone is sepia or colour, not '%s'\n", tone.c_str());
    return false;
  }
  TCanvas picture(1, 1);
  if (!LoadPicture(from, picture)) {
    std::fprintf(stderr, "artgen: cannot read the picture %s\n", from.c_str());
    return false;
  }
  // The white border is a 28th of the shorter side, at least 2 px: a 560x420 canvas gets 15 px.
  const int margin = std::max(2, std::min(canvas.Width(), canvas.Height()) / 28);
  const int w = canvas.Width() - 2 * margin, h = canvas.Height() - 2 * margin;
  if (w < 1 || h < 1) return false;
  // The middle of the picture in the photo's shape, each photo pixel the
  // mean of the picture pixels it covers.
  float cropW = float(picture.Width()), cropH = cropW * float(h) / float(w);
  if (cropH > float(picture.Height())) cropH = float(picture.Height()), cropW = cropH * float(w) / float(h);
  const float left = (float(picture.Width()) - cropW) / 2, top = (float(picture.Height()) - cropH) / 2;
  const TNoise grain(seed * 3 + 9);
  const TColor print = Rgb(0xF4EEDC);
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) canvas.At(x, y) = print;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each photo pixel averages its box of picture pixels; the max keeps at least one sample
      // when the picture is smaller than the photo.
      const int sx0 = int(left + cropW * float(x) / float(w)), sx1 = std::max(sx0 + 1, int(left + cropW * float(x + 1) / float(w)));
      const int sy0 = int(top + cropH * float(y) / float(h)), sy1 = std::max(sy0 + 1, int(top + cropH * float(y + 1) / float(h)));
      TColor sum{0, 0, 0, 1};
      int n = 0;
      // The min bounds stop rounding from reading past the picture's edge; n counts the samples
      // read.
      for (int sy = sy0; sy < std::min(sy1, picture.Height()); ++sy)
        for (int sx = sx0; sx < std::min(sx1, picture.Width()); ++sx, ++n) {
          const TColor& p = picture.At(sx, sy);
          sum.r += p.r, sum.g += p.g, sum.b += p.b;
        }
      TColor c{sum.r / float(std::max(n, 1)), sum.g / float(std::max(n, 1)), sum.b / float(std::max(n, 1)), 1};
      if (tone == "sepia") {
        // Luminance is squeezed into 0.12..0.92 and tinted warm: lum 0.5 gives soft 0.52 and about
        // (0.60, 0.51, 0.38).
        const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        const float soft = 0.12f + 0.8f * lum;  // an old print: less contrast
        c = {soft * 1.08f + 0.04f, soft * 0.93f + 0.03f, soft * 0.72f + 0.01f, 1};
      }
      const float dx = (float(x) - float(w) / 2) / (float(w) / 2), dy = (float(y) - float(h) / 2) / (float(h) / 2);
      // Darkening starts where dx²+dy² passes 0.4; the corners lose 0.448.
      float v = 1 - 0.28f * std::max(0.0f, dx * dx + dy * dy - 0.4f);
      // The grain is more than twice as strong on sepia prints as on colour ones.
      v += (grain.At(float(x) / 1.5f, float(y) / 1.5f) - 0.5f) * (tone == "sepia" ? 0.12f : 0.05f);
      Shade(c, v);
      canvas.At(x + margin, y + margin) = c;
    }
  return true;
}
