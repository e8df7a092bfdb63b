// Drawing a laid-out text block through the vector rasteriser.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/base/colour.h"
#include "core/graphics/renderer.h"
#include "core/runtime/appobject.h"
#include "core/runtime/platform.h"
#include "core/text/qxminivecdraw.h"
#include "core/text/textblock.h"
#include "core/text/textlayoututil.h"
#include "core/text/vecfont.h"

namespace {

// A filled rectangle in font units, as a glyph program.
using TRectProgram = std::array<uint8_t, 28>;

// Stores a coordinate as signed 16-bit fixed point with 7 fraction bits, little-endian, clamped to
// the int16 range; e.g. 8 units becomes 1024, bytes 0x00 then 0x04.
void PutCoordinate(uint8_t*& p, float units) {
  const float stored = std::fmax(-32768.0f, std::fmin(32767.0f, units * 128.0f));
  const auto v = static_cast<uint16_t>(static_cast<int16_t>(stored));
  *p++ = static_cast<uint8_t>(v & 0xFF);
  *p++ = static_cast<uint8_t>(v >> 8);
}

void PutPoint(uint8_t*& p, uint8_t op, float x, float y) {
  *p++ = op;
  PutCoordinate(p, x);
  PutCoordinate(p, y);
}

// x from c to d, y from a to b.
TRectProgram DrawRectProgram(float a, float b, float c, float d) {
  // Two header bytes, five 5-byte points and an end byte fill all 28 bytes; the path starts at (c,
  // b) and returns there to close.
  TRectProgram program{};
  uint8_t* p = program.data();
  *p++ = 2;
  *p++ = 1;
  PutPoint(p, 4, c, b);
  PutPoint(p, 5, d, b);
  PutPoint(p, 5, d, a);
  PutPoint(p, 5, c, a);
  PutPoint(p, 5, c, b);
  *p = 8;
  return program;
}

// The window scale applies only to a program embedded in a host window; this
// system has no host that scales it, so the factor is 1.
bool WindowScaleApplies(float& scale) {
  // The factor is set to 1 even when false is returned, so the caller's value is defined either
  // way.
  scale = 1.0f;
  TPlatform* platform = TPlatform::Get();
  return platform && platform->GetAppObject() && platform->GetAppObject()->IsEmbedded();
}

}  // namespace

void TTextBlock::Draw(const TTextDrawRequest& request) {
  const float s = request.scale;
  // Nothing shows at scale 0 (and a sprite's anchor would divide by it).
  if (!(s > 0)) return;

  float x0 = request.x, y0 = request.y;
  float q = 1.0f;
  bool windowScale = false;
  // With the viewport applied, the origin moves by the renderer's viewport top-left; with no
  // renderer there is no shift.
  if (!request.noViewport) {
    if (TRenderer* renderer = PeekRenderer()) {
      TPixelRect viewport;
      renderer->GetViewport(viewport);
      x0 += static_cast<float>(viewport.left);
      y0 += static_cast<float>(viewport.top);
    }
    windowScale = WindowScaleApplies(q);
  }
  // d scales glyph programs; the origin and the stroke widths get q separately below.
  const float d = windowScale ? s * q : s;

  TQxMiniVecDraw& draw = GetMiniVecDraw();
  draw.replace = mReplace;
  draw.accumulate = mAccumulate;
  draw.cosine = mCosine;
  draw.sine = mSine;

  const float firstLine = std::trunc(mScroll);
  size_t i = firstLine > 0 ? static_cast<size_t>(firstLine) : 0;
  y0 -= s * (mScroll - static_cast<float>(i)) * static_cast<float>(mSize);
  // t is the running line top. It then grows by unscaled heights and gaps. Sprite mode divides the
  // anchor by s; otherwise the offset is multiplied by s.
  float t = mSpriteMode ? mVerticalOffset + static_cast<float>(mVerticalAnchor) / s
                        : s * mVerticalOffset + static_cast<float>(mVerticalAnchor);
  const float alpha = request.alpha;

  // Measured once: a line may hold a run for each of many thousand tags.
  const char* const text = mText.CStr();
  const int32_t length = mText.Length();
  for (; i < mLines.size(); ++i) {
    const TTextLine& line = *mLines[i];
    float ax = 0, ay = 0;
    bool italicState = false;
    // A line whose bottom falls below maximumBottom or above 0 draws no runs, but t still advances
    // so later lines keep their places.
    const float bottom = mSpriteMode ? s * (t + static_cast<float>(mSize)) : static_cast<float>(line.height) * s + t;
    const bool skip = bottom > request.maximumBottom || bottom < 0;
    for (const TTextRun& run : line.runs) {
      if (skip) break;
      TVecFont* const font = run.font;
      const TRgbaColor& colour =
          !mActiveLink.IsEmpty() && mActiveLink == run.linkId ? run.linkColour : run.colour;
      const TPackedColor packed = TPackedColor::FromRgbaColor(colour);

      // Strokes: the outline under the glyph, then the bold stroke; the
      // outline widens with the bold stroke so that it stays outside.
      draw.italic = run.italic ? 1 : 0;
      draw.strokeWidth[0] = draw.strokeWidth[1] = 0;
      int nextStroke = 0;
      if (run.outlineSize > 0) {
        draw.strokeWidth[0] = run.outlineSize;
        draw.SetStyleColor(TQxMiniVecDraw::kStrokeStyle0, TPackedColor::FromRgbaColor(run.outlineColour), alpha);
        nextStroke = 1;
      }
      if (run.bold || (font && font->GetEmbolden())) {
        const float factor = font ? font->GetEmboldenFactor() : 1.0f;
        const float width = static_cast<float>(run.size) * s * 0.0125f * factor;
        draw.strokeWidth[nextStroke] = width;
        draw.SetStyleColor(nextStroke == 0 ? TQxMiniVecDraw::kStrokeStyle0 : TQxMiniVecDraw::kStrokeStyle1, packed,
                           alpha);
        // With both an outline and bold, stroke 0 widens by the bold width, e.g. outline 2 plus
        // bold for size 16 at scale 1 (0.2) gives 2.2.
        if (nextStroke == 1) draw.strokeWidth[0] += width;
      }
      if (windowScale) {
        draw.strokeWidth[0] *= q;
        draw.strokeWidth[1] *= q;
      }

      float x = line.xOffset * s + static_cast<float>(line.xAnchor);
      // The baseline is in quarter pixels; integer division by 4 drops the fraction before
      // scaling.
      float y = s * (static_cast<float>(line.baseline / 4) + t);
      if (mSine != 0) {
        const float dx = x - static_cast<float>(mRotationX), dy = y - static_cast<float>(mRotationY);
        x = static_cast<float>(mRotationX) + dx * mCosine - dy * mSine;
        y = static_cast<float>(mRotationY) + dx * mSine + dy * mCosine;
      }
      if (windowScale) {
        // With window scale the origin is scaled and rounded to a whole pixel before the scaled
        // offset is added.
        x = static_cast<float>(static_cast<int32_t>(x0 * q + 0.5f)) + q * x;
        y = static_cast<float>(static_cast<int32_t>(y0 * q + 0.5f)) + q * y;
      } else {
        x += x0;
        y += y0;
      }
      draw.BeginDraw(x, y, request.target);
      draw.SetStyleColor(TQxMiniVecDraw::kTextStyle, packed, alpha);

      // ax and ay carry the pen across the runs of a line; turning italic on shifts it by a third
      // of the descent, turning it off by a third of the ascent, along the rotated baseline.
      if (font && run.italic != italicState) {
        const float k = run.scale * s / 3.0f * (italicState ? font->GetAscent() : font->GetDescent());
        ax += mCosine * k;
        ay += mSine * k;
      }
      italicState = run.italic;

      const float startX = ax, startY = ay;
      float totalAdvance = 0;
      // Clamping to the text stops a run from reading past the end; a run whose last byte is below
      // its first draws nothing.
      const int32_t last = std::min(run.lastByte, length - 1);
      for (int32_t p = std::max(run.firstByte, 0); font && p <= last;) {
        // A backslash makes the following byte drawn instead of itself.
        if (text[p] == '\\' && p + 1 <= last) ++p;
        int32_t count = 1;
        const uint32_t code = DecodeUtf8Bounded(text, length, p, count);
        p += count;
        const int32_t glyph = font->FindGlyph(code);
        // A code point the font lacks is skipped without moving the pen.
        if (glyph < 0) continue;
        draw.scaleX = d * run.scale;
        draw.scaleY = font->GetGlyphScale(glyph) * draw.scaleX;
        draw.DrawProgram(font->GetGlyphProgram(glyph), RoundHalfAway(ax), static_cast<int32_t>(ay));
        const float advance = font->GetAdvance(glyph) * run.scale * d;
        ax += mCosine * advance;
        ay += mSine * advance;
        // The total stays in font units so the underline can apply the same run scale and d to it.
        totalAdvance += font->GetAdvance(glyph);
      }
      // A tab run puts the pen at its stored tab position instead of adding to it.
      if (run.tab) {
        ax = mCosine * static_cast<float>(run.tab);
        ay = mSine * static_cast<float>(run.tab);
      }
      // The cursor bar runs from the ascent above to the descent below the pen, 3 units wide; with
      // scaleX 1 only its height scales.
      if (run.cursor && font) {
        draw.scaleX = 1;
        draw.scaleY = run.scale * d;
        const TRectProgram bar = DrawRectProgram(static_cast<float>(RoundHalfAway(-font->GetAscent())),
                                                 static_cast<float>(RoundHalfAway(font->GetDescent())), 0, 3);
        draw.DrawProgram(bar.data(), RoundHalfAway(ax), static_cast<int32_t>(ay), false);
      }
      if (run.underline && totalAdvance > 0) {
        draw.italic = 0;
        draw.scaleX = run.scale * d * totalAdvance;
        draw.scaleY = 1;
        draw.strokeWidth[0] = draw.strokeWidth[1] = 0;
        // The underline spans 8 to 11 font units below the pen and one unit wide, stretched by
        // scaleX to the run's whole advance; italic and strokes are cleared first.
        const TRectProgram bar = DrawRectProgram(8, 11, 0, 1);
        draw.DrawProgram(bar.data(), RoundHalfAway(startX), static_cast<int32_t>(startY), false);
      }
    }
    t += static_cast<float>(line.height + request.lineGap);
  }
  // One EndDraw closes all the runs of every line.
  draw.EndDraw();
}

// A null block draws nothing; maximumBottom is the rectangle's height because line bottoms are
// measured from the position.
void DrawTextInRect(TTextBlock* block, const TPixelRect& rect, float scale, int32_t lineGap, float alpha,
                    bool noViewport, std::shared_ptr<TTexture> target) {
  if (!block) return;
  TTextDrawRequest request;
  request.x = static_cast<float>(rect.left);
  request.y = static_cast<float>(rect.top);
  request.maximumBottom = static_cast<float>(rect.Height());
  request.scale = scale;
  request.lineGap = lineGap;
  request.alpha = alpha;
  request.noViewport = noViewport;
  request.target = std::move(target);
  block->Draw(request);
}
