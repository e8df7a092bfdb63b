/*
 * Turns vector glyph programs into runs of equal pixel coverage and draws them. DrawProgram splits
 * a quarter-pixel position into a pixel and a sub-pixel phase, then either replays a cached run
 * list or calls Rasterise. Rasterise executes the opcodes into edges through AddSegment, AddStroke
 * and AddEdge, scans each sub-pixel row with a sorted active edge list, and adds every covered
 * span into per-layer difference rows with WriteSpan. Once a pixel row's sub-rows are done,
 * EmitRow sums those rows into runs, and EmitRun writes each run into a locked texture or batches
 * it as a two-vertex line for the renderer. Colours come from per-layer alpha ramps set by
 * SetStyleColor and are looked up when a run is emitted, not stored in it; BeginDraw sets origin
 * and target before drawing, and EndDraw flushes and releases them.
 */
#include "core/text/qxminivecdraw.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/files/log.h"
#include "core/graphics/displayhandlerhost.h"
#include "core/graphics/renderer.h"
#include "core/graphics/texture.h"
#include "core/text/vecfont.h"

namespace {

// Sub-rows beyond this distance from the program's origin are not scanned,
// matching the horizontal reach of the coverage rows.
constexpr float kRowLimit = 12800.0f;
constexpr int kLinePrimitive = 2;

// Division by 4 rounded toward negative infinity, so positions left of the origin still split into
// a pixel and a phase 0..3: -1 gives -((3 + 1) / 4) = -1 and -5 gives -2, where plain -5 / 4 would
// give -1.
int32_t FloorDiv4(int32_t v) { return v >= 0 ? v / 4 : -((3 - v) / 4); }
// Remainder that pairs with FloorDiv4 and is always 0..3: Mod4(-1) = -1 - 4 * -1 = 3.
int32_t Mod4(int32_t v) { return v - 4 * FloorDiv4(v); }

// Little-endian signed 16-bit value from two program bytes.
int16_t ReadS16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Keeps the colour's low 24 bits and puts the alpha, capped at 255, into the top byte.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0xFFFFFFu) | (std::min(alpha, 255u) << 24); }

// Floats are compared and hashed by bit pattern, so 0 and -0 count as different keys and a NaN
// matches a NaN of the same bits.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// A sub-pixel position rounded half away from zero, held far enough out to
// convert safely (the coverage rows clip it anyway).
int32_t RoundPosition(float x) {
  // A NaN fails both tests and lands at -100000000; infinities and values past 1e8 go to the
  // nearer limit.
  if (!(x > -1e8f)) return x > 0 ? 100000000 : -100000000;
  if (!(x < 1e8f)) return 100000000;
  return int32_t(std::round(x));
}

}  // namespace

bool TQxMiniVecDraw::Key::operator==(const Key& o) const {
  return program == o.program && phaseX == o.phaseX && phaseY == o.phaseY && Bits(scaleX) == Bits(o.scaleX) &&
         Bits(scaleY) == Bits(o.scaleY) && Bits(stroke0) == Bits(o.stroke0) && Bits(stroke1) == Bits(o.stroke1) &&
         italic == o.italic && Bits(cosine) == Bits(o.cosine) && Bits(sine) == Bits(o.sine);
}

// Mixes the pointer's hash with each field by multiply-and-xor; the two phases and italic fit a
// byte each and are packed into one word, phaseX in bits 0-7, phaseY in 8-15 and italic from 16.
size_t TQxMiniVecDraw::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<const void*>()(k.program);
  for (uint32_t v : {uint32_t(k.phaseX | k.phaseY << 8 | k.italic << 16), Bits(k.scaleX), Bits(k.scaleY), Bits(k.stroke0),
                     Bits(k.stroke1), Bits(k.cosine), Bits(k.sine)})
    h = h * 1000003u ^ v;
  return h;
}

TQxMiniVecDraw::TQxMiniVecDraw() {
  // Two spare entries per row: WriteSpan writes at to / 4 + 1, which reaches index kRowPixels + 1
  // when a span runs to the row's end.
  for (auto& row : coverage_) row.assign(kRowPixels + 2, 0);
  edges_.reserve(512);
  batch_.reserve(256);
}

TQxMiniVecDraw::~TQxMiniVecDraw() { Release(); }

// Stroke style 255 draws in layer 0, 254 in layer 1, the text style 1 in layer 3, and every other
// style shares layer 2 and so its ramp.
int TQxMiniVecDraw::LayerOf(int style) {
  if (style == kStrokeStyle0) return 0;
  if (style == kStrokeStyle1) return 1;
  if (style == kTextStyle) return 3;
  return 2;
}

void TQxMiniVecDraw::GetLineOffsets(float& startX, float& endX, float& y) const {
  startX = offsetStartX_;
  endX = offsetEndX_;
  y = offsetY_;
}

void TQxMiniVecDraw::SetLineOffsets(float startX, float endX, float y) {
  offsetStartX_ = startX;
  offsetEndX_ = endX;
  offsetY_ = y;
}

// Styles outside 0..255 are ignored. The ramp belongs to the style's layer, so setting a later
// style of layer 2 replaces the ramp of the styles before it.
void TQxMiniVecDraw::SetStyleColor(int style, TPackedColor colour, float alphaFactor) {
  if (style < 0 || style > 255) return;
  const uint32_t c = colour.value;
  styleColour_[style] = c;
  const uint32_t a = colour.GetAlpha();
  // Four fixed fractions of the alpha: an opaque colour gets alphas 255 * 17 / 256 = 16 up to 255
  // * 128 / 256 = 127.
  static const uint32_t kPartial[4] = {17, 40, 73, 128};
  for (int i = 0; i < 4; ++i) partial_[style][i] = WithAlpha(c, a * kPartial[i] / 256);
  // alphaFactor scales the alpha, held to 0..255; a negative or NaN product gives 0.
  const float scaled = float(a) * alphaFactor;
  const uint32_t full = scaled > 0 ? uint32_t(std::min(scaled, 255.0f)) : 0;
  uint32_t* ramp = ramp_[LayerOf(style)];
  // Index k is for k + 1 of a pixel's 16 sub-samples: index 7 gives full * 128 / 256, half the
  // alpha, and index 15 all of it; indices 16 to 31 serve counts above 16 at 255/256 of the alpha.
  for (uint32_t k = 0; k < 32; ++k) ramp[k] = WithAlpha(c, full * (k < 16 ? 16 * (k + 1) : 255) / 256);
}

void TQxMiniVecDraw::BeginDraw(float x, float y, const std::shared_ptr<TTexture>& target) {
  // Held to a range whose quarter pixels still fit the integer types.
  x = std::isfinite(x) ? std::clamp(x, -1e8f, 1e8f) : 0;
  y = std::isfinite(y) ? std::clamp(y, -1e8f, 1e8f) : 0;
  // The origin truncates toward zero and the phase keeps the leftover quarter pixels: x = 10.75
  // gives origin 10, phase 3, and x = -0.25 gives origin 0, phase -1, which FloorDiv4 in
  // DrawProgram absorbs.
  originX_ = int32_t(x);
  originY_ = int32_t(y);
  phaseX_ = int32_t(x * 4) % 4;
  phaseY_ = int32_t(y * 4) % 4;
  // Only a change of target relocks, after the previous one is flushed and unlocked. A failed lock
  // keeps target_ but leaves pixels_ null, so drawing goes through the renderer.
  if (target != target_) {
    EndDraw();
    target_ = target;
    if (target_ && !target_->Lock(pixels_, pitch_)) {
      LogPrintf("ERROR: Text target texture could not be locked; drawing through the renderer");
      pixels_ = nullptr;
    }
    if (pixels_) {
      width_ = target_->GetWidth();
      height_ = target_->GetHeight();
    }
  }
  if (!pixels_)
    if (TRenderer* renderer = PeekRenderer()) renderer->SetRenderTexture(nullptr);
}

// Flushes the batch, unlocks a locked texture and drops the target, so the next BeginDraw locks
// again even for the same texture.
void TQxMiniVecDraw::EndDraw() {
  FlushBatch();
  if (pixels_) {
    target_->Unlock();
    pixels_ = nullptr;
    // The windows showing the texture draw again; the display host knows them.
    GetDisplayHost().InvalidateWindows();
  }
  target_.reset();
}

// Runs from the destructor: unlocks without flushing, and batched vertices are discarded undrawn.
void TQxMiniVecDraw::Release() {
  if (pixels_ && target_) target_->Unlock();
  pixels_ = nullptr;
  target_.reset();
  batch_.clear();
}

// With the phase added, x = 9 and phaseX 3 give 12 quarter pixels: pixel 3, sub-pixel 0.
void TQxMiniVecDraw::DrawProgram(const uint8_t* program, int32_t x, int32_t y, bool cacheable) {
  if (!program) return;
  const int32_t xt = x + phaseX_, yt = y + phaseY_;
  const int32_t px = FloorDiv4(xt), fx = Mod4(xt), py = FloorDiv4(yt), fy = Mod4(yt);
  if (!cacheable) {
    Rasterise(program, fx, fy, px, py, nullptr);
    return;
  }
  // The key holds the sub-pixel phase and every shape parameter, but no colour and no pixel
  // position: replayed runs are moved to px, py and coloured from the ramps as they stand.
  const Key key{program, uint8_t(fx), uint8_t(fy), scaleX, scaleY, strokeWidth[0], strokeWidth[1], italic, cosine, sine};
  if (auto it = cache_.find(key); it != cache_.end()) {
    for (uint32_t i = 0; i < it->second.count; ++i) EmitRun(runs_[it->second.first + i], px, py);
    return;
  }
  // Text sprites re-lay out every frame: the cache starts over past its
  // budget rather than grow for the whole run.
  if (runs_.size() > kRunBudget) {
    // Both are cleared together because each Span indexes into runs_.
    cache_.clear();
    runs_.clear();
  }
  // The new entry covers the runs Rasterise appends from this index on.
  const uint32_t first = uint32_t(runs_.size());
  Rasterise(program, fx, fy, px, py, &runs_);
  cache_[key] = Span{first, uint32_t(runs_.size() - first)};
}

// Coordinates arrive in program units: italic shears x by a third of y, the scales turn them into
// sub-pixels, and rotation applies only when sine is not 0.
void TQxMiniVecDraw::AddEdge(float x0, float y0, float x1, float y1, uint8_t style, uint8_t shape) {
  if (italic) {
    x0 -= y0 / 3;
    x1 -= y1 / 3;
  }
  x0 *= scaleX;
  x1 *= scaleX;
  y0 *= scaleY;
  y1 *= scaleY;
  if (sine != 0) {
    const float rx0 = x0 * cosine - y0 * sine, ry0 = x0 * sine + y0 * cosine;
    const float rx1 = x1 * cosine - y1 * sine, ry1 = x1 * sine + y1 * cosine;
    x0 = rx0, y0 = ry0, x1 = rx1, y1 = ry1;
  }
  // A non-finite result, such as from an infinite scale, drops the edge.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // Edges are stored top to bottom; for stroke shapes 0 and 1 the original direction becomes the
  // style, 1 for upward, which the scan counts as winding.
  bool upward = false;
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    upward = true;
  }
  if (shape < 2) style = upward ? 1 : 0;
  // Outside the scanned band: cut to it, keeping the crossing points.
  if (y1 < -kRowLimit || y0 > kRowLimit) return;
  if (y0 < -kRowLimit) {
    x0 += (x1 - x0) * (-kRowLimit - y0) / (y1 - y0);
    y0 = -kRowLimit;
  }
  if (y1 > kRowLimit) {
    x1 = x0 + (x1 - x0) * (kRowLimit - y0) / (y1 - y0);
    y1 = kRowLimit;
  }
  if (std::floor(y0) == std::floor(y1)) return;  // crosses no sample row
  // minY_ and maxY_ bound the rows Rasterise buckets; the first edge of a program sets them.
  if (edges_.empty()) {
    minY_ = y0;
    maxY_ = y1;
  } else {
    minY_ = std::min(minY_, y0);
    maxY_ = std::max(maxY_, y1);
  }
  // x and next are set by Rasterise; step is the change of x per sub-row.
  edges_.push_back(Edge{x0, y0, x1, y1, 0, (x1 - x0) / (y1 - y0), style, shape, -1});
}

// Builds a closed hexagon around the segment, reaching t = 4 * strokeWidth sub-pixels to each side
// and to a point t beyond each end, so strokeWidth 1 is one pixel either side. The offsets are
// divided by the scales because AddEdge multiplies them back.
void TQxMiniVecDraw::AddStroke(int layer, float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Zero-length segments and zero scales add nothing; the negated test also drops a NaN length.
  if (!(length > 0) || scaleX == 0 || scaleY == 0) return;
  const float t = 4 * strokeWidth[layer];
  const float ux = t / scaleX * dx / length, uy = t / scaleY * dy / length;
  const float nx = uy, ny = -ux;
  const float p[6][2] = {{x0 + nx, y0 + ny}, {x0 - ux, y0 - uy}, {x0 - nx, y0 - ny},
                         {x1 - nx, y1 - ny}, {x1 + ux, y1 + uy}, {x1 + nx, y1 + ny}};
  for (int i = 0; i < 6; ++i) {
    const int j = (i + 1) % 6;
    // AddEdge replaces style 0 by the edge's direction, and the shape is the layer, so each stroke
    // layer fills by nonzero winding.
    AddEdge(p[i][0], p[i][1], p[j][0], p[j][1], 0, uint8_t(layer));
  }
}

// Each stroke layer with a width gets its hexagon first; the fill edge takes the first fill style,
// or the second when the first is 0.
void TQxMiniVecDraw::AddSegment(float x0, float y0, float x1, float y1) {
  for (int s = 0; s < 2; ++s)
    if (strokeWidth[s] != 0) AddStroke(s, x0, y0, x1, y1);
  AddEdge(x0, y0, x1, y1, fill_[0] ? fill_[0] : fill_[1], uint8_t(shape_));
}

// Adds a span to a difference row whose prefix sum is each pixel's count of covered sub-pixels:
// from = 5 and to = 10 add 3 at pixel 1, 1 and -2 at pixel 2, -2 at pixel 3, summing to 3, 2 and
// 0. Positions are shifted by kOriginPixel pixels and clipped to the row.
void TQxMiniVecDraw::WriteSpan(int layer, int32_t a, int32_t b) {
  // Sub-pixels a..b inclusive, counted from the origin pixel's left edge.
  int32_t from = std::max(a + 4 * kOriginPixel, 0);
  int32_t to = std::min(b + 4 * kOriginPixel + 1, 4 * kRowPixels);
  if (from >= to) return;
  int16_t* row = coverage_[layer].data();
  row[from / 4] = int16_t(row[from / 4] + 4 - from % 4);
  row[from / 4 + 1] = int16_t(row[from / 4 + 1] + from % 4);
  row[to / 4] = int16_t(row[to / 4] - (4 - to % 4));
  row[to / 4 + 1] = int16_t(row[to / 4 + 1] - to % 4);
  dirty_[layer] = true;
  // The touched range limits EmitRow's walk to the pixels changed since it last ran.
  touchedLo_ = std::min(touchedLo_, from / 4);
  touchedHi_ = std::max(touchedHi_, to / 4 + 1);
}

void TQxMiniVecDraw::Rasterise(const uint8_t* program, int32_t fx, int32_t fy, int32_t px, int32_t py,
                               std::vector<Run>* record) {
  // Program state starts over for each program; style 0 gets transparent black, which also resets
  // layer 2's ramp.
  colours_ = 0;
  shape_ = 2;
  styleBase_ = 0;
  fill_[0] = fill_[1] = 0;
  edges_.clear();
  SetStyleColor(0, TPackedColor(0), 1.0f);

  // Execute the program into edges. Fonts are checked when they load; here
  // an unknown opcode simply ends the program.
  float cx = 0, cy = 0;
  // Program coordinates are signed 16-bit values in units of 1/128.
  const float unit = 1.0f / 128.0f;
  for (const uint8_t* p = program;;) {
    const uint8_t op = *p;
    if (op == kVecOpEnd || VecOpLength(op) == 0) break;
    switch (op) {
      // shape_ starts at 2, so the first new shape is 3 and later ones stay 3. styleBase_ makes
      // later fill numbers count from the colours defined after this point: with 3 colours
      // defined, fill 1 means style 4.
      case 1:
        // Only four shapes have fill state; further shapes share the last.
        if (shape_ < 3) ++shape_;
        fill_[0] = fill_[1] = 0;
        styleBase_ = colours_;
        break;
      case 2:
      case 3:
        // Fill 0 means none; other values add styleBase_ and stop at 253, below the stroke styles
        // 254 and 255.
        fill_[op - 2] = p[1] == 0 ? 0 : uint8_t(std::min(p[1] + styleBase_, 253));
        break;
      case 4:
        cx = ReadS16(p + 1) * unit;
        cy = ReadS16(p + 3) * unit;
        break;
      case 5: {
        const float nx = ReadS16(p + 1) * unit, ny = ReadS16(p + 3) * unit;
        AddSegment(cx, cy, nx, ny);
        cx = nx, cy = ny;
        break;
      }
      // A quadratic curve from the current point through control q to e, flattened into three
      // segments at t = 1/3, 2/3 and 1 by s + 2t(q - s) + t²(s - 2q + e).
      case 6: {
        const float qx = ReadS16(p + 1) * unit, qy = ReadS16(p + 3) * unit;
        const float ex = ReadS16(p + 5) * unit, ey = ReadS16(p + 7) * unit;
        const float sx = cx, sy = cy;
        for (int i = 1; i <= 3; ++i) {
          const float t = float(i) / 3;
          const float nx = sx + 2 * t * (qx - sx) + t * t * (sx - 2 * qx + ex);
          const float ny = sy + 2 * t * (qy - sy) + t * t * (sy - 2 * qy + ey);
          AddSegment(cx, cy, nx, ny);
          cx = nx, cy = ny;
        }
        break;
      }
      // Each colour definition becomes the next style, 1 to 252, opaque; further definitions are
      // ignored. Style 1 is the text style and lands in layer 3.
      case 7:
        if (colours_ < 252) {
          ++colours_;
          SetStyleColor(colours_, TPackedColor(0xFF000000u | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]), 1.0f);
        }
        break;
    }
    // An opcode the switch does not list but VecOpLength gives a length is skipped.
    p += VecOpLength(op);
  }
  if (edges_.empty()) return;

  // Row buckets over the edges' actual extent.
  const int32_t firstRow = int32_t(std::floor(minY_)), lastRow = int32_t(std::floor(maxY_));
  std::vector<int> heads(size_t(lastRow - firstRow + 1), -1);
  // Buckets are chained through Edge::next; walking the edges backwards leaves each bucket in
  // index order.
  for (int i = int(edges_.size()) - 1; i >= 0; --i) {
    Edge& e = edges_[size_t(i)];
    const size_t b = size_t(int32_t(std::floor(e.y0)) - firstRow);
    e.next = heads[b];
    heads[b] = i;
  }

  std::vector<int> active;
  active.reserve(64);
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const float y = float(row);
    size_t kept = 0;
    // Edges whose y1 is at or above this row leave; the rest advance one row along their slope.
    for (int i : active) {
      Edge& e = edges_[size_t(i)];
      if (e.y1 <= y) continue;
      e.x += e.step;
      active[kept++] = i;
    }
    active.resize(kept);
    // Bubble sort by x, which costs a single pass when no edges crossed since the previous row.
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (size_t i = 1; i < active.size(); ++i)
        if (edges_[size_t(active[i])].x < edges_[size_t(active[i - 1])].x) {
          std::swap(active[i], active[i - 1]);
          swapped = true;
        }
    }
    // Edges starting in this row's bucket get their x at this row, shifted by the horizontal phase
    // fx, and are inserted in sorted place.
    for (int i = heads[size_t(row - firstRow)]; i >= 0; i = edges_[size_t(i)].next) {
      Edge& e = edges_[size_t(i)];
      e.x = e.x0 + e.step * (y - e.y0) + float(fx);
      auto at = std::find_if(active.begin(), active.end(), [&](int j) { return edges_[size_t(j)].x > e.x; });
      active.insert(at, i);
    }

    // state holds, per shape, the style the scan is currently inside; winding counts stroke edges
    // of shapes 0 and 1.
    uint8_t state[4] = {0, 0, 0, 0};
    int winding[2] = {0, 0};
    int style = 0, layer = 2;
    int32_t spanStart = 0, spanEnd = 0;
    for (int i : active) {
      const Edge& e = edges_[size_t(i)];
      // An edge starting exactly on this row is not sampled here: a row crosses an edge only when
      // strictly between y0 and y1.
      if (e.y0 >= y) continue;
      const int32_t xi = RoundPosition(e.x);
      // The region left of this edge is the highest shape with a style set, so shape 3 covers 2
      // and fills cover both stroke layers, which show only outside the fill.
      int region = 0;
      for (int s = 3; s >= 0; --s)
        if (state[s]) {
          region = state[s];
          break;
        }
      // Outside every shape the pending span is written and a new one starts at this edge; inside,
      // the span reaches to this edge, and a change of style writes the span so far and starts the
      // next at the previous edge.
      if (region == 0) {
        if (spanEnd > spanStart) WriteSpan(layer, spanStart, spanEnd);
        spanStart = spanEnd = xi;
      } else {
        if (region != style) {
          if (spanEnd > spanStart) WriteSpan(layer, spanStart, spanEnd);
          spanStart = spanEnd;
          style = region;
          layer = LayerOf(style);
        }
        spanEnd = xi;
      }
      // Fill shapes switch by parity: an edge of the style already set clears it, any other sets
      // its own. Stroke shapes count upward edges up and others down, and are inside with style
      // 255 or 254 while the count is not 0.
      if (e.shape >= 2) {
        state[e.shape] = state[e.shape] == e.style ? 0 : e.style;
      } else {
        winding[e.shape] += e.style == 1 ? 1 : -1;
        state[e.shape] = winding[e.shape] != 0 ? uint8_t(255 - e.shape) : 0;
      }
    }
    if (spanEnd > spanStart) WriteSpan(layer, spanStart, spanEnd);
    // A sub-row with (row + fy) mod 4 equal to 3 completes a pixel row: with fy = 2, sub-row 1
    // closes pixel row 0 and sub-row 5 pixel row 1.
    if (Mod4(row + fy) == 3) EmitRow(FloorDiv4(row + fy), px, py, record);
  }
  // A last pixel row with fewer than four sub-rows is emitted as well.
  if (Mod4(lastRow + fy) != 3) EmitRow(FloorDiv4(lastRow + fy), px, py, record);
}

// Prefix-sums each dirty layer's difference row over the touched pixels, zeroing entries as it
// reads so the rows are clear for the next pixel row, and emits one run per stretch of equal
// positive coverage, with ramp index min(c, 32) - 1 and x relative to the origin pixel.
void TQxMiniVecDraw::EmitRow(int32_t rowY, int32_t px, int32_t py, std::vector<Run>* record) {
  if (touchedHi_ < touchedLo_) return;
  // The walk stops at kRowPixels + 1, the last entry of a row.
  const int hi = std::min(touchedHi_ + 1, kRowPixels + 1);
  for (int layer = 0; layer < 4; ++layer) {
    if (!dirty_[layer]) continue;
    dirty_[layer] = false;
    int16_t* row = coverage_[layer].data();
    int c = 0, start = touchedLo_;
    for (int p = touchedLo_; p <= hi; ++p) {
      const int next = c + row[p];
      row[p] = 0;
      if (next == c) continue;
      // Stretches summing to 0 or less make no run.
      if (c > 0) {
        const Run run{int16_t(start - kOriginPixel), int16_t(std::min(p, kRowPixels) - kOriginPixel), int16_t(rowY),
                      uint8_t(std::min(c, 32) - 1), uint8_t(layer)};
        if (run.x1 > run.x0) {
          EmitRun(run, px, py);
          if (record) record->push_back(run);
        }
      }
      c = next;
      start = p;
    }
  }
  touchedLo_ = kRowPixels;
  touchedHi_ = -1;
}

// The colour is taken from the ramp now, so a cached run shows the ramp as set at replay.
// Positions become absolute by adding the origin and the program's pixel position.
void TQxMiniVecDraw::EmitRun(const Run& run, int32_t px, int32_t py) {
  const uint32_t colour = ramp_[run.layer][run.coverage];
  const int32_t x0 = originX_ + px + run.x0, x1 = originX_ + px + run.x1, y = originY_ + py + run.y;
  if (pixels_) {
    WritePixels(x0, x1, y, colour);
    return;
  }
  // Two vertices make one line; the calibrated offsets move its ends and row so that the renderer
  // lights pixels x0 to x1 - 1. batchSize_ counts vertices, so 256 holds 128 runs.
  TTLVertex v{};
  v.z = 0.1f;
  v.rhw = 0.5f;
  v.diffuse = colour;
  v.x = float(x0) + offsetStartX_;
  v.y = float(y) + offsetY_;
  batch_.push_back(v);
  v.x = float(x1) + offsetEndX_;
  batch_.push_back(v);
  if (int(batch_.size()) >= batchSize_) FlushBatch();
}

// Rows outside the texture are skipped and columns clipped; pitch_ is counted in 32-bit pixels, as
// the pointer arithmetic shows.
void TQxMiniVecDraw::WritePixels(int32_t x0, int32_t x1, int32_t y, uint32_t colour) {
  if (y < 0 || y >= height_) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_);
  const uint32_t a = colour >> 24;
  uint32_t* row = pixels_ + size_t(y) * size_t(pitch_);
  for (int32_t x = x0; x < x1; ++x) {
    uint32_t& d = row[x];
    if (replace) {
      d = colour;
    } else if (accumulate) {
      // Accumulate adds the alphas, capped at 255, and weights each channel by its alpha: red at
      // 128 over blue at 128 gives alpha 255, red 127 and blue 127. A zero alpha leaves the pixel,
      // which also keeps sum above 0.
      if (a == 0) continue;
      const uint32_t da = d >> 24, sum = a + da;
      uint32_t out = std::min(sum, 255u) << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        out |= ((c * a + dc * da) / sum) << shift;
      }
      d = out;
    } else {
      // Otherwise the colour blends over by the source alpha while the pixel keeps its own alpha.
      uint32_t out = d & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        out |= ((c * a + dc * (255 - a)) / 255) << shift;
      }
      d = out;
    }
  }
}

// Without a renderer the batch is dropped undrawn.
void TQxMiniVecDraw::FlushBatch() {
  if (batch_.empty()) return;
  if (TRenderer* renderer = PeekRenderer()) {
    vertexSet_.InitFormat3(reinterpret_cast<float*>(batch_.data()), uint32_t(batch_.size()));
    renderer->DrawVertices(kLinePrimitive, vertexSet_);
    vertexSet_.Free();
  }
  batch_.clear();
}

// Draws 128 candidate offsets as pairs of one-pixel lines on a render target, reads it back and
// keeps a candidate whose lines light exactly their own pixels. calibrated_ is set once a renderer
// exists, even when the target cannot be made.
void TQxMiniVecDraw::CalibrateLines() {
  TRenderer* renderer = PeekRenderer();
  if (!renderer) return;
  calibrated_ = true;
  std::shared_ptr<TTexture> texture = TTexture::CreateRenderTarget(800, 512, true);
  if (!texture) return;
  const TPixelRect strip(0, 0, 800, 4);
  for (;;) {
    // Each pass starts from a cleared strip. There are at most two passes: the retry sets
    // batchSize_ to 64, which the second pass cannot retry from.
    renderer->FillRectangle(strip, TRgbaColor(0, 0, 0, 0), texture);
    if (!renderer->BeginRenderTarget(texture, 0)) break;
    const bool in2d = renderer->Begin2d();
    if (in2d) {
      SetStyleColor(0, TPackedColor(0xFFFFFFFFu), 1.0f);
      renderer->SetRenderTexture(nullptr);
      // Style 0 set to opaque white makes this partial colour white at alpha 127.
      const uint32_t colour = partial_[0][3];
      for (int g = 0; g < 128; ++g) {
        // Candidate g encodes sx = (g / 8) % 4 quarters minus 1, ex = g % 8 quarters minus 1 and
        // sy = g / 32 quarters: g = 45 gives sx = -0.75, ex = 0.25, sy = 0.25. Its lines sit at x
        // = 4g + r on rows r = 1 and 2.
        const float sx = float((g / 8) % 4) / 4 - 1, ex = float(g % 8) / 4 - 1, sy = float(g / 32) / 4;
        for (int r = 1; r <= 2; ++r) {
          TTLVertex v{};
          v.z = 0.1f;
          v.rhw = 0.5f;
          v.diffuse = colour;
          v.y = float(r) + sy;
          v.x = float(r + 4 * g) + sx;
          batch_.push_back(v);
          v.x = float(r + 1 + 4 * g) + ex;
          batch_.push_back(v);
          if (int(batch_.size()) >= batchSize_) FlushBatch();
        }
      }
      FlushBatch();
      renderer->End2d();
    }
    renderer->EndRenderTarget();
    if (!in2d) break;

    uint32_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!texture->Lock(pixels, pitch)) break;
    auto lit = [&](int x, int y) { return (pixels[size_t(y) * size_t(pitch) + size_t(x)] & 0xFFFFFFu) != 0; };
    auto value = [&](int x, int y) { return pixels[size_t(y) * size_t(pitch) + size_t(x)] & 0xFFFFFFu; };
    int best = -1, dark = 0;
    uint64_t bestSum = 0;
    for (int g = 0; g < 128; ++g) {
      const int b = 4 * g;
      // A candidate is exact when both target pixels, (4g + 1, 1) and (4g + 2, 2), are lit and
      // none of the six pixels beside them is; lit tests the RGB bytes only.
      const bool around = lit(b, 1) || lit(b + 2, 1) || lit(b + 1, 0) || lit(b + 1, 2) || lit(b + 3, 2) ||
                          lit(b + 2, 3);
      const bool hit1 = lit(b + 1, 1), hit2 = lit(b + 2, 2);
      if (!around && !hit1 && !hit2) ++dark;
      if (!around && hit1 && hit2) {
        const uint64_t sum = uint64_t(value(b + 1, 1)) + value(b + 2, 2);
        // Among exact candidates the largest summed RGB value wins, ties going to the later
        // candidate.
        if (best < 0 || sum >= bestSum) {
          best = g;
          bestSum = sum;
        }
      }
    }
    texture->Unlock();
    if (best >= 0) {
      SetLineOffsets(float((best / 8) % 4) / 4 - 1, float(best % 8) / 4 - 1, float(best / 32) / 4);
      break;
    }
    // Without an exact candidate fixed offsets are set; when more than 75 of the 128 candidates
    // lit nothing, one more pass runs with batches of 64 vertices.
    SetLineOffsets(-0.75f, -0.75f, 0.25f);
    if (dark > 75 && batchSize_ != 64) {
      batchSize_ = 64;
      continue;
    }
    LogPrintf("ERROR: Text line calibration found no exact offsets; using the fixed ones");
    break;
  }
  renderer->FillRectangle(strip, TRgbaColor(0, 0, 0, 0), texture);
  // The test runs went through the back buffer (a render target is drawn
  // there): its strip goes back to the opaque black that the display's
  // start-up test left in it, so that no frame shows them.
  renderer->FillRectangle(strip, TRgbaColor(0, 0, 0, 1));
}

namespace {
// One rasteriser per process, made by the first GetMiniVecDraw; after DestroyMiniVecDraw the next
// call makes a fresh one, with an empty cache and no calibration.
std::unique_ptr<TQxMiniVecDraw>& DrawSlot() {
  static std::unique_ptr<TQxMiniVecDraw> draw;
  return draw;
}
}  // namespace

TQxMiniVecDraw& GetMiniVecDraw() {
  auto& slot = DrawSlot();
  if (!slot) slot = std::make_unique<TQxMiniVecDraw>();
  return *slot;
}

void DestroyMiniVecDraw() { DrawSlot().reset(); }
